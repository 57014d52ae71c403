#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "calclib/options/hashname.h"

// One user-editable setting: a named text value with its default, the page
// (group) it belongs to, its label, and the values it may take.
class VOption {
public:
    // How the options dialog edits the value.
    enum Kind : uint32_t { Text = 1, FolderPath = 2, FilePath = 3, Colour = 4 };

    // The value and the default both become the given value.
    VOption(uint32_t kind, std::wstring name, std::wstring value, std::wstring group, std::wstring description);
    // As above; the choices text is split at every ";" into the choice list.
    VOption(uint32_t kind, std::wstring name, std::wstring value, std::wstring group, std::wstring description,
            const std::wstring& choices);

    // Appends one choice.
    VOption& AddChoice(const std::wstring& choice);

    uint32_t GetKind() const { return kind_; }
    const std::wstring& GetName() const { return name_; }
    const std::wstring& GetValue() const { return value_; }
    const std::wstring& GetDefault() const { return default_; }
    const std::wstring& GetGroup() const { return group_; }
    const std::wstring& GetDescription() const { return description_; }
    uint64_t GetNameHash() const { return nameHash_; }

    size_t GetChoiceCount() const { return choices_.size(); }
    // std::out_of_range at or past the count.
    const std::wstring& GetChoice(size_t index) const;
    // Position of the first choice equal to the value; the count when none is.
    size_t GetChoiceIndex() const;

    // With choices: the text when it equals one of them exactly, else the
    // default. Without choices: the text as it is.
    void SetValue(const std::wstring& text);
    // The choice at the index (std::out_of_range past the end).
    void SetChoice(size_t index);

    bool IsValue(std::wstring_view text) const { return HashName(text) == valueHash_; }
    bool IsValueHash(uint64_t hash) const { return hash == valueHash_; }
    uint64_t GetValueHash() const { return valueHash_; }
    bool IsYes() const { return valueHash_ == kOptionYesHash; }
    bool IsNo() const { return valueHash_ == kOptionNoHash; }

    // The whole value as a number (no blanks, "." as the decimal point);
    // std::runtime_error "Некорректное значение %1% параметра %2%" otherwise.
    // The conversion is made once, when the value changes, so these neither
    // parse nor allocate on success.
    float GetFloat() const;
    double GetDouble() const;
    int32_t GetInt() const;

    // The two lines of the option text: "// group : description [a;b]" and
    // "NAME=value", UTF-8, each ending with CR LF.
    void Write(std::ostream& out) const;
    // The same two lines, each ending with "\n".
    std::string FormatLines() const;

private:
    void ValueChanged();
    [[noreturn]] void ThrowBadNumber() const;

    uint32_t kind_;
    std::wstring name_;
    std::wstring value_;
    std::wstring default_;
    std::wstring group_;
    std::wstring description_;
    std::vector<std::wstring> choices_;
    uint64_t nameHash_;
    uint64_t valueHash_ = 0;

    // The value converted when it was set.
    bool isFloat_ = false;
    bool isDouble_ = false;
    bool isInt_ = false;
    float float_ = 0;
    double double_ = 0;
    int32_t int_ = 0;
};
