#pragma once
// Runs a part of a test in a child process: with openat2 refused, or with
// mounts of its own that vanish with it.

#include <functional>

struct ChildSetup {
    int refuseOpenat2With = 0;  // an errno: ENOSYS, EPERM; 0 leaves openat2 alone
    bool privateMounts = false; // a mount namespace of its own (root only)
};

// The child's failures found by `check` (0: none); childCannotMount when
// the mount namespace was not allowed, childCannotRefuse when the filter
// could not be set.
inline constexpr int childCannotMount = 77;
inline constexpr int childCannotRefuse = 100;
int failuresInChild(const ChildSetup& setup, const std::function<void()>& check);
