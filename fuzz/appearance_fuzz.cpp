// The appearance file ".ui" on any bytes: the value is one of the three
// appearances (anything unreadable or unknown follows the system), nothing
// is thrown, and the file is left as it was: the program only reads it.
#include <cstdint>
#include <string>

#include "baselib/encoding.h"
#include "fuzz_support.h"
#include "mv/core/appearance.h"

using fuzz_support::Require;

namespace appearance_fuzz {

const std::wstring& Folder()
{
    static const std::wstring folder = Utf8ToWString(fuzz_support::ScratchFolder());
    return folder;
}

}  // namespace appearance_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace appearance_fuzz;
    fuzz_support::KeepLogSmall();
    const std::string path = fuzz_support::ScratchPath(".ui");
    fuzz_support::WriteFile(path, data, size);
    int value = -1;
    try {
        value = ReadAppearance(Folder());
    } catch (...) {
        fuzz_support::Fail("reading the appearance threw");
    }
    Require(value == kAppearanceSystem || value == kAppearanceLight || value == kAppearanceDark,
            "one of the three appearances");
    Require(fuzz_support::ReadFile(path) == std::string(reinterpret_cast<const char*>(data), size),
            "the file is only read");
    return 0;
}
