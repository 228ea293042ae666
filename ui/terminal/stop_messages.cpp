/*
 * Names stop signals and writes the last report when a second one ends the run. Since that report
 * may run inside a signal handler, it allocates nothing: the digits go into an array on the stack
 * and the pieces are gathered as pointers. They must stay alive until the single writev at the
 * end.
 */
#include "ui/terminal/stop_messages.h"

#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace {

// Digits of a count, written without the C library's formatting.
std::string_view decimal(long number, std::array<char, 24>& digits)
{
    // Filled from the back: 407 puts 7, 4 and 0 in their places from index 23 down to 21, giving a
    // view of length 3. The do loop gives 0 its one digit. The view points into the caller's
    // array.
    std::size_t start = digits.size();
    do {
        digits[--start] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && start > 0);
    return {digits.data() + start, digits.size() - start};
}

} // namespace

const char* stopName(int signal)
{
    switch (signal) {
    case SIGINT: return "Ctrl-C";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGPIPE: return "a closed standard output";
    default: return "a signal";
    }
}

void reportSecondStopSignal(int signal, long deleted, std::string_view notLogged)
{
    // Only calls that are safe in a signal handler, and one write, so that
    // the report is never cut by another thread's line.
    std::array<char, 24> digits {};
    const std::string_view count = decimal(deleted, digits);
    // The longest form, with a file not yet logged, uses all eight places, so another piece needs
    // a larger array.
    std::array<iovec, 8> parts {};
    std::size_t used = 0;
    const auto add = [&](const char* text, std::size_t length) {
        parts[used++] = {const_cast<char*>(text), length};
    };
    const auto addText = [&](const char* text) { add(text, std::strlen(text)); };
    addText("\ncadclean: ended at once by a second ");
    addText(stopName(signal));
    addText(": ");
    add(count.data(), count.size());
    addText(deleted == 1 ? " file deleted" : " files deleted");
    if (!notLogged.empty()) {
        addText(", the last of them perhaps without its line in the log: ");
        add(notLogged.data(), notLogged.size());
        addText("\n");
    } else {
        addText(deleted == 0 ? "\n" : ", each with its line in the log\n");
    }
    const ssize_t written = writev(STDERR_FILENO, parts.data(), static_cast<int>(used));
    static_cast<void>(written);
}
