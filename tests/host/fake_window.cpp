// The window as the engine sees it: the log box's text, each label's
// caption, the repaints the engine asked for and the boxes it showed.
// Events (clicks, a close) are raised inside pumpEvents, as on Windows.

#include <array>
#include <stdexcept>
#include <utility>

#include "platform/text_format.h"
#include "tests/host/fake_state.h"
#include "ui/window_events.h"

namespace fake {
namespace {

struct PendingEvent {
    std::function<bool()> when;
    std::function<void()> action;
};

// captions holds what each label says now, history each text given through setCaption, and painted
// the caption at each refresh. The log box keeps its text in log instead of captions.
struct Window {
    std::string log = "\r\n";
    std::array<std::string, controlCount> captions;
    std::array<std::vector<std::string>, controlCount> history;
    std::array<std::vector<std::string>, controlCount> painted;
    std::vector<MessageBoxCall> boxes;
    std::vector<PendingEvent> pending;
    std::function<void()> inNextBox;
    int pumps = 0;
};

Window& window()
{
    static Window state;
    return state;
}

} // namespace

const std::string& logText() { return window().log; }
const std::string& caption(Control control) { return window().captions.at(control); }
const std::vector<std::string>& captionHistory(Control control) { return window().history.at(control); }
const std::vector<std::string>& repaints(Control control) { return window().painted.at(control); }
const std::vector<MessageBoxCall>& messageBoxes() { return window().boxes; }
int pumpCount() { return window().pumps; }

void atPump(std::function<bool()> when, std::function<void()> action)
{
    window().pending.push_back({std::move(when), std::move(action)});
}

void atPumpNumber(int number, std::function<void()> action)
{
    // pumpEvents raises the count before it tests conditions, so number 1 means the next call
    // after a reset. A number already passed does not come round again.
    atPump([number] { return window().pumps == number; }, std::move(action));
}

void whileBoxShown(std::function<void()> action)
{
    // One action is held at a time; a second call before a box is shown replaces the first.
    window().inNextBox = std::move(action);
}

void clickStop() { onStopClicked(); }
void clickScan() { onScanClicked(); }
void closeWindow() { onCloseRequested(); }

void resetWindow()
{
    // Also drops events still pending and sets the pump count to 0, so nothing queued by one test
    // fires in the next.
    window() = {};
    // The initial captions are written directly, not through setCaption, so captionHistory starts
    // empty and holds just what the engine set.
    window().captions[statusLabel] = "感谢使用";
    window().captions[filesLabel] = "扫描文件数：0个";
    window().captions[cleanedLabel] = "病毒清除成功：0个";
    window().captions[failedLabel] = "病毒清除失败：0个";
}

} // namespace fake

using fake::window;

void appendText(Control control, const std::string& text)
{
    if (control != logBox) throw std::logic_error("appendText on a label");
    // Appending leaves no trace in the history; replacing the log through setCaption does.
    window().log += text;
}

void setCaption(Control control, const std::string& text)
{
    if (control == logBox)
        window().log = text;
    else
        window().captions.at(control) = text;
    window().history.at(control).push_back(text);
}

void setCaptionJoined(Control control, std::initializer_list<std::string_view> parts)
{
    setCaption(control, concatText(parts));
}

void refreshControl(Control control)
{
    // Records the caption as it stands now: one set twice before a refresh counts as painted once,
    // with the later text.
    window().painted.at(control).push_back(window().captions.at(control));
}

void pumpEvents()
{
    ++window().pumps;
    // Take due events out before running them: a handler may pump again.
    auto& pending = window().pending;
    // At most one event runs per pump, the earliest registered among those due. The others wait
    // for the next pump, where their condition is tested afresh.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (!pending[i].when()) continue;
        const auto action = std::move(pending[i].action);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        action();
        // The action may have added or removed pending events, so the loop must not go on with its
        // old index.
        return;
    }
}

int messageBox(const std::string& text, std::uint32_t flags, const std::optional<std::string>& caption)
{
    // The box is recorded before the action runs, so logWhenShown is the log as the user would see
    // it behind the box.
    window().boxes.push_back({text, flags, caption, window().log});
    // The action is taken out before it is called; if it leads to another box, it does not run a
    // second time.
    if (const auto action = std::exchange(window().inNextBox, nullptr)) action();
    return 0;
}

void exitProgram(std::uint32_t exitCode)
{
    // Unwinding keeps the caller from running on past the exit, as it would if this function
    // returned.
    throw fake::ProgramExit{exitCode};
}
