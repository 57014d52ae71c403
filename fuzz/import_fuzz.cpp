// INI, JSON and XML import on any text, and the INI configuration's round
// trip. The first byte picks the format, the rest is the document (UTF-8).
// An import either succeeds or leaves only its format and an error message;
// it never exhausts the stack, however deep the nesting. Whatever an import
// gives, a configuration that Save writes reads back to the same settings,
// and one it refuses leaves the file as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/iniconfig.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace import_fuzz {

const std::wstring kFormat = L"<formatImported>";
const std::wstring kError = L"<errorMessage>";

// The text a value reads back as: one line, blanks at the ends trimmed as
// the INI reader trims them.
std::wstring Expected(const VDataValue& v)
{
    std::wstring text;
    if (v.type == VDataValue::String)
        text = v.text;
    else if (v.type == VDataValue::Int64)
        text = std::to_wstring(v.integer);
    else
        return std::wstring();
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n' || c == L'\0')
            c = L' ';
    const wchar_t* blanks = L" \t\n\v\f\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void RoundTrip(const VDataTree& imported)
{
    const std::string path = fuzz_support::ScratchPath("settings.ini");
    const std::string before = "\xEF\xBB\xBFKeep=1\r\n";
    fuzz_support::WriteFile(path, reinterpret_cast<const uint8_t*>(before.data()), before.size());
    VIniConfig config(Utf8ToWString(path));
    Require(!config.HasChild(kError), "the INI file written for the test reads");
    config.ClearChildren();
    config.SetString(kFormat, L"ini");
    bool doubles = false;
    for (const auto& [name, value] : imported) {
        if (name == kFormat || name == kError)
            continue;
        config.SetValue(name, value);
        doubles = doubles || value.type == VDataValue::Double;
    }
    if (!config.Save()) {
        Require(fuzz_support::ReadFile(path) == before, "a refused save leaves the file alone");
        return;
    }
    const VIniConfig back(Utf8ToWString(path));
    Require(!back.HasChild(kError), "a saved configuration imports");
    size_t expected = 1;
    for (const auto& [name, value] : config) {
        if (name == kFormat || name == kError)
            continue;
        const std::wstring text = Expected(value);
        if (text.empty()) {
            // A line with an empty value is kept as an empty setting; a
            // setting with nothing written for it is not there.
            if (back.HasChild(name)) {
                Require(back.GetChild(name).type == VDataValue::String && back.GetStringRef(name).empty(),
                        "an empty setting reads back empty or as none");
                ++expected;
            }
            continue;
        }
        ++expected;
        Require(back.GetChild(name).type == VDataValue::String && back.GetStringRef(name) == text,
                "a setting reads back as it was saved");
    }
    Require(doubles || back.GetCount() == expected, "no setting appears from nowhere");
}

}  // namespace import_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace import_fuzz;
    fuzz_support::KeepLogSmall();
    if (size == 0)
        return 0;
    const std::wstring text = Utf8ToWString(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    VDataTree tree;
    tree.SetString(L"earlier", L"value");
    bool ok = false;
    switch (data[0] % 3) {
    case 0:
        ok = tree.ImportIni(text);
        break;
    case 1:
        ok = tree.ImportJson(text);
        break;
    default:
        ok = tree.ImportXml(text);
        break;
    }
    Require(tree.HasString(kFormat), "the format is named");
    if (!ok) {
        Require(tree.GetCount() == 2 && !tree.GetStringRef(kError).empty(), "a failed import holds its message only");
        return 0;
    }
    Require(!tree.HasChild(L"earlier"), "an import replaces the record");
    Require(tree.GetCount() <= text.size() + 1, "no more values than characters");
    RoundTrip(tree);
    return 0;
}
