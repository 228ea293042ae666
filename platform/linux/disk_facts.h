#pragma once
// What the machine and the file system under a folder are like, for
// choosing how many threads read a walk's folders at once.

// The processors this process may run on (its affinity), at least 1.
unsigned usableProcessors();

// Whether the open folder `fd` lies on a file system in user space (FUSE,
// ntfs-3g's among them), where every read is a round trip to its process.
bool onUserSpaceFileSystem(int fd);
