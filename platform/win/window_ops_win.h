#pragma once
// The Windows side of window_ops.h, for the window's builder, its event
// loop and its tests: the control registry, the input pre-translation and
// the display frame.

#include "platform/control_registry_win.h"
#include "platform/screen_frame_win.h"
#include "platform/window_input_win.h"
