#pragma once

// The decisions of the options dialog (VOptionsDialog, optionsdialog.h),
// kept apart from the windows so that tests check them without a display:
// which editor an option gets, which typed texts are refused and why, and
// how an accepted working copy reaches the edited set. No wx header here.
//
// Errors: CommitOptionCopy throws what writing the set's file throws
// (std::runtime_error "Не удалось записать файл конфигурации …"); the set
// and its file are then as they were.

#include <functional>
#include <string>

class VOption;
class VOptionSet;

// The editor of an option in the grid, by its kind and choices; None: the
// option is not shown and the grid never changes it.
enum class VOptionEditor { Choice, Text, Folder, File, Colour, None };

VOptionEditor GetOptionEditor(const VOption& option);

// The caption of the warning that refuses a value.
inline constexpr const wchar_t* kOptionRefusalCaption = L"Ошибка настройки";

// Why `text`, as typed (blanks at its ends do not count), cannot become the
// option's value; empty when it can. Refused: an EKASUI car identifier
// ("VPS_EKASUI") with anything but Latin letters and digits (empty is
// accepted); in a free-text option whose default is a number, anything that
// is not a finite number as the option reads numbers ("inf", "nan", "1,5").
std::wstring CheckOptionText(const VOption& option, const std::wstring& text);

// Carries an accepted working copy into the edited set, whole or not at all:
// the copy is written to the set's file first (when the set has one), and
// only then assigned to the set and `publish` called (once), so that the
// threads that read the set's snapshot see what the file holds.
void CommitOptionCopy(VOptionSet& set, const VOptionSet& copy, const std::function<void()>& publish);
