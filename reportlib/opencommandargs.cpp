/*
 * Builds a program-and-arguments list from a command template without a shell:
 * MakeOpenCommandArguments splits the template with SplitCommandTemplate, maps the desktop "cmd /C
 * start" form to xdg-open, and only then runs ReplaceFilePlaceholder on each argument.
 */
#include "reportlib/opencommandargs.h"

#include <cwctype>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool EqualsAsciiNoCase(const std::wstring& text, const wchar_t* word)
{
    // Only the text is lowered with towlower and the word is compared as it is, so the word must
    // be given in lower case, as every call below gives it.
    std::size_t i = 0;
    for (; word[i] != 0; ++i) {
        if (i >= text.size() || static_cast<wchar_t>(std::towlower(text[i])) != word[i])
            return false;
    }
    return i == text.size();
}

}  // namespace

std::vector<std::wstring> SplitCommandTemplate(const std::wstring& commandTemplate)
{
    std::vector<std::wstring> args;
    std::wstring current;
    bool inArgument = false;
    bool quoted = false;
    for (const wchar_t c : commandTemplate) {
        if (c == L'"') {
            // A quote is dropped and only toggles grouping, so a" "b yields one argument "a b".
            quoted = !quoted;
            inArgument = true;  // "" is an empty argument of its own
        } else if (IsBlank(c) && !quoted) {
            if (inArgument)
                args.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no blank after it and is added here; an unclosed quote keeps what it
    // gathered.
    if (inArgument)
        args.push_back(std::move(current));
    return args;
}

std::wstring ReplaceFilePlaceholder(const std::wstring& text, const std::wstring& path)
{
    std::wstring out;
    out.reserve(text.size() + path.size());
    std::size_t from = 0;
    // Each search runs on the template from just past the last "%f", so a "%f" inside the path
    // stays: "a%fb" with path "x" gives "axb".
    for (std::size_t at = text.find(L"%f"); at != std::wstring::npos; at = text.find(L"%f", from)) {
        out.append(text, from, at - from);
        out += path;
        from = at + 2;
    }
    out.append(text, from, std::wstring::npos);
    return out;
}

std::vector<std::wstring> MakeOpenCommandArguments(const std::wstring& commandTemplate, const std::wstring& path)
{
    std::vector<std::wstring> args = SplitCommandTemplate(commandTemplate);
    if (args.empty() || args[0].empty())
        return {};
    if (args.size() >= 3 && EqualsAsciiNoCase(args[0], L"cmd") && EqualsAsciiNoCase(args[1], L"/c") &&
        EqualsAsciiNoCase(args[2], L"start"))
        return {L"xdg-open", path};
    for (std::wstring& a : args)
        a = ReplaceFilePlaceholder(a, path);
    if (args[0].empty())  // "%f" as the program, with no path
        return {};
    return args;
}
