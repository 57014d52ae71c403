// The SQL script splitter on any UTF-8 text: it returns or refuses an empty
// "SET TERM" with its own error, never reads past the text, and its
// statements hold no more characters than the script (comments shrink, line
// ends join, nothing is invented). Splitting is deterministic.
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "dblib/dblib.h"
#include "fuzz_support.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring script = Utf8ToWString(bytes);
    std::vector<std::wstring> statements;
    try {
        statements = SplitSqlScript(script);
    } catch (const VException& e) {
        Require(e.GetDescription() == L"Не указан разделитель в команде SET TERM.", "only the SET TERM error");
        return 0;
    }
    size_t total = 0;
    for (const auto& s : statements)
        total += s.size();
    Require(total <= script.size(), "statements longer than the script");
    Require(statements.size() <= script.size() + 1, "more statements than characters");
    Require(SplitSqlScript(script) == statements, "the same script split twice alike");
    return 0;
}
