#include "platform/window_ops.h"

#include <windows.h>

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
    // window, which is always on top, and the user could not reach it.
    return shown | MB_TASKMODAL | MB_TOPMOST;
}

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
    return answerNumber(MessageBoxA(nullptr, text.c_str(), title, shownFlags(flags)));
}
