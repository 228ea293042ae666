#pragma once
// Waiting for something another thread or process does.

#include <windows.h>

#include <functional>

// Polls the condition until it holds or the time is up, every `pollMs`
// (0: as often as the machine lets it). The limit only keeps a broken
// program from hanging the suite; nothing is measured.
bool waitUntil(const std::function<bool()>& condition, DWORD limitMs = 10000, DWORD pollMs = 20);
