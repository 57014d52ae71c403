#pragma once

// The numbers the operator types into the start-of-ride dialogs and the
// route files carry: whole decimal numbers, an optional sign and digits,
// within 32 bits. "12a", "12.5", " 12", an empty text and "99999999999" are
// none.

#include <cstdint>
#include <string>

bool ParseWholeNumber(const std::wstring& text, int32_t& value);
