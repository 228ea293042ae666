#pragma once
// The only way the scan and the event handlers touch the window.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// The controls of the main window, by the names the program uses for them.
enum Control : int {
    mainWindow,
    statusLabel,
    filesLabel,
    cleanedLabel,
    failedLabel,
    creditLabel,
    logBox,
    homeLink,
    scanButton,
    stopButton,
    controlCount
};

// Appends at the very end of the log and keeps the end in view.
void appendText(Control control, const std::string& text);

// A label: keeps the caption, which reaches the screen at the next display
// frame or at refreshControl; reading the label gives it at once.
// The log: replaces its whole text, dropping what was held back for it.
void setCaption(Control control, const std::string& text);

// setCaption(control, concatText(parts)), where a platform that shows no
// such caption need not join the parts: the scan sets two captions a file.
void setCaptionJoined(Control control, std::initializer_list<std::string_view> parts);

// Paints a pending repaint of the control now.
void refreshControl(Control control);

// Handles every pending window event, then returns; never waits, and
// leaves a WM_QUIT queued.
void pumpEvents();

inline constexpr std::uint32_t taskModalFlag = 0x2000;
inline constexpr std::uint32_t systemModalFlag = 0x1000;

// A modal box; the answer IDOK..IDNO as 0..6, 0 for anything else.
int messageBox(const std::string& text, std::uint32_t flags,
               const std::optional<std::string>& caption = std::nullopt);

[[noreturn]] void exitProgram(std::uint32_t exitCode);
