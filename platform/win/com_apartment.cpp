#include "platform/win/com_apartment.h"

#include <objbase.h>

namespace {

bool comStarted = false;

} // namespace

void startComApartment()
{
    if (comStarted) return;
    // S_FALSE (already set up the same way) counts too: it also takes a
    // CoUninitialize.
    comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

void releaseComApartment()
{
    if (!comStarted) return;
    comStarted = false;
    CoUninitialize();
}
