#pragma once
// The Windows side of window_ops.h, for the window's builder, its event
// loop and its tests: the control registry, the input pre-translation and
// the display frame.

#include "platform/win/control_registry.h"
#include "platform/win/screen_frame.h"
#include "platform/win/window_input.h"
