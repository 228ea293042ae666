#pragma once
// Makes openat2 answer ENOSYS in this process and every process it starts,
// as a kernel before Linux 5.6 does. False when the filter cannot be set.
bool refuseOpenat2();
