#include "ui/window_events.h"

#include "platform/window_ops.h"
#include "scan/scan_procedure.h"
#include "scan/scan_reports.h"

namespace {

// True while the scan handler's runScan has not returned, stopping included.
bool scanInProgress = false;

struct ScanInProgress {
    ScanInProgress() { scanInProgress = true; }
    ~ScanInProgress() { scanInProgress = false; }
    ScanInProgress(const ScanInProgress&) = delete;
    ScanInProgress& operator=(const ScanInProgress&) = delete;
};

} // namespace

void onMainWindowCreated()
{
    scanState.stopFlag = 1;
}

void onMainWindowSizeChanged() {}

void onCloseRequested()
{
    scanState.stopFlag = 1;
    exitProgram(0);
}

void onScanClicked()
{
    // A press during a scan reaches us inside that scan's own event pump.
    // Starting over there would wipe the running scan's log halfway and
    // leave it with nothing to report, so the press is ignored; the user
    // stops the scan first if a fresh one is wanted.
    if (scanInProgress) return;
    const ScanInProgress guard;
    runScan();
}

void onStopClicked()
{
    if (scanState.stopFlag != 0) return;
    scanState.stopFlag = 1;
    writeStopReport();
}
