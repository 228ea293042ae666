#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& below) const { return path_ / below; }

    // Makes the folders on the way and an empty file (or a file holding `text`).
    void addFile(const std::string& below, const std::string& text = "") const;
    void addFolder(const std::string& below) const;
    bool exists(const std::string& below) const;

private:
    std::filesystem::path path_;
};
