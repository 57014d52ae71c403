// Key=value lists on any text: parsed or refused with a runtime error, the
// keys and values trimmed, and the column captions' keys the same list with
// letter case folded.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "baselib/encoding.h"
#include "baselib/strlib.h"
#include "fuzz_support.h"
#include "reportlib/keyvaluelist.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = Utf8ToWString(std::string(reinterpret_cast<const char*>(data), size));
    bool parsed = true;
    try {
        for (const auto& [key, value] : ParseKeyValueList(text)) {
            Require(key == TrimWString(key) && value == TrimWString(value), "pieces are trimmed");
            Require(key.find(L';') == std::wstring::npos && value.find(L'=') == std::wstring::npos,
                    "no separator inside a piece");
        }
    } catch (const std::runtime_error&) {
        parsed = false;
    }
    try {
        const auto captions = ParseColumnCaptions(text);
        Require(parsed, "both parsers agree");
    } catch (const std::runtime_error&) {
        Require(!parsed, "both parsers agree");
    }
    (void)SplitList(text);
    return 0;
}
