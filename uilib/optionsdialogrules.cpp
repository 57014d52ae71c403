/*
 * Chooses each option's editor from its kind and choices, refuses typed texts either by the
 * option's name or by whether its default reads as a number, and commits a working copy to the set
 * only after the copy has been written to the set's file.
 */
#include "uilib/optionsdialogrules.h"

#include <cmath>
#include <exception>

#include "baselib/strlib.h"
#include "baselib/textformat.h"
#include "calclib/options/optionset.h"

namespace {

// The text as the option reads numbers (VOption::GetDouble), finite.
bool IsFiniteNumberOf(const VOption& option, const std::wstring& text)
{
    // The number test runs on a copy of the option, so the real option's value is never changed; a
    // GetDouble that throws counts as not a number.
    VOption probe = option;
    probe.SetValue(text);
    try {
        return std::isfinite(probe.GetDouble());
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

VOptionEditor GetOptionEditor(const VOption& option)
{
    switch (option.GetKind()) {
    case VOption::Text:
        // A text option with any choices gets a choice list, so CheckOptionText's number rule
        // never applies to it.
        return option.GetChoiceCount() > 0 ? VOptionEditor::Choice : VOptionEditor::Text;
    case VOption::FolderPath:
        return VOptionEditor::Folder;
    case VOption::FilePath:
        return VOptionEditor::File;
    case VOption::Colour:
        return VOptionEditor::Colour;
    default:
        return VOptionEditor::None;
    }
}

std::wstring CheckOptionText(const VOption& option, const std::wstring& text)
{
    const std::wstring value = TrimWString(text);
    // The car identifier is matched by name before the number rule, so only its letters-and-digits
    // rule applies to it.
    if (option.GetName() == L"VPS_EKASUI") {
        if (!IsLatinAlnum(value))
            return L"Идентификатор вагона ЕКАСУИ должен содержать только латинские символы и цифры!";
        return std::wstring();
    }
    // A threshold typed as "abc" would be saved and stop the next ride at its
    // start, where the option is read as a number.
    if (GetOptionEditor(option) == VOptionEditor::Text && IsFiniteNumberOf(option, option.GetDefault()) &&
        !IsFiniteNumberOf(option, value))
        return FormatText(L"Некорректное значение %1% параметра %2%", {value, option.GetDescription()});
    return std::wstring();
}

void CommitOptionCopy(VOptionSet& set, const VOptionSet& copy, const std::function<void()>& publish)
{
    // A set without a path is only assigned; if SaveAs throws, both the assignment and publish are
    // skipped.
    if (!set.GetPath().empty())
        copy.SaveAs(set.GetPath());
    set = copy;
    if (publish)
        publish();
}
