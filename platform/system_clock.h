#pragma once
// The system's clocks behind the time operations of text_format.h.

#include "platform/text_format.h"

// The local date and time now, the milliseconds dropped.
CalendarTime readLocalTime();
