// The command line, each argument ended by a NUL: any arguments parse
// without a fault, and a command line taken as good is one the program can
// run (a folder, or --all-windows-disks, or an option that needs none).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/terminal/clean_folder_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments(1);
    for (std::size_t at = 0; at < size; ++at) {
        if (data[at] == 0) arguments.emplace_back();
        else arguments.back() += static_cast<char>(data[at]);
    }
    const ParsedCommandLine parsed = parseCleanFolderArguments(arguments);
    if (!parsed.error.empty()) return 0;
    const CleanFolderOptions& options = parsed.options;
    if (options.help || options.version || options.names) return 0;
    if (options.folders.empty() == !options.allWindowsDisks) std::abort();
    if (options.folders.size() > mostFolders) std::abort();
    if (options.threads && *options.threads > mostThreads) std::abort();
    for (const std::string& folder : options.folders)
        if (folder.empty()) std::abort();
    if (options.listOnly && options.confirmed) std::abort();
    return 0;
}
