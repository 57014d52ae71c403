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
// A text the client or the server hands back (status messages, service
// output lines): UTF-8 when it is, else CP1251 as FromConnectionText reads
// it. Never throws, so a stray byte cannot replace the error it describes.
std::wstring FromServerText(const std::string& bytes);

}  // namespace dblib_detail
