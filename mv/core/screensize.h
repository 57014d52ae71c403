#pragma once

// The smallest screen the main window fits on, and the refusal the program
// starts with on a smaller one.
//
// Errors: none; a screen that is too small is an answer, not a failure.

#include <optional>
#include <string>

inline constexpr int kMinScreenWidth = 1024;
inline constexpr int kMinScreenHeight = 600;
inline constexpr const wchar_t* kScreenSizeCaption = L"Недопустимое разрешение экрана";

// The message that refuses a display of w × h points, or nothing when it is
// large enough. The width is tested first: a screen too narrow and too low
// gets the width message only.
std::optional<std::wstring> CheckScreenSize(int w, int h);
