#pragma once

// Texts put into JSON strings and XML character data that other programs
// read: whatever a value holds (quotation marks, backslashes of a Windows
// path, line breaks, "&", control characters), the document around it still
// parses and gives the value back, as far as the document can carry it.

#include <string>

// The text for the inside of a JSON string: '"' and '\' behind a backslash,
// the control characters below U+0020 as "\n", "\r", "\t", "\b", "\f" or
// "\u00XX"; every other character as it is.
std::wstring EscapeJsonString(const std::wstring& text);

// True for a character XML 1.0 can carry: tab, line feed, carriage return,
// U+0020-U+D7FF, U+E000-U+FFFD and U+10000-U+10FFFF. Not the other control
// characters, not the surrogates (in a wide text they stand alone), not
// U+FFFE and U+FFFF, and nothing beyond U+10FFFF.
bool IsXmlChar(wchar_t c);

// The text for XML character data or a quoted attribute value: '&', '<',
// '>', '"' and '\'' as their entities; tab, line feed and carriage return
// as character references, so that an attribute value keeps them and a
// carriage return is not read as a line feed; a character XML cannot carry
// (see IsXmlChar) as U+FFFD; every other character as it is.
std::wstring EscapeXmlText(const std::wstring& text);
