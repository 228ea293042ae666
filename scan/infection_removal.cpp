#include "scan/infection_removal.h"

#include <cstddef>

#include "platform/text_format.h"
#include "platform/window_ops.h"
#include "scan/scan_procedure.h"
#include "scan/scan_texts.h"

namespace {

// The system matches an exact name against a file's short 8.3 name as well
// as its long one, so a file such as my_start.lsp whose short name is
// ACAD.LSP comes back from the acad.lsp search. Only a file whose own name
// is the searched one is an infection.
bool isNamedFile(const std::string& foundName, const char* searchedName)
{
    return compareText(foundName, searchedName, false) == 0;
}

} // namespace

bool runInfectionChecks(SearchFolder& folder, FindState& search)
{
    for (std::size_t check = 0; check < infectionNameList.size(); ++check) {
        for (std::string name = findFile(folder, infectionNameList[check], nonDirectories, search);
             !name.empty(); name = findFile("", nonDirectories, search)) {
            if (!isNamedFile(name, infectionNameList[check])) continue;
            appendText(logBox, lineBreak);
            if (pollStop()) return false;
            removeInfection(folder.text(), name);
        }
        const bool lastCheck = check + 1 == infectionNameList.size();
        if (!lastCheck && pollStop()) return false;
    }
    return true;
}

void removeInfection(std::string_view directory, const std::string& name)
{
    struct Outcome {
        const char* logPrefix;
        std::int32_t& counter;
        Control label;
        const char* labelPrefix;
    };
    const Outcome outcome = deleteFile(concatText({directory, name}))
        ? Outcome{"病毒清除成功： ", scanState.cleanedCount, cleanedLabel, "病毒清除成功："}
        : Outcome{"病毒清除失败： ", scanState.failedCount, failedLabel, "病毒清除失败："};

    appendText(logBox, concatText({outcome.logPrefix, directory, name}));
    ++outcome.counter;
    setCaption(outcome.label, concatText({outcome.labelPrefix, intToText(outcome.counter), "个"}));
    refreshControl(outcome.label);
}
