#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

// Conversions between the program's wide texts and the narrow encodings at its
// edges. Inside the program a wide string holds one Unicode code point per
// wchar_t; where a format is defined on UTF-16 code units, convert with
// WStringToUtf16 / Utf16ToWString at that edge.

std::string WStringToUtf8(const std::wstring& text);
std::wstring Utf8ToWString(const std::string& bytes);
// The bytes WStringToUtf8 gives, counted, or written to out (room for
// Utf8Length(text) bytes) without a string of their own; returns the end.
std::size_t Utf8Length(std::wstring_view text);
char* EncodeUtf8(std::wstring_view text, char* out);

// The process code page (the locale's multibyte encoding; UTF-8 here).
std::string WStringToString(const std::wstring& text);
std::string CWStringToString(const wchar_t* text);
std::wstring StringToWString(const std::string& bytes);
std::wstring CStringToWString(const char* text);

// CP1251 (older text files, the database connection). Cp1251ToWString throws
// std::runtime_error on a converter failure; WStringToCp1251 writes '?' for a
// character the code page lacks.
std::wstring Cp1251ToWString(const std::string& bytes);
std::string WStringToCp1251(const std::wstring& text);

// Bytes of undeclared encoding: UTF-8 when IsUtf8Text, else CP1251.
std::wstring TextToWString(const std::string& bytes);
// As TextToWString, but a byte that CP1251 leaves undefined (0x98) becomes
// U+FFFD alone instead of failing the whole text: for texts of outside data
// where one odd letter must not cost the rest.
std::wstring TextToWStringLenient(const std::string& bytes);
bool IsUtf8Text(const std::string& bytes);

std::string StripUtf8Bom(const std::string& bytes);
void RemoveUtf8Bom(std::string& bytes);
void WriteUtf8Bom(std::ostream& out);

// UTF-16 code units at the edges that are defined on them.
std::u16string WStringToUtf16(const std::wstring& text);
std::wstring Utf16ToWString(const std::u16string& units);
