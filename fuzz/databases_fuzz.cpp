// The ".databases" file on any bytes: reading the list and the current base
// never throws (start-up goes on whatever the file holds), and a file that
// is written back reads back to the same list and current base.
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "dblib/baselist.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace databases_fuzz {

std::vector<std::wstring> Rows(const VBaseListFile& file)
{
    std::vector<std::wstring> rows;
    for (const auto& e : file.ReadList())
        rows.push_back(e.name + L"|" + e.ToString());
    rows.push_back(file.GetCurrentLine());
    return rows;
}

}  // namespace databases_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace databases_fuzz;
    fuzz_support::KeepLogSmall();
    const std::string path = fuzz_support::ScratchPath(".databases");
    fuzz_support::WriteFile(path, data, size);
    const std::wstring wpath = Utf8ToWString(path);

    VBaseListEntry current;
    const bool hasCurrent = ReadCurrentBase(wpath, current);
    VBaseListFile file(wpath);
    Require(hasCurrent == false || file.HasCurrent(), "a current base without its key");
    const std::vector<std::wstring> before = Rows(file);

    // A line that cannot be read is written back as it was, so that it is
    // skipped again and never becomes a setting: every file reads back alike.
    if (!file.Flush())
        return 0;
    const VBaseListFile again(wpath);
    Require(Rows(again) == before, "the list reads back as it was written");
    return 0;
}
