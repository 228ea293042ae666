/*
 * Creates the log's edit control and makes it wrap lines by the rules of log_word_break. The
 * control calls logWordBreak, which turns each request into a position in the line or a yes or no.
 */
#include "ui/window/log_box.h"

#include <string>

#include "platform/log_word_break.h"
#include "platform/win/wide_text.h"
#include "ui/window/child_control.h"

namespace {

int CALLBACK logWordBreak(LPWSTR text, int index, int count, int action)
{
    // Unusable input gets 0 here, before the casts to size_t could turn a negative value into a
    // huge one.
    if (text == nullptr || count <= 0 || index < 0) return 0;
    const std::u16string_view line(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(count));
    const auto position = static_cast<std::size_t>(index);
    switch (action) {
    case WB_LEFT:
        return static_cast<int>(log_word_break::wordStartLeftOf(line, position));
    case WB_RIGHT:
        return static_cast<int>(log_word_break::wordStartRightOf(line, position));
    case WB_ISDELIMITER:
        // An index at or past the end counts as no delimiter and is never read.
        return position < line.size() && log_word_break::isSpace(line[position]);
    default:
        return 0;
    }
}

} // namespace

HWND createLogBox(HWND parent, DWORD style, const ControlLayout& layout)
{
    const HWND box = CreateWindowExW(0, L"EDIT", wideText(layout.initialText).c_str(), WS_CHILD | WS_VISIBLE | style,
                                     layout.left, layout.top, layout.width, layout.height, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(layout.control))),
                                     reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    if (box == nullptr) return nullptr;
    SendMessageW(box, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(logWordBreak));
    return box;
}
