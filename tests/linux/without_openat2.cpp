// Runs a command as on a kernel without openat2, which then answers ENOSYS.
//
//   without_openat2 COMMAND [ARGUMENT ...]

#include <unistd.h>

#include <cstdio>

#include "tests/linux/refuse_openat2.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: without_openat2 COMMAND [ARGUMENT ...]\n", stderr);
        return 2;
    }
    if (!refuseOpenat2()) {
        std::perror("without_openat2: seccomp");
        return 2;
    }
    execvp(argv[1], argv + 1);
    std::perror("without_openat2: exec");
    return 127;
}
