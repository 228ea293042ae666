// The built window as the user meets it: its frame, how each label and the
// link paint themselves, the log's colours and limits, and the Tab order.

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win/com_apartment.h"
#include "platform/window_ops.h"
#include "platform/win/window_ops_win.h"
#include "tests/support/rendered_control.h"
#include "tests/support/window_text.h"
#include "tests/ui/recorded_opens.h"
#include "ui/window/main_window.h"

namespace {

const COLORREF buttonFace = GetSysColor(COLOR_BTNFACE);

constexpr COLORREF logText = RGB(0, 0, 255);
constexpr COLORREF logBackground = RGB(255, 255, 255);
constexpr COLORREF linkNormal = RGB(128, 128, 255);
constexpr COLORREF linkHover = RGB(255, 128, 0);
constexpr char welcomeText[] = "感谢您的使用！最后更新：2026年12月17日";
constexpr char addressText[] = "http://example.com/";

// Every control as the user must find it, written out here and not taken
// from the table the window is built from, so that a wrong value there
// shows.
struct ExpectedControl {
    Control control;
    const char* name;
    int left;
    int top;
    int width;
    int height;
    const char* text;
};

constexpr ExpectedControl expectedControls[] = {
    {statusLabel, "statusLabel", 8, 57, 448, 16, welcomeText},
    {creditLabel, "creditLabel", 180, 9, 136, 18, "作者：工具组 IM:00000"},
    {failedLabel, "failedLabel", 319, 33, 140, 18, "病毒清除失败：0个"},
    {cleanedLabel, "cleanedLabel", 172, 33, 135, 18, "病毒清除成功：0个"},
    {filesLabel, "filesLabel", 10, 33, 158, 18, "扫描文件数：0个"},
    {logBox, "logBox", 5, 78, 451, 216, "\r\n"},
    {homeLink, "homeLink", 317, 10, 136, 16, addressText},
    {stopButton, "stopButton", 83, 4, 80, 25, "停止"},
    {scanButton, "scanButton", 3, 4, 80, 25, "扫描"},
};

struct LabelColour {
    Control label;
    const char* name;
    COLORREF text;
};

constexpr LabelColour labelColours[] = {
    {statusLabel, "statusLabel", RGB(0, 0, 255)},   {creditLabel, "creditLabel", RGB(128, 128, 255)},
    {failedLabel, "failedLabel", RGB(255, 128, 0)}, {cleanedLabel, "cleanedLabel", RGB(0, 96, 192)},
    {filesLabel, "filesLabel", RGB(0, 128, 0)},
};

class MainWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { window = buildMainWindow(GetModuleHandleA(nullptr)); }
    static void TearDownTestSuite() { DestroyWindow(window); }

    void SetUp() override { ASSERT_NE(window, nullptr); }

    static inline HWND window = nullptr;
};

TEST_F(MainWindowTest, FixedFrameCentredOnTopWithTaskbarButton)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    const auto extendedStyle = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
    EXPECT_TRUE(style & WS_CLIPCHILDREN) << "a repaint of the window would paint over the labels";
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(extendedStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(extendedStyle & WS_EX_APPWINDOW);
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_EQ(windowText(window), "TovrinCAD杀毒软件 V2.3");

    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, 466);
    EXPECT_EQ(frame.bottom - frame.top, 327);
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - 466) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - 327) / 2);
    EXPECT_NE(GetClassLongPtrA(window, GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrA(window, GCLP_HICONSM), 0);
}

TEST_F(MainWindowTest, EveryControlIsBoundWithItsPlaceSizeAndFirstText)
{
    EXPECT_EQ(controlWindow(mainWindow), window);
    for (const ExpectedControl& row : expectedControls) {
        SCOPED_TRACE(row.name);
        const HWND control = controlWindow(row.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetParent(control), window);
        EXPECT_TRUE(IsWindowVisible(control));
        EXPECT_TRUE(IsWindowEnabled(control));
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, row.left);
        EXPECT_EQ(place.top, row.top);
        EXPECT_EQ(place.right - place.left, row.width);
        EXPECT_EQ(place.bottom - place.top, row.height);
        EXPECT_EQ(windowText(control), row.text);
    }
    // The client area holds the lowest control, the log, whole.
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_GE(client.bottom, 78 + 216);
    EXPECT_GE(client.right, 5 + 451);
}

TEST_F(MainWindowTest, ControlFonts)
{
    for (const Control control : {statusLabel, creditLabel, failedLabel, cleanedLabel, filesLabel, logBox,
                                  scanButton, stopButton}) {
        SCOPED_TRACE(testing::Message() << "control " << control);
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(controlWindow(control), WM_GETFONT, 0, 0)),
                  GetStockObject(DEFAULT_GUI_FONT));
    }
    LOGFONTA linkFont{};
    const auto font = reinterpret_cast<HFONT>(SendMessageA(controlWindow(homeLink), WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObjectA(font, sizeof linkFont, &linkFont), static_cast<int>(sizeof linkFont));
    EXPECT_EQ(linkFont.lfHeight, -12);
    EXPECT_EQ(linkFont.lfWeight, 400);
    EXPECT_TRUE(linkFont.lfUnderline);
    EXPECT_STREQ(linkFont.lfFaceName, "宋体");
}

TEST_F(MainWindowTest, LabelsPaintTheirCaptionInTheirColourOnButtonFace)
{
    for (const LabelColour& row : labelColours) {
        SCOPED_TRACE(row.name);
        const RenderedControl rendered = renderControl(controlWindow(row.label));
        EXPECT_EQ(rendered.at(rendered.width - 1, 0), buttonFace);
        EXPECT_EQ(rendered.at(rendered.width - 1, rendered.height - 1), buttonFace);
        EXPECT_TRUE(drawnInColour(rendered, buttonFace, row.text));
        // Left-aligned: the text starts at the left edge.
        EXPECT_TRUE(rendered.hasInkInColumns(buttonFace, 0, 3));
    }
}

class LabelCaptionTest : public MainWindowTest {
protected:
    void TearDown() override { setCaption(statusLabel, welcomeText); }

    static RenderedControl statusShowing(const std::string& caption)
    {
        setCaption(statusLabel, caption);
        return renderControl(controlWindow(statusLabel));
    }
};

TEST_F(LabelCaptionTest, AmpersandUnderlinesTheNextCharacterAndIsNotDrawn)
{
    const RenderedControl prefixed = statusShowing("A&B");
    const RenderedControl plain = statusShowing("AB");
    const RenderedControl doubled = statusShowing("A&&B");
    // "A&B" takes the room of "AB"; "A&&B" draws an ampersand between them.
    EXPECT_EQ(prefixed.rightmostInkColumn(buttonFace), plain.rightmostInkColumn(buttonFace));
    EXPECT_GT(doubled.rightmostInkColumn(buttonFace), plain.rightmostInkColumn(buttonFace));
    // The underline under B is the only difference from "AB".
    EXPECT_NE(prefixed.pixels, plain.pixels);
    EXPECT_GT(prefixed.inkRowsInColumns(buttonFace, 0, prefixed.width - 1),
              plain.inkRowsInColumns(buttonFace, 0, plain.width - 1));
}

TEST_F(LabelCaptionTest, LongCaptionIsCutAtTheRightEdgeOnOneLineWithoutEllipsis)
{
    const std::string path = "正在查杀文件： c:\\" + std::string(300, 'W') + "\\acad.lsp";
    const RenderedControl rendered = statusShowing(path);
    // Full letters run into the last columns: neither wrapped nor ended
    // with the few low dots of an ellipsis.
    EXPECT_GE(rendered.inkRowsInColumns(buttonFace, rendered.width - 8, rendered.width - 1), 6);
}

TEST_F(MainWindowTest, LogIsBlueOnWhiteWhileReadOnly)
{
    const HWND box = controlWindow(logBox);
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(box, GWL_STYLE));
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_FALSE(style & (WS_HSCROLL | ES_AUTOHSCROLL));
    EXPECT_EQ(windowText(box), "\r\n");

    setCaption(logBox, "");
    appendText(logBox, "病毒清除成功： c:\\acad.lsp");
    const RenderedControl rendered = renderControl(box);
    // The box draws its one-pixel border inside its own client area.
    EXPECT_EQ(rendered.at(rendered.width - 3, rendered.height - 3), logBackground);
    EXPECT_TRUE(drawnInColour(rendered, logBackground, logText));
    setCaption(logBox, "\r\n");
}

TEST_F(MainWindowTest, LogTakesNoTypingButHoldsAFarLongerLogThanTheDefaultLimit)
{
    const HWND box = controlWindow(logBox);
    setCaption(logBox, "");
    SetFocus(box);
    SendMessageA(box, WM_CHAR, 'x', 0);
    SendMessageA(box, WM_PASTE, 0, 0);
    EXPECT_EQ(windowText(box), "");

    // The box's own default stops at 30,000 characters.
    const std::string part(10000, 'a');
    for (int i = 0; i < 4; ++i) appendText(logBox, part);
    EXPECT_EQ(GetWindowTextLengthA(box), 40000);
    setCaption(logBox, "\r\n");
}

// The rows the log box shows, as it has laid its text out.
std::vector<std::string> logRows(HWND box)
{
    std::vector<std::string> rows;
    const auto count = static_cast<int>(SendMessageA(box, EM_GETLINECOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::string text(1024, '\0');
        *reinterpret_cast<WORD*>(text.data()) = static_cast<WORD>(text.size());
        text.resize(static_cast<std::size_t>(SendMessageA(box, EM_GETLINE, row, reinterpret_cast<LPARAM>(text.data()))));
        rows.push_back(text);
    }
    return rows;
}

TEST_F(MainWindowTest, LogWrapsAResultLineBeforeItsPathAndThePathOnlyAtTheEdge)
{
    const HWND box = controlWindow(logBox);
    setCaption(logBox, "");
    const std::string path = "d:\\drawing000001\\drawing000012\\drawing000123\\drawing001234\\drawing012345\\acaddoc.lsp";
    appendText(logBox, "病毒清除成功： " + path + "\r\n");
    appendText(logBox, "病毒清除失败： d:\\我的图纸\\项目\\acad.lsp\r\n");
    const std::vector<std::string> rows = logRows(box);
    ASSERT_EQ(rows.size(), 5u) << "the first line in three rows, the second in one, and the empty last row";
    EXPECT_EQ(rows[0], "病毒清除成功： ");
    // The path is too wide for a row of its own: it is cut where the row
    // is full, in the middle of a folder name.
    EXPECT_EQ(rows[1].rfind("d:\\drawing000001", 0), 0u) << rows[1];
    EXPECT_GT(rows[1].size(), 40u) << rows[1];
    EXPECT_EQ(rows[1] + rows[2], path);
    EXPECT_EQ(rows[3], "病毒清除失败： d:\\我的图纸\\项目\\acad.lsp");
    EXPECT_EQ(rows[4], "");
    setCaption(logBox, "\r\n");
}

TEST_F(MainWindowTest, TabGoesScanStopLogAndRound)
{
    const HWND scan = controlWindow(scanButton);
    const HWND stop = controlWindow(stopButton);
    const HWND log = controlWindow(logBox);
    EXPECT_EQ(GetNextDlgTabItem(window, scan, FALSE), stop);
    EXPECT_EQ(GetNextDlgTabItem(window, stop, FALSE), log);
    EXPECT_EQ(GetNextDlgTabItem(window, log, FALSE), scan);
    EXPECT_EQ(GetNextDlgTabItem(window, scan, TRUE), log);
}

TEST_F(MainWindowTest, KeyboardFocusComesBackToItsControlWhenTheWindowIsActiveAgain)
{
    const HWND stop = controlWindow(stopButton);
    SetActiveWindow(window);
    SetFocus(stop);
    const HWND other = CreateWindowExA(0, "STATIC", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                       100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetActiveWindow(other);
    EXPECT_NE(GetFocus(), stop);
    SetActiveWindow(window);
    EXPECT_EQ(GetFocus(), stop);
    DestroyWindow(other);
}

TEST_F(MainWindowTest, ButtonsAreOrdinaryPushButtonsWithCentredCaptions)
{
    for (const auto& [control, caption] : {std::pair{scanButton, "扫描"}, std::pair{stopButton, "停止"}}) {
        SCOPED_TRACE(caption);
        const HWND button = controlWindow(control);
        EXPECT_EQ(windowText(button), caption);
        const auto style = static_cast<DWORD>(GetWindowLongPtrA(button, GWL_STYLE));
        EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
        EXPECT_EQ(style & (BS_CENTER | BS_VCENTER | BS_MULTILINE | WS_TABSTOP),
                  static_cast<DWORD>(BS_CENTER | BS_VCENTER | BS_MULTILINE | WS_TABSTOP));
    }
}

int stopPresses = 0;
void ignoreEvent() {}
void countStopPress() { ++stopPresses; }
const MainWindowHandlers countingStopPresses{ignoreEvent, ignoreEvent, ignoreEvent, ignoreEvent, countStopPress};

class HomeLinkTest : public MainWindowTest {
protected:
    // COM on the window's thread, as the program sets it up at start-up:
    // the desktop shell is reached through it.
    static void SetUpTestSuite()
    {
        MainWindowTest::SetUpTestSuite();
        startComApartment();
    }
    static void TearDownTestSuite()
    {
        releaseComApartment();
        MainWindowTest::TearDownTestSuite();
    }

    static HWND link() { return controlWindow(homeLink); }
    static void moveTo(int x, int y) { SendMessageA(link(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    static void expectShown(COLORREF colour) { EXPECT_TRUE(drawnInColour(renderControl(link()), buttonFace, colour)); }

    // While the link holds the mouse, the system gives it every press and
    // release, wherever the pointer is; the points are the link's own.
    static void press(POINT at) { SendMessageA(link(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y)); }
    static void release(POINT at) { SendMessageA(link(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y)); }

    // The centre of a control, in the link's own points.
    static POINT centreOf(Control control)
    {
        RECT rect{};
        GetClientRect(controlWindow(control), &rect);
        POINT centre{rect.right / 2, rect.bottom / 2};
        MapWindowPoints(controlWindow(control), link(), &centre, 1);
        return centre;
    }

    void TearDown() override
    {
        ReleaseCapture();
        SetWindowTextA(link(), addressText);
    }
};

TEST_F(HomeLinkTest, ShowsItsAddressInTheLinkColour)
{
    EXPECT_EQ(windowText(link()), addressText);
    expectShown(linkNormal);
    // One centred line: blank margins on both sides.
    const RenderedControl rendered = renderControl(link());
    EXPECT_FALSE(rendered.hasInkInColumns(buttonFace, 0, 1));
    EXPECT_FALSE(rendered.hasInkInColumns(buttonFace, rendered.width - 2, rendered.width - 1));
}

TEST_F(HomeLinkTest, HoldsTheMouseAndTurnsHoverColourWhileThePointerIsOverIt)
{
    moveTo(20, 8);
    EXPECT_EQ(GetCapture(), link());
    expectShown(linkHover);

    moveTo(40, 9); // still over it: nothing changes
    EXPECT_EQ(GetCapture(), link());

    moveTo(-3, 8);
    EXPECT_EQ(GetCapture(), nullptr);
    expectShown(linkNormal);

    moveTo(136, 8); // just past the right edge
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(HomeLinkTest, LosingTheMouseToAnotherWindowEndsTheHover)
{
    moveTo(20, 8);
    ASSERT_EQ(GetCapture(), link());
    SetCapture(window);
    expectShown(linkNormal);
    ReleaseCapture();

    // And the next move over it takes the mouse again.
    moveTo(20, 8);
    EXPECT_EQ(GetCapture(), link());
}

TEST_F(HomeLinkTest, APressOpensTheSettingsAddressAtOnceWhateverTextTheLinkWasGiven)
{
    const RecordedOpens opens;
    // Any program on the desktop can change the text the link shows.
    SendMessageA(link(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("C:\\windows\\system32\\winver.exe"));
    moveTo(20, 8);
    press({20, 8});
    ASSERT_EQ(opens.settledAddresses(), std::vector<std::string>{addressText});
    EXPECT_FALSE(opens.anyOpenedFromThisProcess()) << "the browser was started with this program's rights";

    // The release, wherever it is, opens nothing more.
    release({-5, 8});
    release({20, 8});
    EXPECT_EQ(opens.settledAddresses(), std::vector<std::string>{addressText});
}

TEST_F(HomeLinkTest, OpensOnlyForAPressOnItAndPassesOtherPressesOn)
{
    const RecordedOpens opens;
    connectMainWindowHandlers(window, countingStopPresses);
    stopPresses = 0;

    // The pointer went from the link to Stop faster than the window saw it
    // move: the press and release still come to the link, and must stop.
    moveTo(20, 8);
    press(centreOf(stopButton));
    release(centreOf(stopButton));
    pumpEvents();
    EXPECT_EQ(stopPresses, 1) << "the press on Stop did not reach it";
    EXPECT_NE(GetCapture(), link());

    EXPECT_EQ(opens.settledAddresses(), std::vector<std::string>{}) << "a press on Stop opened the address";

    moveTo(20, 8);
    press({20, 8});
    EXPECT_EQ(opens.settledAddresses(), std::vector<std::string>{addressText});
}

// A screen point of the window where it hit-tests as `place`.
std::optional<POINT> pointOnFrame(HWND window, LRESULT place)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    for (LONG y = frame.top + 1; y < frame.top + 40; y += 2)
        for (LONG x = frame.right - 2; x > frame.left; x -= 2)
            if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == place) return POINT{x, y};
    return std::nullopt;
}

// What the link passed on, as it lies in the queue.
std::optional<MSG> takeQueued(HWND target, UINT message)
{
    MSG queued{};
    if (!PeekMessageA(&queued, target, message, message, PM_REMOVE)) return std::nullopt;
    return queued;
}

TEST_F(HomeLinkTest, APressOffTheLinkGoesToWhatLiesUnderThePointerFrameAndCloseBoxIncluded)
{
    struct Place {
        const char* name;
        LRESULT hitTest;
    };
    for (const Place place : {Place{"close box", HTCLOSE}, Place{"title bar", HTCAPTION}}) {
        SCOPED_TRACE(place.name);
        const std::optional<POINT> onScreen = pointOnFrame(window, place.hitTest);
        ASSERT_TRUE(onScreen) << "no such place on the window's frame";
        POINT inLink = *onScreen;
        ScreenToClient(link(), &inLink);

        moveTo(20, 8);
        ASSERT_EQ(GetCapture(), link());
        press(inLink);
        const std::optional<MSG> passed = takeQueued(window, WM_NCLBUTTONDOWN);
        ASSERT_TRUE(passed) << "the press went nowhere";
        EXPECT_EQ(passed->wParam, static_cast<WPARAM>(place.hitTest));
        EXPECT_EQ(passed->lParam, MAKELPARAM(onScreen->x, onScreen->y));
        EXPECT_NE(GetCapture(), link());
    }
}

} // namespace
