#pragma once
// Texts written by more than one phase of the scan.

inline constexpr char lineBreak[] = "\r\n";
inline constexpr char ruleLine[] = "=====================================================";
