// What a scan costs the system alone: the same directory listings with the
// same filters, the same 25 exact-name searches per directory, the deletion
// of every file they find, and one look at the message queue at every
// point where the program pumps its events, with no window, no texts and
// no log. Prints the walk's time in
// milliseconds and the number of directories and files it met.
//
//   scan_baseline.exe [ROOT...]     default: every drive root, c: to z: but q:

#include <windows.h>

#include <cstdio>
#include <deque>
#include <string>

#include "scan/directory_walk.h"
#include "scan/infection_removal.h"

namespace {

void lookAtQueue()
{
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

bool isDirectory(const WIN32_FIND_DATAA& entry)
{
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Calls `visit` for every entry of the search that passes `wanted`.
template <typename Wanted, typename Visit>
void list(const std::string& pattern, Wanted wanted, Visit visit)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (wanted(entry)) visit(entry);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

} // namespace

int main(int argc, char** argv)
{
    SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    std::deque<std::string> queue;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) queue.emplace_back(argv[i]);
    } else {
        for (const char* root : driveRoots) queue.emplace_back(root);
    }
    lookAtQueue();  // gives the thread its message queue before the clock starts

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    long long directories = 0, files = 0, deleted = 0;
    while (!queue.empty()) {
        const std::string directory = queue.front();
        ++directories;
        list(directory + "*.*", isDirectory, [&](const WIN32_FIND_DATAA& entry) {
            lookAtQueue();
            const std::string name = entry.cFileName;
            if (name != "." && name != "..") queue.push_back(directory + name + "\\");
        });
        list(directory + "*.*", [](const WIN32_FIND_DATAA& e) { return !isDirectory(e); },
             [&](const WIN32_FIND_DATAA&) {
                 lookAtQueue();
                 ++files;
             });
        lookAtQueue();
        for (std::size_t check = 0; check < infectionNameList.size(); ++check) {
            list(directory + infectionNameList[check], [](const WIN32_FIND_DATAA& e) { return !isDirectory(e); },
                 [&](const WIN32_FIND_DATAA& entry) {
                     lookAtQueue();
                     if (DeleteFileA((directory + entry.cFileName).c_str())) ++deleted;
                 });
            if (check + 1 < infectionNameList.size()) lookAtQueue();
        }
        queue.pop_front();
    }
    QueryPerformanceCounter(&end);
    const double milliseconds = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                                static_cast<double>(frequency.QuadPart);
    std::printf("walk_ms=%.1f directories=%lld files=%lld deleted=%lld\n", milliseconds, directories, files,
                deleted);
    return 0;
}
