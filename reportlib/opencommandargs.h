#pragma once

// The program and arguments that open a finished report or file, made from
// a command template of the report options. No shell ever runs: the
// template is split into arguments first (blanks separate them, double
// quotes group and are dropped, nothing else is special) and only then is
// every "%f" inside them replaced by the path, so the path is always within
// one argument whatever it holds. Templates of the other system's desktop
// ("cmd /C start <program> ...") open the file with the desktop's opener.

#include <string>
#include <vector>

// The template tried when the given command does not start.
inline constexpr const wchar_t* kDefaultOpenCommand = L"xdg-open \"%f\"";

// The template's arguments as split; "" gives none.
std::vector<std::wstring> SplitCommandTemplate(const std::wstring& commandTemplate);

// Every "%f" of the text replaced by the path (the path itself is not
// searched again).
std::wstring ReplaceFilePlaceholder(const std::wstring& text, const std::wstring& path);

// The program (first) and its arguments; "xdg-open" and the path for a
// template whose first three arguments are "cmd", "/C" and "start" (in any
// letter case). Empty when the template names no program.
std::vector<std::wstring> MakeOpenCommandArguments(const std::wstring& commandTemplate, const std::wstring& path);
