/*
 * Copies option text line by line, replacing the value of each non-comment "NAME=value" line whose
 * name ends in "PASSWORD" with "******" and keeping its line end. Every other line is appended
 * unchanged, so input without such lines comes back byte for byte.
 */
#include "calclib/options/passwordmask.h"

#include <string>
#include <string_view>

namespace {

bool EndsWithPasswordName(std::string_view name)
{
    // Blanks before the "=" are dropped so "DB_PASSWORD =" still matches; the compare with
    // "PASSWORD" is case-sensitive.
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    constexpr std::string_view kPassword = "PASSWORD";
    return name.size() >= kPassword.size() && name.substr(name.size() - kPassword.size()) == kPassword;
}

}  // namespace

std::string MaskOptionPasswords(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The line keeps its "\n"; the last line may have none.
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(pos, end - pos);
        pos = end;
        const size_t eq = line.find('=');
        const size_t first = line.find_first_not_of(" \t");
        const bool comment = first != std::string_view::npos && line.substr(first, 2) == "//";
        if (comment || eq == std::string_view::npos || !EndsWithPasswordName(line.substr(0, eq))) {
            out += line;
            continue;
        }
        size_t valueEnd = line.size();
        while (valueEnd > eq + 1 && (line[valueEnd - 1] == '\n' || line[valueEnd - 1] == '\r'))
            --valueEnd;
        out += line.substr(0, eq + 1);
        out += "******";
        // Example: "DB_PASSWORD = x\r\n" gives "DB_PASSWORD =******\r\n": the blank after "=" goes
        // with the value, and an empty value is masked too.
        out += line.substr(valueEnd);
    }
    return out;
}
