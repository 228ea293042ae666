#include "tests/ui/recorded_opens.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/process_ops.h"
#include "platform/text_format.h"
#include "tests/support/wait_until.h"

namespace {

constexpr char httpCommandKey[] = "http\\shell\\open\\command";

// A process started from this one inherits its environment; the desktop
// shell, running since before the variable was set, does not have it.
constexpr char openerVariable[] = "CADCLEAN_TEST_OPENER";

std::vector<std::string> linesOf(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

std::string defaultValue(HKEY key)
{
    char value[1024] = {};
    DWORD size = sizeof value - 1;
    if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
        return {};
    return value;
}

void setDefaultValue(HKEY key, const std::string& value)
{
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
}

// The recorder is a batch file, so every open runs a command interpreter
// until its address is written. The test's prefix is its own: no other
// command interpreter runs there.
bool recorderRunning()
{
    for (const ProcessRecord& process : listProcesses())
        if (compareText(process.imageName, "cmd.exe", false) == 0) return true;
    return false;
}

} // namespace

RecordedOpens::RecordedOpens()
    : record_(folder_ / "opened.txt"), openers_(folder_ / "openers.txt"),
      mark_("test process " + std::to_string(GetCurrentProcessId()) + " at " + std::to_string(GetTickCount64()))
{
    SetEnvironmentVariableA(openerVariable, mark_.c_str());
    const std::string recorder = folder_ / "record.bat";
    // Who opened it is written first: a test that sees the address can
    // read who opened it.
    std::ofstream(recorder, std::ios::binary)
        << "@echo opened by:%" << openerVariable << "%>>\"" << openers_ << "\"\r\n"
        << "@echo %1>>\"" << record_ << "\"\r\n";

    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, httpCommandKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &command_, nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot open HKCR\\" << httpCommandKey;
        command_ = nullptr;
        return;
    }
    previousCommand_ = defaultValue(command_);
    setDefaultValue(command_, "\"" + recorder + "\" %1");
}

RecordedOpens::~RecordedOpens()
{
    SetEnvironmentVariableA(openerVariable, nullptr);
    if (command_ == nullptr) return;
    setDefaultValue(command_, previousCommand_);
    RegCloseKey(command_);
}

std::vector<std::string> RecordedOpens::addresses() const
{
    std::vector<std::string> opened;
    for (std::string line : linesOf(record_)) {
        // The shell may quote the address; echo keeps the blank before ">>".
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '"')) line.pop_back();
        if (line.starts_with('"')) line.erase(0, 1);
        opened.push_back(line);
    }
    return opened;
}

std::vector<std::string> RecordedOpens::settledAddresses() const
{
    // Generous: under the 32-bit emulator a command interpreter takes
    // seconds to start.
    constexpr DWORD limitMs = 60000;
    if (!waitUntil([] { return !recorderRunning(); }, limitMs)) ADD_FAILURE() << "an open was never recorded";
    return addresses();
}

bool RecordedOpens::anyOpenedFromThisProcess() const
{
    for (std::string line : linesOf(openers_)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line == "opened by:" + mark_) return true;
    }
    return false;
}
