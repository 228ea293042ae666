#pragma once
// The engine names a file by a drive text such as d:\Users\li\acad.lsp; the
// Linux program shows each folder it cleans to the engine as a drive of its
// own (c:, d:, ...). These turn the engine's texts into a drive letter and a
// path below that drive's folder, and back.
//
// A Linux name may hold a backslash, never a slash: a name's own
// backslashes are shown to the engine as slashes, so every engine text
// stands for exactly one path and back.

#include <optional>
#include <string>
#include <string_view>

// The drive a text starts on ("d:\..." gives 'd'): a lower-case letter, a
// colon and a backslash, as the engine writes its drive roots.
std::optional<char> driveLetterOf(std::string_view text);

// A name as the engine sees it, and back: the same exchange both ways.
std::string swapSeparators(std::string_view name);

// "d:\a\b\" gives "a/b", "d:\" gives "": the folder below its drive's
// root. A text that is not a folder of a drive gives nothing.
std::optional<std::string> folderBelowDrive(std::string_view folderText);

struct DriveEntryPath {
    char drive = 0;      // its drive's letter
    std::string folder;  // below the drive's root, as folderBelowDrive gives it
    std::string name;    // the last part, a Linux name (or the pattern *.*)
};

// Splits "d:\a\b\acad.lsp" into "a/b" and "acad.lsp".
std::optional<DriveEntryPath> splitDrivePath(std::string_view text);

// The path of a name below the folder, for a person: "FOLDER/a/b/name".
std::string joinBelow(std::string_view top, std::string_view folder, std::string_view name);
