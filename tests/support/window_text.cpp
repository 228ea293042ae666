#include "tests/support/window_text.h"

namespace {

// Long enough for a busy machine; a hung program fails instead of hanging.
constexpr UINT answerLimitMs = 10000;

} // namespace

std::string windowText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, answerLimitMs, &length))
        return "(no answer)";
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                             answerLimitMs, &copied))
        return "(no answer)";
    text.resize(copied);
    return text;
}
