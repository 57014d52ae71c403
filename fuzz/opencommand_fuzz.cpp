// Command templates and paths of any text: the template splits into the
// same arguments whatever the path, the program is never empty, and the path
// lands whole in the arguments, exactly one where a "%f" stood alone.
// Input: the template, a zero byte, the path.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "fuzz_support.h"
#include "reportlib/opencommandargs.h"

using fuzz_support::Require;

namespace opencommand_fuzz {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool IsDesktopStart(const std::vector<std::wstring>& split)
{
    auto lower = [](std::wstring s) {
        for (wchar_t& c : s)
            if (c >= L'A' && c <= L'Z')
                c = static_cast<wchar_t>(c - L'A' + L'a');
        return s;
    };
    return split.size() >= 3 && lower(split[0]) == L"cmd" && lower(split[1]) == L"/c" && lower(split[2]) == L"start";
}

}  // namespace opencommand_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace opencommand_fuzz;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Without a zero byte the whole input is the template, and a fixed path containing a blank is
    // used, so input "open %f" gives the template "open %f" and the path "/tmp/a b.html".
    const std::size_t zero = bytes.find('\0');
    const std::wstring commandTemplate = Utf8ToWString(bytes.substr(0, zero));
    const std::wstring path = zero == std::string::npos ? L"/tmp/a b.html" : Utf8ToWString(bytes.substr(zero + 1));

    const std::vector<std::wstring> split = SplitCommandTemplate(commandTemplate);
    for (const std::wstring& a : split) {
        Require(a.find(L'"') == std::wstring::npos, "quotes are dropped");
        // Blanks are only forbidden inside arguments when the template has no quote anywhere,
        // since a quoted stretch may keep them.
        if (commandTemplate.find(L'"') == std::wstring::npos)
            Require(std::none_of(a.begin(), a.end(), IsBlank), "only quotes keep blanks in an argument");
    }

    const std::vector<std::wstring> args = MakeOpenCommandArguments(commandTemplate, path);
    // The path "P" holds no blank and no "%f", so its argument count shows what the template alone
    // splits into.
    const std::vector<std::wstring> plain = MakeOpenCommandArguments(commandTemplate, L"P");
    if (args.empty()) {
        // An empty result is allowed only when the template splits into nothing or its program
        // becomes empty once the path is put in, e.g. the template "%f" with an empty path.
        Require(split.empty() || ReplaceFilePlaceholder(split[0], path).empty(),
                "only a template without a program runs nothing");
        return 0;
    }
    Require(!args[0].empty(), "never an empty program");
    // This is checked before the size comparison because a "cmd /c start" template becomes two
    // arguments whatever its own count.
    if (IsDesktopStart(split)) {
        Require(args == std::vector<std::wstring>{L"xdg-open", path}, "the desktop's opener with the path");
        return 0;
    }
    Require(args.size() == split.size() && plain.size() == split.size(), "the path never splits an argument");
    for (std::size_t i = 0; i < split.size(); ++i) {
        // There are three cases per argument: exactly "%f", no "%f" at all, or "%f" inside other
        // text such as "--file=%f", where only containment of the whole path is required.
        if (split[i] == L"%f")
            Require(args[i] == path, "a lone %f is the path, whole");
        else if (split[i].find(L"%f") == std::wstring::npos)
            Require(args[i] == split[i], "arguments without %f run as written");
        else
            Require(args[i].find(path) != std::wstring::npos, "the path stands whole where %f stood");
    }
    return 0;
}
