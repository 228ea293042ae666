#include "ui/terminal/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/linux/unique_fd.h"

namespace {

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

std::string openLogFile(const std::string& path)
{
    LogFile& file = logFile();
    file.fd = UniqueFd(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0644));
    if (!file.fd.valid()) return path + ": " + std::strerror(errno);
    struct stat status {};
    if (fstat(file.fd.get(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) &&
        !S_ISCHR(status.st_mode)) {
        file.fd.reset();
        return path + " is not a file";
    }
    file.path = path;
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
    while (written < line.size()) {
        const ssize_t count = write(file.fd.get(), line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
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
    std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S %z", &local);
    return text.data();
}

std::string logFileTrouble()
{
    return logFile().trouble;
}
