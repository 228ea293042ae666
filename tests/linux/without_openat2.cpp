// Runs a command with openat2 refused: answering ENOSYS, as a kernel
// without it does, or, with REFUSE_OPENAT2_WITH=EPERM in the environment,
// EPERM, as a container's seccomp profile may.
//
//   [REFUSE_OPENAT2_WITH=EPERM] without_openat2 COMMAND [ARGUMENT ...]

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/linux/refuse_openat2.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: [REFUSE_OPENAT2_WITH=EPERM] without_openat2 COMMAND [ARGUMENT ...]\n", stderr);
        return 2;
    }
    const char* with = std::getenv("REFUSE_OPENAT2_WITH");
    const std::string answer = with ? with : "ENOSYS";
    if (answer != "ENOSYS" && answer != "EPERM") {
        std::fputs("without_openat2: REFUSE_OPENAT2_WITH is ENOSYS or EPERM\n", stderr);
        return 2;
    }
    if (!refuseOpenat2(answer == "EPERM" ? EPERM : ENOSYS)) {
        std::perror("without_openat2: seccomp");
        return 2;
    }
    execvp(argv[1], argv + 1);
    std::perror("without_openat2: exec");
    return 127;
}
