// The window as it opens: place, frame, stacking, every control's place and
// first text; and the two ways of leaving it alone.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/display_picture.h"
#include "tests/e2e/log_lines.h"
#include "tests/e2e/program_session.h"
#include "tests/e2e/screenshot.h"
#include "tests/support/rendered_control.h"

namespace {

// RECT has no comparison of its own. GoogleTest's templates would not find this one inside the
// unnamed namespace, so rectangles are compared within EXPECT_TRUE and describe() supplies the
// numbers.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string describe(const RECT& rect)
{
    // Four 32-bit values of up to 11 characters, 7 of punctuation and the terminator need 52 bytes
    // at most.
    char text[80];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}

TEST(Window, OpensCentredOnTopWithEveryControlInPlace)
{
    ProgramSession program;
    ASSERT_TRUE(program.start());
    const HWND window = program.mainWindow();

    // 466 x 327, centred on the 1024 x 768 desktop.
    RECT frame{};
    GetWindowRect(window, &frame);
    // (1024 - 466) / 2 = 279 and (768 - 327) / 2 = 220, rounded down. The inner parentheses keep
    // the macro from splitting its argument at the commas in the braces.
    EXPECT_TRUE((frame == RECT{279, 220, 745, 547})) << describe(frame);

    const LONG style = GetWindowLongA(window, GWL_STYLE);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a plain
    // truth test would pass with only one of them set.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_CLIPCHILDREN);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    for (const ControlPlace& place : controlPlaces) {
        SCOPED_TRACE(place.name);
        const HWND child = program.control(place.control);
        RECT rect{};
        GetWindowRect(child, &rect);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
        // start() matched only the top-left corner; this also checks width and height.
        EXPECT_TRUE(rect == place.clientRect) << describe(rect);
        EXPECT_TRUE(IsWindowVisible(child));
        EXPECT_TRUE(IsWindowEnabled(child));
    }

    struct FirstText {
        ProgramControl control;
        const char* text;
    };
    // The program's bytes are compared as they are; readable() only serves the failure message.
    for (const auto& [control, expected] : {FirstText{ProgramControl::scanButton, "扫描"},
                                            FirstText{ProgramControl::stopButton, "停止"},
                                            FirstText{ProgramControl::filesLabel, "扫描文件数：0个"},
                                            FirstText{ProgramControl::cleanedLabel, "病毒清除成功：0个"},
                                            FirstText{ProgramControl::failedLabel, "病毒清除失败：0个"},
                                            FirstText{ProgramControl::logBox, "\r\n"},
                                            FirstText{ProgramControl::statusLabel, "感谢您的使用！最后更新：2026年12月17日"},
                                            FirstText{ProgramControl::creditLabel, "作者：工具组 IM:00000"},
                                            FirstText{ProgramControl::homeLink, "http://example.com/"}}) {
        const std::string actual = program.text(control);
        EXPECT_EQ(actual, expected) << readable(actual);
    }

    // The labels' and the link's text colours, as the screen shows them.
    struct TextColour {
        ProgramControl control;
        COLORREF colour;
    };
    // Asked of the system, so the expected background follows the desktop's colour scheme.
    const COLORREF buttonFace = GetSysColor(COLOR_BTNFACE);
    for (const auto& [control, colour] : {TextColour{ProgramControl::statusLabel, RGB(0, 0, 255)},
                                          TextColour{ProgramControl::creditLabel, RGB(128, 128, 255)},
                                          TextColour{ProgramControl::failedLabel, RGB(255, 128, 0)},
                                          TextColour{ProgramControl::cleanedLabel, RGB(0, 96, 192)},
                                          TextColour{ProgramControl::filesLabel, RGB(0, 128, 0)},
                                          TextColour{ProgramControl::homeLink, RGB(128, 128, 255)}}) {
        SCOPED_TRACE(readable(program.text(control)));
        EXPECT_TRUE(drawnInColour(captureFromScreen(program.control(control)), buttonFace, colour));
    }

    // The log: a read-only, multi-line edit box that wraps long lines.
    const HWND log = program.control(ProgramControl::logBox);
    EXPECT_EQ(className(log), "Edit");
    const LONG logStyle = GetWindowLongA(log, GWL_STYLE);
    EXPECT_TRUE(logStyle & ES_MULTILINE);
    EXPECT_TRUE(logStyle & ES_READONLY);
    EXPECT_TRUE(logStyle & WS_VSCROLL);
    // A multi-line edit box wraps only without horizontal scrolling, and either of these two
    // styles would turn that on.
    EXPECT_FALSE(logStyle & ES_AUTOHSCROLL);
    EXPECT_FALSE(logStyle & WS_HSCROLL);

    const char shot[] = "q:\\artifacts\\window-at-start.bmp";
    EXPECT_TRUE(saveScreenshot(shot)) << shot;

    // On the display, the close box shows its cross, the same when mirrored,
    // and not the letter that stands for it in the symbol font ("r") drawn
    // in some other font when the symbol font is missing.
    const std::optional<DisplayPicture> screen = takeDisplayPicture("q:\\artifacts\\window-at-start-x11");
    ASSERT_TRUE(screen) << "no picture of the X display";
    const std::optional<RECT> closeBox = program.closeBoxRect();
    ASSERT_TRUE(closeBox);
    // A copy, because the messages below still name the full box. Negative amounts shrink it: a
    // box 16 pixels wide leaves 10.
    RECT glyph = *closeBox;
    InflateRect(&glyph, -3, -3); // inside the button's raised edges
    const MirrorCheck cross = mirrorLeftToRight(*screen, glyph);
    // Needed beside the mirror test, which an empty box would pass with 0 unmatched of 0 dark
    // pixels.
    EXPECT_GE(cross.darkPixels, 8) << "nothing drawn in the close box " << describe(*closeBox);
    // Allows one dark pixel in ten without a mirror image: of 30, 3 pass (30 <= 30) and 4 fail (40
    // > 30). Multiplying avoids the rounding of an integer division.
    EXPECT_LE(cross.unmatched * 10, cross.darkPixels)
        << cross.unmatched << " of " << cross.darkPixels << " dark pixels of the close box "
        << describe(*closeBox) << " have no mirror image";
}

TEST(Window, StopWithoutAScanChangesNothingAndTheCloseBoxEndsWithZero)
{
    ProgramSession program;
    ASSERT_TRUE(program.start());
    std::vector<std::string> before;
    // Kept in the order of controlPlaces, so index i below pairs each control with its own earlier
    // text.
    for (const ControlPlace& place : controlPlaces) before.push_back(program.text(place.control));

    // press() returns only once the button has handled the click, so the texts read next already
    // show any change the handler made.
    ASSERT_TRUE(program.press(ProgramControl::stopButton));
    for (std::size_t i = 0; i < controlPlaces.size(); ++i) {
        const std::string after = program.text(controlPlaces[i].control);
        EXPECT_EQ(after, before[i]) << controlPlaces[i].name << ": " << readable(after);
    }

    ASSERT_TRUE(program.clickCloseBox());
    // The click only starts the closing, so the exit code is read after the process has ended.
    ASSERT_TRUE(program.process().waitForExit(15000)) << "the program did not end";
    EXPECT_EQ(program.process().exitCode(), 0u);
}

} // namespace
