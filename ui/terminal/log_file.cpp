/*
 * Keeps one append-only log file for the whole process and decides, before anything is written,
 * whether a given path may serve as that file. Checking and opening share one walk down the path
 * that differs only at its last part, so both apply the same tests. A successful open moves the
 * descriptor into a single static record, which the line writer and the state queries read. Until
 * then, and after a first failed write, writing a line does nothing. Failures travel as printable
 * texts, where an empty text means success.
 */
#include "ui/terminal/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "ui/terminal/display_text.h"
#include "platform/linux/unique_fd.h"

namespace {

// The path is kept in printable form, for messages only; the file is not opened by it again. Once
// trouble is set, it stays the first failure, because no later line is tried.
struct LogFile {
    UniqueFd fd;
    std::string path;
    std::string trouble;
};

LogFile& logFile()
{
    static LogFile file;
    return file;
}

} // namespace

namespace {

// A folder or file of the path as a person reads it in a message.
std::string partShown(const std::string& path, std::size_t end)
{
    return printableText(path.substr(0, end));
}

std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// An inode number is unique only within its device, so both numbers must match before two stats
// count as the same file or folder.
bool sameNode(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The reason a file found at the end of the path is not taken, or "".
std::string refusalOf(const struct stat& status, const std::string& shown)
{
    // Tested first because a link would also fail the next test, with a message that doesn't tell
    // the user to give the target's path.
    if (S_ISLNK(status.st_mode)) return shown + " is a symbolic link: give the path of the file it leads to";
    if (!S_ISREG(status.st_mode)) return shown + " is not a regular file (" + kindOf(status.st_mode) + ")";
    if (status.st_uid != geteuid())
        return shown + " is owned by another user (uid " + std::to_string(status.st_uid) +
               "): give a file of your own, or a new one";
    // With a second name, lines appended here would also show up in the file under that other
    // name. A file whose last name was just removed has a count of 0 and is refused too.
    if (status.st_nlink != 1)
        return shown + " has " + std::to_string(status.st_nlink) + " names (hard links): give a file with one";
    return {};
}

// The folder holding the log: inside a folder being cleaned when it, or a
// folder above it up to /, is one of them (as the kernel goes up, by "..").
std::string insideFolderCleaned(int folder, const std::vector<int>& topFolders, const std::string& shown)
{
    std::vector<struct stat> tops;
    for (const int top : topFolders) {
        struct stat status {};
        if (fstat(top, &status) == 0) tops.push_back(status);
    }
    // A duplicate, because the loop replaces this descriptor at each step up, while the caller
    // still needs its own to open the log in.
    UniqueFd current(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    struct stat here {};
    if (!current.valid() || fstat(current.get(), &here) != 0) return shown + ": " + std::strerror(errno);
    // With /mnt/c being cleaned and the log in /mnt/c/logs, the first turn compares logs and finds
    // nothing, and the second compares /mnt/c and refuses. The starting folder is compared before
    // going up, so a log directly in a cleaned folder is caught as well.
    while (true) {
        for (const struct stat& top : tops)
            if (sameNode(here, top)) return shown + " is inside the folder being cleaned: give a file outside it";
        UniqueFd parent(openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!parent.valid() || fstat(parent.get(), &above) != 0) return shown + ": " + std::strerror(errno);
        // The parent of / is / itself, so meeting the same node twice means the top was reached
        // without a match.
        if (sameNode(above, here)) return {};
        current = std::move(parent);
        here = above;
    }
}

struct Reached {
    UniqueFd file;       // when opened
    std::string trouble; // why not
};

// Goes down the path folder by folder, no link followed, and opens (or,
// when `open` is false, only checks) its last part.
Reached reachLogFile(const std::string& path, const std::vector<int>& topFolders, bool open)
{
    Reached reached;
    // Every refusal leaves through here. The result may still hold an opened file when a later
    // test refused it, so callers must look at the trouble text before using the file.
    const auto fail = [&reached](std::string why) {
        reached.trouble = std::move(why);
        return std::move(reached);
    };
    // Without this, logs/ would leave no last part, and start would be npos where the name is cut
    // out below.
    if (path.ends_with('/')) return fail(printableText(path) + " is a folder: give a file");
    // O_PATH gives a handle that serves only as a starting point for the next openat, and it
    // doesn't need read permission on the folder.
    UniqueFd folder(::open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return fail(printableText(path) + ": " + std::strerror(errno));
    // For /var/log/x, start and end go 1 and 4 (var), then 5 and 8 (log), then 9 and npos, which
    // leaves x as the name. Repeated slashes are skipped.
    std::size_t start = path.find_first_not_of('/');
    std::size_t end = path.find('/', start);
    while (end != std::string::npos) {
        const std::string part = path.substr(start, end - start);
        UniqueFd next(openat(folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            // Saved before fstatat can overwrite it. A link refused by these flags gives an errno
            // that speaks only of a non-folder, so the kind is looked up to word the message.
            const int error = errno;
            struct stat status {};
            if (fstatat(folder.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
                return fail(partShown(path, end) + " is a symbolic link: give the path it leads to (readlink -f)");
            return fail(partShown(path, end) + ": " + std::strerror(error));
        }
        folder = std::move(next);
        start = path.find_first_not_of('/', end);
        end = path.find('/', start);
    }
    const std::string name = path.substr(start);
    const std::string shown = printableText(path);
    if (name == "." || name == "..") return fail(shown + " is a folder: give a file");
    if (std::string inside = insideFolderCleaned(folder.get(), topFolders, shown); !inside.empty())
        return fail(std::move(inside));

    struct stat before {};
    if (fstatat(folder.get(), name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return fail(shown + ": " + std::strerror(errno));
        if (!open) return reached;
        // Made afresh: O_EXCL never opens what another made meanwhile, a
        // link included.
        reached.file = UniqueFd(openat(folder.get(), name.c_str(),
                                       O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (!reached.file.valid()) return fail(shown + ": " + std::strerror(errno));
        return reached;
    }
    if (std::string refused = refusalOf(before, shown); !refused.empty()) return fail(std::move(refused));
    if (!open) return reached;
    // Not blocking: a FIFO put there since the check is not waited on; it
    // is then refused as not the file checked.
    reached.file = UniqueFd(openat(folder.get(), name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    // The descriptor is examined, not the name, so the tests below hold for the very file that
    // will be written, whatever the name leads to by now.
    if (!reached.file.valid() || fstat(reached.file.get(), &opened) != 0) return fail(shown + ": " + std::strerror(errno));
    if (std::string refused = refusalOf(opened, shown); !refused.empty()) return fail(std::move(refused));
    if (!sameNode(before, opened)) return fail(shown + " was replaced while it was opened");
    // F_SETFL replaces the status flags as a whole: leaving out O_NONBLOCK removes it, and
    // O_APPEND must be repeated or it would be lost.
    fcntl(reached.file.get(), F_SETFL, O_WRONLY | O_APPEND);
    return reached;
}

} // namespace

std::string checkLogFile(const std::string& path, const std::vector<int>& topFolders)
{
    return reachLogFile(path, topFolders, false).trouble;
}

std::string openLogFile(const std::string& path, const std::vector<int>& topFolders)
{
    Reached reached = reachLogFile(path, topFolders, true);
    // Returned before the static record is touched, so after a refusal logFileOpen still answers
    // as it did before the call.
    if (!reached.trouble.empty()) return reached.trouble;
    LogFile& file = logFile();
    file.fd = std::move(reached.file);
    file.path = printableText(path);
    return {};
}

bool logFileOpen()
{
    return logFile().fd.valid();
}

void writeLogFileLine(std::string_view text)
{
    LogFile& file = logFile();
    if (!file.fd.valid() || !file.trouble.empty()) return;
    std::string line(text);
    line += '\n';
    std::size_t written = 0;
    // write may take fewer bytes than asked, so each turn goes on from the first byte not yet
    // written.
    while (written < line.size()) {
        const ssize_t count = write(file.fd.get(), line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // A count of 0 sets no errno, so EIO stands in for it. Part of the line may already be
            // in the file by then.
            file.trouble = file.path + ": " + std::strerror(count < 0 ? errno : EIO);
            return;
        }
        written += static_cast<std::size_t>(count);
    }
}

std::string logFileTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::array<char, 64> text {};
    // With a four-digit year this takes 25 characters: 19 for date and time, a space and 5 for the
    // zone offset.
    std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S %z", &local);
    return text.data();
}

std::string logFileTrouble()
{
    return logFile().trouble;
}
