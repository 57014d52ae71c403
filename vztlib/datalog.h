#pragma once

#include <string>

// Records of the data-file library go to the program log through this one
// function: level 1 error, 2 warning, 3 info, 4 debug.
void WriteDataLog(int level, const std::wstring& text);
