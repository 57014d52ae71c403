#pragma once

// The records a point-stream stage leaves in the program log when it is
// destroyed with data it never passed on.

#include <string_view>

// Writes "<stage>: input buffer is not empty" at level error. Throws nothing,
// so a destructor may call it.
void WriteInputNotEmpty(std::wstring_view stage) noexcept;
// Writes "<stage>: output buffer is not empty" at level error.
void WriteOutputNotEmpty(std::wstring_view stage) noexcept;
