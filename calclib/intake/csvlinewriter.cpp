#include "calclib/intake/csvlinewriter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

using NumberForm = VCsvLineWriter::NumberForm;

// The locale the environment names; the classic one when the machine lacks
// it (std::locale("") throws for a name it cannot make).
std::locale UserLocaleOrClassic()
{
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

NumberForm FormOf(const std::locale& locale)
{
    const auto& punct = std::use_facet<std::numpunct<wchar_t>>(locale);
    NumberForm form;
    form.decimalPoint = punct.decimal_point();
    form.thousandsSeparator = punct.thousands_sep();
    form.grouping = punct.grouping();
    // The stream reads the rule up to its first 0, the last size before it
    // repeating.
    form.grouping.resize(std::min(form.grouping.size(), form.grouping.find('\0')));
    // As the stream decides whether to group at all.
    if (form.grouping.empty() || static_cast<signed char>(form.grouping[0]) <= 0 || form.grouping[0] == CHAR_MAX)
        form.grouping.clear();
    return form;
}

// The variables of the environment that decide how the user's locale writes
// numbers.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};

// The user's locale of this thread and its number form: made once (making
// a locale reads a dozen files), made again only when the environment names
// another.
struct UserLocale {
    std::string names[std::size(kLocaleVariables)];
    bool made = false;
    std::locale locale = std::locale::classic();
    NumberForm form;

    void Refresh()
    {
        bool same = made;
        for (size_t i = 0; i < std::size(kLocaleVariables) && same; ++i) {
            const char* value = std::getenv(kLocaleVariables[i]);
            same = names[i] == (value ? value : "");
        }
        if (same)
            return;
        for (size_t i = 0; i < std::size(kLocaleVariables); ++i) {
            const char* value = std::getenv(kLocaleVariables[i]);
            names[i] = value ? value : "";
        }
        locale = UserLocaleOrClassic();
        form = FormOf(locale);
        made = true;
    }
};

UserLocale& ThreadUserLocale()
{
    thread_local UserLocale user;
    user.Refresh();
    return user;
}

// printf's "%.6f" of a number below 2^31 in magnitude, worked out exactly in
// integers: v = m * 2^e, so v * 10^6 = m * 5^6 * 2^(e + 6), rounded to the
// nearest whole, a tie to the even one, as printf rounds. The dump writes
// some 80 such numbers a line, and the general conversion cost a third of
// the line. False for the numbers it does not take (none, too large, too
// small to shift), which go the general way.
bool FixedSixDecimals(double v, char* out, char*& end)
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const int field = static_cast<int>(bits >> 52 & 0x7FF);
    if (field >= 1023 + 31)
        return false;  // 2^31 and beyond, infinities and NaN
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t m = field == 0 ? fraction : fraction | uint64_t{1} << 52;
    // Below 2^31 the power of two is negative: a shift to the right of at
    // least 16.
    const int shift = 1075 - 6 - (field == 0 ? 1 : field);
    if (shift >= 127)
        return false;  // below 2^-80: the general way writes its zeros
    const unsigned __int128 n = static_cast<unsigned __int128>(m) * 15625u;
    unsigned __int128 q = n >> shift;
    const unsigned __int128 rest = n - (q << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0))
        ++q;
    const auto scaled = static_cast<uint64_t>(q);
    if (bits >> 63)
        *out++ = '-';
    out = std::to_chars(out, out + 24, scaled / 1000000).ptr;
    *out++ = '.';
    uint64_t decimals = scaled % 1000000;
    for (int i = 5; i >= 0; --i) {
        out[i] = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    end = out + 6;
    return true;
}

}  // namespace

VCsvLineWriter::VCsvLineWriter(std::wstring separator) : separator_(std::move(separator))
{
    if (!separator_.empty()) {
        const UserLocale& user = ThreadUserLocale();
        locale_ = &user.locale;
        form_ = &user.form;
    } else {
        ownForm_ = FormOf(ownLocale_);
        locale_ = &ownLocale_;
        form_ = &ownForm_;
    }
    // A line of the frame dump holds about 1050 characters.
    text_.reserve(2048);
}

void VCsvLineWriter::WriteText(std::wstring_view text)
{
    text_ += text;
    text_ += separator_;
}

wchar_t* VCsvLineWriter::PutGrouped(wchar_t* out, std::string_view digits) const
{
    const std::string& g = form_->grouping;
    // The sizes of the groups from the right: each character of the rule
    // gives one, the last repeats; a size of 0 or less, or CHAR_MAX, ends
    // the grouping (the rest is one group).
    size_t ends[400];  // a group a digit at most, of the 309 digits of the largest number
    size_t groups = 0;
    size_t left = digits.size();
    for (size_t i = 0; !g.empty() && groups < std::size(ends);) {
        const char size = g[i];
        if (static_cast<signed char>(size) <= 0 || size == CHAR_MAX || left <= static_cast<size_t>(size))
            break;
        left -= static_cast<size_t>(size);
        ends[groups++] = left;
        if (i + 1 < g.size())
            ++i;
    }
    size_t from = 0;
    for (size_t k = groups + 1; k > 0; --k) {
        const size_t to = k > 1 ? ends[k - 2] : digits.size();
        for (size_t i = from; i < to; ++i)
            *out++ = static_cast<wchar_t>(digits[i]);
        if (k > 1)
            *out++ = form_->thousandsSeparator;
        from = to;
    }
    return out;
}

void VCsvLineWriter::WriteInteger(bool negative, uint64_t magnitude, int base)
{
    char digits[72];
    const auto result = std::to_chars(digits, digits + sizeof digits, magnitude, base);
    wchar_t wide[2 * sizeof digits];
    wchar_t* out = wide;
    if (negative)
        *out++ = L'-';
    out = PutGrouped(out, std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
    text_.append(wide, static_cast<size_t>(out - wide));
    text_ += separator_;
}

void VCsvLineWriter::WriteFixed(double value)
{
    // Fixed with 6 decimals as printf writes it in the classic locale ("nan",
    // "-inf" for the values that are none), then, as the stream does, the
    // locale's decimal point and the integer part grouped.
    char buffer[400];
    char* end = nullptr;
    if (!FixedSixDecimals(value, buffer, end))
        end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));
    wchar_t wide[2 * sizeof buffer];
    wchar_t* out = wide;
    // A number always has its 6 decimals after the point; "nan" and "inf"
    // have none and are not grouped.
    const size_t point = text.size() > 7 && text[text.size() - 7] == '.' ? text.size() - 7 : std::string_view::npos;
    if (point == std::string_view::npos) {
        for (char c : text)
            *out++ = static_cast<wchar_t>(c);
    } else {
        size_t digitsFrom = 0;
        if (text[0] == '-') {
            *out++ = L'-';
            digitsFrom = 1;
        }
        out = PutGrouped(out, text.substr(digitsFrom, point - digitsFrom));
        *out++ = form_->decimalPoint;
        for (size_t i = point + 1; i < text.size(); ++i)
            *out++ = static_cast<wchar_t>(text[i]);
    }
    text_.append(wide, static_cast<size_t>(out - wide));
    text_ += separator_;
}
