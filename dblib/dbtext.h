#pragma once

#include <string>

// Texts in the connection's character set (WIN1251).
namespace dblib_detail {

// A narrow text of the process code page (UTF-8) or already in CP1251, as
// CP1251 bytes: well-formed UTF-8 is converted, anything else is taken as is.
std::string ToConnectionText(const std::string& text);
std::string ToConnectionText(const std::wstring& text);
// CP1251 bytes as a wide text; a byte the code page lacks becomes U+FFFD.
std::wstring FromConnectionText(const std::string& bytes);

}  // namespace dblib_detail
