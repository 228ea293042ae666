// A close is never lost: not when it comes the moment the window appears,
// before the program listens to its window, and not when the home link
// holds the mouse as the close box is pressed.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "tests/e2e/program_session.h"
#include "tests/support/user_input.h"

namespace {

// Long enough for the 32-bit program under emulation; a lost close fails
// here instead of hanging the suite.
constexpr DWORD startLimitMs = 60000;
constexpr DWORD exitLimitMs = 15000;

TEST(Closing, ACloseTheMomentTheWindowIsShownEndsTheProgramWithZero)
{
    struct CloseRequest {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    for (const CloseRequest request : {CloseRequest{"WM_CLOSE", WM_CLOSE, 0},
                                       CloseRequest{"Close from the system menu", WM_SYSCOMMAND, SC_CLOSE}}) {
        SCOPED_TRACE(request.name);
        ChildProcess program;
        ASSERT_TRUE(startFromDriveQ("cadclean.exe", program));
        const HWND window = waitForProgramWindow(program, startLimitMs);
        ASSERT_NE(window, nullptr) << "the program's window did not appear";
        PostMessageA(window, request.message, request.wParam, 0);
        ASSERT_TRUE(program.waitForExit(exitLimitMs)) << "the close was lost";
        EXPECT_EQ(program.exitCode(), 0u);
    }
}

TEST(Closing, ThePressOnTheCloseBoxEndsTheProgramWhileTheHomeLinkHoldsTheMouse)
{
    ProgramSession program;
    ASSERT_TRUE(program.start());
    const HWND link = program.control(ProgramControl::homeLink);
    ASSERT_TRUE(movePointerTo(centreOf(link))) << "the pointer did not reach the link";
    ASSERT_TRUE(waitUntil([&] { return program.mouseHolder() == link; })) << "the link did not take the mouse";

    const std::optional<RECT> closeBox = program.closeBoxRect();
    ASSERT_TRUE(closeBox);
    // The pointer leaves the link and presses at once: the press comes to
    // the link, which must hand it to the close box.
    jumpAndClickAt({(closeBox->left + closeBox->right) / 2, (closeBox->top + closeBox->bottom) / 2});
    ASSERT_TRUE(program.process().waitForExit(exitLimitMs)) << "the press on the close box was lost";
    EXPECT_EQ(program.process().exitCode(), 0u);
}

} // namespace
