// Password masking of option texts on any bytes: line for line the same
// text, but that every line naming a password option ("…PASSWORD=") and not
// a comment holds "******" as its value, its line end kept; masking again
// changes nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calclib/options/passwordmask.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace optionmask_fuzz {

// The lines with their line ends; a last line without one too.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = text.find('\n', pos);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(pos, next - pos));
        pos = next;
    }
    return lines;
}

bool NamesAPassword(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line.substr(first, 2) == "//")
        return false;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    std::string_view name = line.substr(0, eq);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    return name.ends_with("PASSWORD");
}

}  // namespace optionmask_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace optionmask_fuzz;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string out = MaskOptionPasswords(in);
    const std::vector<std::string_view> before = Lines(in);
    const std::vector<std::string_view> after = Lines(out);
    Require(before.size() == after.size(), "as many lines as before");
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        const std::string_view b = before[i];
        const std::string_view a = after[i];
        if (!NamesAPassword(b)) {
            Require(a == b, "a line naming no password stays");
            continue;
        }
        size_t end = b.size();
        while (end > b.find('=') + 1 && (b[end - 1] == '\n' || b[end - 1] == '\r'))
            --end;
        const std::string expected = std::string(b.substr(0, b.find('=') + 1)) + "******" + std::string(b.substr(end));
        Require(a == expected, "a password's value reads ******, its line end kept");
    }
    Require(MaskOptionPasswords(out) == out, "masking twice changes nothing");
    return 0;
}
