/*
 * Converts text in two calls: one measures, one fills.
 */
#include "platform/win/wide_text.h"

#include <windows.h>

std::wstring wideText(std::string_view text)
{
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    // Empty text ends here too, since the call fails for size zero.
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}
