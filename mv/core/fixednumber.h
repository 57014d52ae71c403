#pragma once

// A number in fixed notation as the windows show it in their lists, boxes
// and dialogs.
//
// Errors: none thrown.

#include <string>

// A number in fixed notation with that many decimals ("." whatever the
// locale; a tie rounds to even, as printf does); empty for a text that
// would not fit.
std::wstring FormatFixed(double value, int decimals);
