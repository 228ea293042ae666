#include "platform/win/log_writer.h"

#include <algorithm>
#include <utility>

#include "platform/log_write_budget.h"

namespace {

struct LogWriter {
    HWND box = nullptr;
    std::string heldText;
    bool writeDue = false;   // an append is held back, even one of no text
    LONGLONG nextWriteDue = 0; // performance-counter tick from which the pump may write
};

LogWriter writer;

// The edit control's own procedure, the same for every edit control. Kept
// apart from the writer: a log box that is no longer attached still calls
// it until it is destroyed.
WNDPROC editProcedure = nullptr;

LONGLONG performanceCounter()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

LONGLONG ticksPerMillisecond()
{
    static const LONGLONG perMillisecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return std::max<LONGLONG>(1, frequency.QuadPart / 1000);
    }();
    return perMillisecond;
}

// Spaces the pump's next write out by the time since `start`.
void spaceNextWriteFrom(LONGLONG start)
{
    const LONGLONG end = performanceCounter();
    writer.nextWriteDue = end + logWriteGap(end - start, ticksPerMillisecond());
}

void writeAtEnd(HWND box, const std::string& text)
{
    // A position past the end is taken as the end, so the length of the
    // text need not be asked for: an edit control counts it anew each time.
    constexpr WPARAM pastTheEnd = 0x7FFFFFFF;
    SendMessageA(box, EM_SETSEL, pastTheEnd, pastTheEnd);
    SendMessageA(box, EM_SCROLLCARET, 0, 0);
    SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

// Messages that read the log's text, select in it, scroll it or copy from
// it. Painting is not among them: the next frame brings the held text.
bool touchesLogText(UINT message)
{
    if (message >= EM_GETSEL && message <= EM_GETIMESTATUS) return true;
    switch (message) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETTEXT:
    case WM_COPY:
    case WM_CUT:
    case WM_CLEAR:
    case WM_PASTE:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_CONTEXTMENU:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case WM_SETFOCUS:
    case WM_PRINT:
    case WM_PRINTCLIENT:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK logBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (box == writer.box && touchesLogText(message)) writeHeldLogText();
    return CallWindowProcW(editProcedure, box, message, wParam, lParam);
}

void writeHeldTextNow()
{
    // Cleared first: the messages sent below come back through the wrapped
    // window procedure, which must find nothing left to write.
    writer.writeDue = false;
    writeAtEnd(writer.box, std::exchange(writer.heldText, {}));
}

} // namespace

void attachLogWriter(HWND box)
{
    writer = {};
    if (box == nullptr) return;
    writer.box = box;
    // Wrapped as a Unicode procedure, so that the edit control stays a
    // Unicode window and answers in characters, not bytes, when asked for
    // its length in characters. The wrapper only looks at message numbers.
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(logBoxProcedure)));
    if (previous != logBoxProcedure) editProcedure = previous;
}

void appendToLog(HWND box, const std::string& text)
{
    if (box != writer.box) {
        writeAtEnd(box, text);
        return;
    }
    writer.heldText += text;
    writer.writeDue = true;
}

void replaceLogText(HWND box, const std::string& text)
{
    if (box == writer.box) {
        writer.heldText.clear();
        writer.writeDue = false;
        // What the last write cost says nothing about writing to the new
        // text: the first append to it is shown at the next frame.
        writer.nextWriteDue = 0;
    }
    SetWindowTextA(box, text.c_str());
}

void writeHeldLogText()
{
    if (!writer.writeDue) return;
    const LONGLONG start = performanceCounter();
    writeHeldTextNow();
    spaceNextWriteFrom(start);
}

// Deliberately not once a display frame, as the labels: a slow write
// spaces the next ones out (log_write_budget.h).
void writeHeldLogTextWhenDue()
{
    if (!writer.writeDue || performanceCounter() < writer.nextWriteDue) return;
    const LONGLONG start = performanceCounter();
    writeHeldTextNow();
    // The repaint the write causes is painted here, not at the pump's next
    // look for messages, so that it counts in the write's time: under Wine
    // the edit control walks its whole list of rows for every row it
    // paints, and in a long log the repaint costs more than the write.
    UpdateWindow(writer.box);
    spaceNextWriteFrom(start);
}
