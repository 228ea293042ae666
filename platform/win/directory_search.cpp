#include "platform/directory_search.h"

#include <windows.h>

namespace {

DirectoryEntry entryOf(const WIN32_FIND_DATAA& data)
{
    return {data.cFileName, data.dwFileAttributes};
}

#if defined(_WIN64) || defined(CADCLEAN_KEEP_REDIRECTION)

// A 64-bit process sees the file system as it is. A test build of the
// 32-bit program keeps redirection on too, to show what it hides.
template <typename Call>
auto withoutRedirection(Call call)
{
    return call();
}

#else

// A 32-bit process on 64-bit Windows sees syswow64 in place of system32;
// the scan must reach the real files there too. Redirection is switched off
// only around the single call, so nothing else on the window thread (the
// window procedures run inside pumpEvents) ever runs with it off. The two
// calls are missing on 32-bit Windows before XP SP2, which has nothing to
// redirect.
using DisableRedirection = BOOL(WINAPI*)(PVOID*);
using RevertRedirection = BOOL(WINAPI*)(PVOID);

struct RedirectionCalls {
    DisableRedirection disable = nullptr;
    RevertRedirection revert = nullptr;
};

template <typename Function>
Function kernelFunction(const char* name)
{
    const FARPROC address = GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

const RedirectionCalls& redirectionCalls()
{
    static const RedirectionCalls calls{
        kernelFunction<DisableRedirection>("Wow64DisableWow64FsRedirection"),
        kernelFunction<RevertRedirection>("Wow64RevertWow64FsRedirection")};
    return calls;
}

template <typename Call>
auto withoutRedirection(Call call)
{
    const RedirectionCalls& calls = redirectionCalls();
    PVOID previous = nullptr;
    const bool switchedOff =
        calls.disable != nullptr && calls.revert != nullptr && calls.disable(&previous);
    const auto result = call();
    if (switchedOff) calls.revert(previous);
    return result;
}

#endif

} // namespace

SearchHandle openSystemSearch(const std::string& pattern, DirectoryEntry& first)
{
    WIN32_FIND_DATAA data;
    const HANDLE handle =
        withoutRedirection([&] { return FindFirstFileA(pattern.c_str(), &data); });
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    first = entryOf(data);
    return handle;
}

SearchHandle openSystemSearch(SearchFolder& folder, std::string_view name, DirectoryEntry& first)
{
    return openSystemSearch(folder.patternFor(name), first);
}

bool nextSystemEntry(SearchHandle handle, DirectoryEntry& entry)
{
    WIN32_FIND_DATAA data;
    if (!FindNextFileA(handle, &data)) return false;
    entry = entryOf(data);
    return true;
}

void closeSystemSearch(SearchHandle handle)
{
    FindClose(handle);
}

bool deleteSystemFile(const std::string& path)
{
    return withoutRedirection([&] { return DeleteFileA(path.c_str()); }) != FALSE;
}
