// The settings file ".mirval" on any bytes: a file the reader refuses gives
// every default and is never replaced by a save; a file it reads gives each
// setting its text (or its default), and what a save writes reads back to
// the same settings and the same texts of every key.
#include <cstdint>
#include <memory>
#include <string>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "calclib/acquisition/mvconfig.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace mirval_fuzz {

std::shared_ptr<VIniConfig> Open(const std::string& path)
{
    return std::make_shared<VIniConfig>(VFileName(Utf8ToWString(path)));
}

// The writer puts a line break or a zero character inside a text as a blank.
std::wstring OneLine(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n' || c == L'\0')
            c = L' ';
    }
    return text;
}
bool OneLine(bool v) { return v; }
int32_t OneLine(int32_t v) { return v; }

// b as a's texts read back after a save.
bool SameSettings(const VMvConfig& a, const VMvConfig& b)
{
    bool same = true;
#define MV_FUZZ_SAME(NAME, TYPE, DEFAULT, KEYED) same = same && OneLine(a.NAME.value) == b.NAME.value;
    MV_CONFIG_ITEMS(MV_FUZZ_SAME)
#undef MV_FUZZ_SAME
    return same;
}

}  // namespace mirval_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace mirval_fuzz;
    fuzz_support::KeepLogSmall();
    const std::string path = fuzz_support::ScratchPath(".mirval");
    fuzz_support::WriteFile(path, data, size);
    VMvConfig config(Open(path));
    const VMvConfig defaults;
    const bool refused = config.file->HasChild(L"<errorMessage>");
    if (refused)
        Require(SameSettings(defaults, config), "a refused file gives the defaults");
    config.Save();
    const std::string written = fuzz_support::ReadFile(path);
    if (refused) {
        Require(written == std::string(reinterpret_cast<const char*>(data), size), "a refused file is kept");
        return 0;
    }
    if (written == std::string(reinterpret_cast<const char*>(data), size))
        return 0;  // a key that cannot be written back: the file is kept
    const VMvConfig again(Open(path));
    Require(!again.file->HasChild(L"<errorMessage>"), "a written file reads back");
    Require(SameSettings(config, again), "the settings read back");
    // An empty text reads back as no text at all; every other text as itself.
    for (const auto& [name, value] : *config.file) {
        if (name != L"<formatImported>")
            Require(again.file->GetString(name, L"") == OneLine(config.file->GetString(name, L"")), "every text read back");
    }
    for (const auto& [name, value] : *again.file)
        Require(config.file->HasChild(name), "no key comes from nowhere");
    return 0;
}
