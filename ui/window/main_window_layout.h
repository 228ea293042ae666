#pragma once
// Where every control of the main window sits and how it starts out. The
// window is never rearranged after it is built.

#include <array>

#include "platform/control_kind.h"
#include "platform/window_ops.h"
#include "ui/window/settings.h"

inline constexpr char mainWindowCaption[] = "TovrinCAD杀毒软件 V2.3";
inline constexpr int mainWindowWidth = 466;
inline constexpr int mainWindowHeight = 327;

struct TextColour {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
};

struct ControlLayout {
    Control control;
    ControlKind kind;
    int left;
    int top;
    int width;
    int height;
    const char* initialText;
    TextColour textColour; // unused for the buttons, which keep the system's
};

inline constexpr TextColour logTextColour{0, 0, 255};
inline constexpr TextColour logBackgroundColour{255, 255, 255};
// The link keeps its normal colour after a visit.
inline constexpr TextColour linkColour{128, 128, 255};
inline constexpr TextColour linkHoverColour{255, 128, 0};

// In creation order, which is also the order Tab walks the focusable ones:
// scan, stop, then the log.
inline constexpr std::array<ControlLayout, 9> controlLayouts{{
    {statusLabel, ControlKind::label, 8, 57, 448, 16, welcomeStatusText, {0, 0, 255}},
    {creditLabel, ControlKind::label, 180, 9, 136, 18, creditText, {128, 128, 255}},
    {failedLabel, ControlKind::label, 319, 33, 140, 18, "病毒清除失败：0个", {255, 128, 0}},
    {cleanedLabel, ControlKind::label, 172, 33, 135, 18, "病毒清除成功：0个", {0, 96, 192}},
    {filesLabel, ControlKind::label, 10, 33, 158, 18, "扫描文件数：0个", {0, 128, 0}},
    {homeLink, ControlKind::link, 317, 10, 136, 16, homeAddress, linkColour},
    {scanButton, ControlKind::pushButton, 3, 4, 80, 25, "扫描", {}},
    {stopButton, ControlKind::pushButton, 83, 4, 80, 25, "停止", {}},
    {logBox, ControlKind::logBox, 5, 78, 451, 216, "\r\n", logTextColour},
}};
