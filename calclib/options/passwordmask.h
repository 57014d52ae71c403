#pragma once

// The option text as it may leave the car: the value of every password
// option replaced by "******" (the export log writes them so as well).

#include <string>
#include <string_view>

// The option text (the option file format, any encoding) with the value of
// every "NAME=value" line whose name ends in "PASSWORD" (blanks before the
// "=" aside) replaced by "******". Comment lines and every other byte stay
// as they are, line ends too.
std::string MaskOptionPasswords(std::string_view text);
