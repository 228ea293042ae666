/*
 * Gives the process mounts of its own and runs the programs that make them. The namespace has to
 * be entered before the folder is made, or the folder's tmpfs would land in the machine's own
 * table. Both ways of running a program fork through startChild and collect its output over a
 * pipe: runHelper blocks until the program ends, while startFuseDriver polls the mount table and
 * returns with the driver still running.
 */
#include "platform/linux/private_mounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/linux/mount_table.h"
#include "platform/linux/unique_fd.h"

namespace {

constexpr std::size_t keptOutput = 2000;
constexpr const char* folderPrefix = "cadclean-mounts.";

std::vector<char*> argumentsOf(const std::vector<std::string>& argv)
{
    // The pointers go into the strings of `argv`, which must outlive them; the closing null tells
    // exec where the list ends.
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    return arguments;
}

// A child running `argv` with its output to `output` (write end) and no
// input; with `dieWithParent`, killed when this process ends.
pid_t startChild(const std::vector<std::string>& argv, int output, bool dieWithParent)
{
    const std::vector<char*> arguments = argumentsOf(argv);
    // Taken before the fork, so that the child can tell its real parent from a process that adopts
    // orphans.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) return child;
    if (dieWithParent) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before the line above.
        if (getppid() != parent) _exit(127);
    }
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) dup2(nothing, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    // The stop signals as the helper expects them, not as this program holds them.
    sigset_t none;
    // exec keeps both the signal mask and ignored signals, so a block or an ignored SIGPIPE here
    // would carry over into the helper.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
    // A driver left running writes to a pipe no one reads any more: it is told so, not killed.
    if (dieWithParent) ::signal(SIGPIPE, SIG_IGN);
    execvp(arguments[0], arguments.data());
    _exit(127);
}

void readInto(int fd, std::string& text)
{
    std::array<char, 512> buffer {};
    ssize_t count = 0;
    while ((count = read(fd, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(count));
        // The end of the output is what is kept: 1900 bytes held and 512 read make 2412, so the
        // first 412 go.
        if (text.size() > keptOutput) text.erase(0, text.size() - keptOutput);
    }
}

int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The empty folders of runs that ended without taking theirs away (a
// SIGKILL): named after a process that no longer runs. A folder another
// run still uses is never touched: its process runs.
void removeFoldersOfEndedRuns(const std::string& base)
{
    DIR* folder = opendir(base.c_str());
    if (folder == nullptr) return;
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(folderPrefix)) continue;
        const std::string_view rest = name.substr(std::strlen(folderPrefix));
        pid_t process = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), process);
        // In `cadclean-mounts.4711.aB3xYz` this reads 4711 and stops at the dot. d_name ends in a
        // null, so `*end` is readable even after the last digit.
        if (error != std::errc() || end == rest.data() || *end != '.' || process <= 0) continue;
        // Signal 0 only asks whether the process exists. EPERM means it runs under another user,
        // so ESRCH alone counts as ended.
        if (kill(process, 0) == 0 || errno != ESRCH) continue;
        rmdir((base + "/" + std::string(name)).c_str());
    }
    closedir(folder);
}

} // namespace

int enterPrivateMountNamespace()
{
    if (unshare(CLONE_NEWNS) != 0) return errno;
    // The new namespace is a copy whose shared mounts still pass changes on; without this, later
    // mounts could spread back to the machine.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    return 0;
}

// `error` can hold the failure of /run even when /tmp then worked: only the returned path tells
// success.
std::string makePrivateMountFolder(std::string& error)
{
    for (const char* base : {"/run", "/tmp"}) {
        removeFoldersOfEndedRuns(base);
        std::string folder = std::string(base) + "/" + folderPrefix + std::to_string(getpid()) + ".XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) {
            error = std::string(base) + ": " + std::strerror(errno);
            continue;
        }
        if (mount("cadclean", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0700") == 0) return folder;
        error = folder + ": tmpfs: " + std::strerror(errno);
        rmdir(folder.c_str());
    }
    return {};
}

void removePrivateMountFolder(const std::string& folder)
{
    if (folder.empty()) return;
    // Detached from this namespace only; the folder itself is the machine's.
    umount2(folder.c_str(), MNT_DETACH);
    rmdir(folder.c_str());
}

HelperResult runHelper(const std::vector<std::string>& argv)
{
    HelperResult result;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
    UniqueFd readEnd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);
    const pid_t child = startChild(argv, writeEnd.get(), false);
    // The read below ends only when no write end is open; with this copy kept it would wait for
    // ever.
    writeEnd.reset();
    if (child < 0) return result;
    result.ran = true;
    // Read before waiting: a helper blocked on a full pipe would never end.
    readInto(readEnd.get(), result.output);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = exitCodeOf(status);
    // 127 is startChild's code for a failed exec; a helper that itself ends with 127 counts the
    // same.
    if (result.exitCode == 127) result.ran = false;
    return result;
}

bool startFuseDriver(const std::vector<std::string>& argv, const std::string& mountPoint, HelperResult& result)
{
    int pipeEnds[2];
    // Non-blocking, so that readInto returns on an empty pipe and the loop goes on to the child
    // and the mount table.
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    UniqueFd readEnd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);
    const pid_t child = startChild(argv, writeEnd.get(), true);
    writeEnd.reset();
    if (child < 0) return false;
    result.ran = true;
    for (;;) {
        readInto(readEnd.get(), result.output);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            // The driver may have written its last words between the read above and its end.
            readInto(readEnd.get(), result.output);
            result.exitCode = exitCodeOf(status);
            if (result.exitCode == 127) result.ran = false;
            return false;
        }
        if (isMountedAt(mountPoint)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool isMountedAt(const std::string& mountPoint)
{
    const std::vector<MountedFileSystem> mounts = readMountTable();
    // An exact comparison: a trailing slash in `mountPoint` finds nothing.
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const MountedFileSystem& mount) { return mount.mountPoint == mountPoint; });
}
