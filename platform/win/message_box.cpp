#include "platform/window_ops.h"
#include "platform/win/screen_frame.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr char defaultCaption[] = "信息：";

// The flags MessageBoxA is given for the caller's flags.
UINT shownFlags(std::uint32_t flags)
{
    UINT shown = flags;
    // A button type no platform defines (the warning asks for 0x0E): Windows
    // may refuse such a box and Wine shows all nine buttons. OK alone it is.
    if ((shown & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) shown &= ~static_cast<UINT>(MB_TYPEMASK);
    if ((shown & MB_SYSTEMMODAL) != 0) return shown;
    // A task-modal box has no owner, so it would open behind the main
    // window, which is always on top, where the user cannot reach it.
    return shown | MB_TASKMODAL | MB_TOPMOST;
}

// Wine (8.0) ignores MB_TOPMOST on a task-modal box with no owner, so the
// box is also put on top as it is activated. The hook watches this thread
// only, and only while the box is shown.
LRESULT CALLBACK raiseBoxOnActivation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        char className[8] = {};
        GetClassNameA(window, className, sizeof className);
        if (std::strcmp(className, "#32770") == 0)
            SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class BoxRaiser {
public:
    BoxRaiser()
        : hook_(SetWindowsHookExA(WH_CBT, raiseBoxOnActivation, nullptr, GetCurrentThreadId())) {}
    BoxRaiser(const BoxRaiser&) = delete;
    BoxRaiser& operator=(const BoxRaiser&) = delete;
    ~BoxRaiser()
    {
        if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    }

private:
    HHOOK hook_;
};

int answerNumber(int answer)
{
    switch (answer) {
    case IDCANCEL: return 1;
    case IDABORT: return 2;
    case IDRETRY: return 3;
    case IDIGNORE: return 4;
    case IDYES: return 5;
    case IDNO: return 6;
    default: return 0; // IDOK, and a box that could not be shown
    }
}

} // namespace

int messageBox(const std::string& text, std::uint32_t flags,
               const std::optional<std::string>& caption)
{
    const char* title = caption ? caption->c_str() : defaultCaption;
    const UINT shown = shownFlags(flags);
    // The box stops the event pump: what the scan wrote must be on the
    // screen while the user reads the box.
    paintPendingOutput();
    const BoxRaiser raiser;
    return answerNumber(MessageBoxA(nullptr, text.c_str(), title, shown));
}
