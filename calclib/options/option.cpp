/*
 * Keeps one option's text value beside its default and an optional list of choices. Every change
 * goes through ValueChanged, which stores the value's hash and its float, double and int
 * conversions, so later queries only compare or return stored fields. Writing turns the option
 * into a comment line and a NAME=value line.
 */
#include "calclib/options/option.h"

#include <ostream>
#include <stdexcept>

#include <boost/lexical_cast.hpp>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/strlib.h"
#include "baselib/textformat.h"

VOption::VOption(uint32_t kind, std::wstring name, std::wstring value, std::wstring group, std::wstring description)
    : kind_(kind),
      name_(std::move(name)),
      value_(std::move(value)),
      default_(value_),
      group_(std::move(group)),
      description_(std::move(description)),
      nameHash_(HashName(name_))
{
    // Without this, valueHash_ stays 0 and the conversion flags stay false, so IsYes and GetInt
    // would not reflect the starting value.
    ValueChanged();
}

VOption::VOption(uint32_t kind, std::wstring name, std::wstring value, std::wstring group, std::wstring description,
                 const std::wstring& choices)
    : VOption(kind, std::move(name), std::move(value), std::move(group), std::move(description))
{
    // Each ';' ends one choice: "a;b" gives two, a trailing ';' adds an empty choice, and an empty
    // choices text gives a single empty choice.
    size_t start = 0;
    for (;;) {
        size_t end = choices.find(L';', start);
        choices_.push_back(choices.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
}

VOption& VOption::AddChoice(const std::wstring& choice)
{
    choices_.push_back(choice);
    return *this;
}

const std::wstring& VOption::GetChoice(size_t index) const
{
    return choices_.at(index);
}

size_t VOption::GetChoiceIndex() const
{
    for (size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i] == value_)
            return i;
    return choices_.size();
}

void VOption::SetValue(const std::wstring& text)
{
    if (choices_.empty()) {
        value_ = text;
    } else {
        // An unknown text restores the default, not the previous value.
        value_ = default_;
        for (const auto& c : choices_)
            if (c == text) {
                value_ = text;
                break;
            }
    }
    ValueChanged();
}

void VOption::SetChoice(size_t index)
{
    value_ = choices_.at(index);
    ValueChanged();
}

void VOption::ValueChanged()
{
    valueHash_ = HashName(value_);
    // Each conversion must take the whole text: "3" sets all three flags, while "1.5" sets float
    // and double but not int, so GetInt then throws.
    isFloat_ = boost::conversion::try_lexical_convert(value_, float_);
    isDouble_ = boost::conversion::try_lexical_convert(value_, double_);
    isInt_ = boost::conversion::try_lexical_convert(value_, int_);
}

void VOption::ThrowBadNumber() const
{
    throw MakeRuntimeError(
        WStringToUtf8(FormatText(L"Некорректное значение %1% параметра %2%", {value_, description_})), __FILE__,
        __LINE__);
}

float VOption::GetFloat() const
{
    if (!isFloat_)
        ThrowBadNumber();
    return float_;
}

double VOption::GetDouble() const
{
    if (!isDouble_)
        ThrowBadNumber();
    return double_;
}

int32_t VOption::GetInt() const
{
    if (!isInt_)
        ThrowBadNumber();
    return int_;
}

std::string VOption::FormatLines() const
{
    std::wstring comment = L"// " + group_ + L" : " + description_;
    if (!choices_.empty()) {
        comment += L" [";
        for (size_t i = 0; i < choices_.size(); ++i) {
            if (i)
                comment += L';';
            comment += choices_[i];
        }
        comment += L']';
    }
    // A line break inside a value would end the option line early and let
    // the rest be read as a line of its own (even as another option); the
    // file keeps such a value on its one line, with blanks for the breaks.
    std::wstring value = value_;
    for (auto& c : value)
        if (c == L'\r' || c == L'\n')
            c = L' ';
    return WStringToUtf8(comment) + '\n' + WStringToUtf8(name_ + L'=' + value) + '\n';
}

void VOption::Write(std::ostream& out) const
{
    out << ToTextMode(FormatLines());
}
