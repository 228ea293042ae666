#include "tests/ui/recorded_opens.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr char httpCommandKey[] = "http\\shell\\open\\command";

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

} // namespace

RecordedOpens::RecordedOpens() : record_(folder_ / "opened.txt")
{
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, httpCommandKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &command_, nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot open HKCR\\" << httpCommandKey;
        command_ = nullptr;
        return;
    }
    previousCommand_ = defaultValue(command_);
    setDefaultValue(command_, "cmd.exe /c echo %1>>\"" + record_ + "\"");
}

RecordedOpens::~RecordedOpens()
{
    if (command_ == nullptr) return;
    setDefaultValue(command_, previousCommand_);
    RegCloseKey(command_);
}

std::vector<std::string> RecordedOpens::addresses() const
{
    std::vector<std::string> opened;
    std::ifstream record(record_);
    for (std::string line; std::getline(record, line);) {
        // The shell may quote the address; echo keeps the blank before ">>".
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '"')) line.pop_back();
        if (line.starts_with('"')) line.erase(0, 1);
        opened.push_back(line);
    }
    return opened;
}
