#pragma once
// The texts the window starts with that are ours to choose.

// The status line until the first scan writes over it.
inline constexpr char welcomeStatusText[] = "感谢您的使用！最后更新：2026年12月17日";

// The author credit beside the buttons; never changes. The contact number
// is a placeholder that no instant-messaging account can have.
inline constexpr char creditText[] = "作者：工具组 IM:00000";

// The home page the link opens; the link shows it as its own text. Kept
// short enough to fit the link's 136 pixels in its 12-pixel font.
inline constexpr char homeAddress[] = "http://example.com/";
