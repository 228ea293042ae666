#pragma once
// A picture of the whole screen (the virtual desktop), kept as a test
// artifact.

#include <string>

// Writes a 24-bit BMP file; false when the screen could not be read or the
// file not written.
bool saveScreenshot(const std::string& path);
