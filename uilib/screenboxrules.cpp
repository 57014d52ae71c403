/*
 * Implements the value panel's rules as functions over plain integers and enums, without any
 * window. The windows call them to choose controls, check typed calls and row indices, style text
 * fields and count grid lines.
 */
#include "uilib/screenboxrules.h"

#include <stdexcept>
#include <string>

VScreenBoxDataTypeException::VScreenBoxDataTypeException(VRowControl expected)
    : VSimpleException(std::wstring(L"VScreenBox: ожидается тип данных ") + VScreenBoxRules::ControlClassName(expected),
                       L"Выбранное поле имеет другой тип данных")
{
}

VRowControl VScreenBoxRules::ControlOfKind(int kind)
{
    switch (kind) {
    case 0: return VRowControl::Text;
    case 1: return VRowControl::Choice;
    case 2: return VRowControl::Check;
    // Any other kind, such as 3 or -1, gives a label-only row.
    default: return VRowControl::None;
    }
}

const wchar_t* VScreenBoxRules::ControlClassName(VRowControl control)
{
    switch (control) {
    case VRowControl::Text: return L"wxTextCtrl";
    case VRowControl::Choice: return L"wxComboBox";
    case VRowControl::Check: return L"wxCheckBox";
    case VRowControl::None: break;
    }
    // None, and any value outside the enumerators, gives an empty string.
    return L"";
}

void VScreenBoxRules::RequireControl(VRowControl present, VRowControl needed)
{
    if (present != needed)
        throw VScreenBoxDataTypeException(needed);
}

void VScreenBoxRules::CheckIndex(std::size_t index, std::size_t count)
{
    if (index >= count)
        throw std::out_of_range("VScreenBox: row " + std::to_string(index) + " of " + std::to_string(count));
}

VTextFieldStyle VScreenBoxRules::TextFieldStyle(int id, bool rightAligned)
{
    // For example, identifier -1 gives a read-only field and identifier 100 an editable one.
    return VTextFieldStyle{id == kAnyId, rightAligned};
}

VTextAlignment VScreenBoxRules::AlignmentOfMode(int mode)
{
    if (mode > 0)
        return VTextAlignment::Right;
    return mode == 0 ? VTextAlignment::Centre : VTextAlignment::Left;
}

int VScreenBoxRules::ClampColumns(int columns)
{
    return columns < 1 ? 1 : columns;
}

std::size_t VScreenBoxRules::GridLineCount(std::size_t rows, int columns)
{
    const auto c = static_cast<std::size_t>(ClampColumns(columns));
    // Ceiling division. For example, 7 rows in 3 columns give (7 + 2) / 3 = 3 lines, 0 rows give 0
    // lines, and columns below 1 count as 1.
    return (rows + c - 1) / c;
}
