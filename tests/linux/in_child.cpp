/*
 * Forks, prepares the child as asked, runs the check there and hands its result back as an exit
 * code. Mounts come before the openat2 filter, and both before the check, so the parent keeps
 * neither.
 */
#include "tests/linux/in_child.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/linux/refuse_openat2.h"

int failuresInChild(const ChildSetup& setup, const std::function<void()>& check)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setup.privateMounts &&
            (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
            _exit(childCannotMount);
        if (setup.refuseOpenat2With != 0 && !refuseOpenat2(setup.refuseOpenat2With)) _exit(childCannotRefuse);
        check();
        // _exit skips destructors and exit handlers, so the child does not clean up the fixture it
        // shares with the parent.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code. 101 counts as a failure and differs from the two
    // setup codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}
