#pragma once

#include <string>

// The database layer's way into the program log (levels: 1 error, 2 warn,
// 3 info, 4 debug, 100 statements and their times).
namespace dblib_detail {

void Log(int level, const std::wstring& text);

}  // namespace dblib_detail
