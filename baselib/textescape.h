#pragma once

// Texts put into JSON strings and XML character data that other programs
// read: whatever a value holds (quotation marks, backslashes of a Windows
// path, line breaks, "&"), the document around it still parses and gives the
// value back.

#include <string>

// The text for the inside of a JSON string: '"' and '\' behind a backslash,
// the control characters below U+0020 as "\n", "\r", "\t", "\b", "\f" or
// "\u00XX"; every other character as it is.
std::wstring EscapeJsonString(const std::wstring& text);

// The text for XML character data or a quoted attribute value: '&', '<', '>',
// '"' and '\'' as their entities; every other character as it is.
std::wstring EscapeXmlText(const std::wstring& text);
