// The web service's answer to an exported incident, on any bytes: nothing is
// thrown, the outcome is one of the three kinds, an accepted answer carries a
// code, and an answer beyond the size limit is malformed.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "reportlib/exportanswer.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const VExportAnswer answer = ParseExportAnswer(bytes);
    Require(answer.kind == VExportAnswerKind::Accepted || answer.kind == VExportAnswerKind::Refused ||
                answer.kind == VExportAnswerKind::Malformed,
            "one of the three outcomes");
    if (answer.kind == VExportAnswerKind::Malformed)
        Require(answer.code == L"1", "a malformed answer keeps the default code");
    if (answer.kind == VExportAnswerKind::Accepted)
        Require(answer.code.find_first_of(L"0") != std::wstring::npos, "an accepted code holds a zero");
    if (size > kMaxExportAnswer)
        Require(answer.kind == VExportAnswerKind::Malformed, "too long is malformed");
    return 0;
}
