#pragma once

#include <string>

// The stored forms of a data tree (its block, its "MultiData000" file and its
// tables) are members of VDataTree defined in this library.
#include "baselib/datatree.h"

// "Отсутствует блок данных в файле": what callers show when
// VDataTree::ReadFromFile fails.
std::wstring GetMissingBlockText();
