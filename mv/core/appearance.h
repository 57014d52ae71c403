#pragma once

// The appearance the operator chose in the file ".ui" of the configuration
// folder (written by hand or by the setup; the program only reads it):
// 0 follows the system, 1 light, 2 dark.
//
// Errors: none thrown; a missing file or key is 0, any other value than
// 0, 1 or 2 is 0 with one warning in the log.

#include <string>

inline constexpr const wchar_t* kAppearanceFileName = L".ui";
inline constexpr const wchar_t* kAppearanceKey = L"appearance";

enum VAppearance : int { kAppearanceSystem = 0, kAppearanceLight = 1, kAppearanceDark = 2 };

// The "appearance" value of ".ui" in the folder, its encoding detected.
int ReadAppearance(const std::wstring& configFolder);
