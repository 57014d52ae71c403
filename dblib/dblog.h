#pragma once

#include <string>

// The database layer's way into the program log (levels: 1 error, 2 warn,
// 3 info, 4 debug, 100 statements and their times).
namespace dblib_detail {

// The levels, for the sources of the layer (compiled several to a unit, so
// they are declared here once rather than in each).
inline constexpr int kError = 1;
inline constexpr int kWarn = 2;
inline constexpr int kInfo = 3;
inline constexpr int kDebug = 4;

void Log(int level, const std::wstring& text);

}  // namespace dblib_detail
