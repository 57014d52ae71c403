#pragma once

// The decisions of the value panel (VScreenBox, screenbox.h), kept apart from
// the windows so that tests check them without a display: which control a row
// kind makes, which control each typed operation needs and what it throws
// without it, the row index check, the style of a row's text field and the
// number of grid lines. No wx header here: the windows turn the answers into
// wx style bits.
//
// Errors: an index past the rows throws std::out_of_range; an operation on a
// row without the control it needs throws VScreenBoxDataTypeException.

#include <cstddef>

#include "baselib/exception.h"

// The control of a row, by the kind number its creator passes (0, 1, 2);
// any other kind makes a row with its label only.
enum class VRowControl { Text = 0, Choice = 1, Check = 2, None = 3 };

// The horizontal alignment of a text field.
enum class VTextAlignment { Left, Centre, Right };

// A row's text field as it is created.
struct VTextFieldStyle {
    bool readOnly;
    bool rightAligned;
};

// Thrown by a typed operation on a row without the control it needs:
// description "VScreenBox: ожидается тип данных " and the control's class
// name, details "Выбранное поле имеет другой тип данных", no location.
class VScreenBoxDataTypeException : public VSimpleException {
public:
    explicit VScreenBoxDataTypeException(VRowControl expected);
};

class VScreenBoxRules {
public:
    // The identifier that lets the toolkit choose one (wxID_ANY).
    static constexpr int kAnyId = -1;

    static VRowControl ControlOfKind(int kind);
    // "wxTextCtrl", "wxComboBox", "wxCheckBox"; empty for None.
    static const wchar_t* ControlClassName(VRowControl control);
    // Throws VScreenBoxDataTypeException naming the needed control when the
    // row's control is another.
    static void RequireControl(VRowControl present, VRowControl needed);
    // Throws std::out_of_range for an index at or past the count.
    static void CheckIndex(std::size_t index, std::size_t count);

    // A field made with a real identifier is editable, one made with the
    // "any" identifier is display-only.
    static VTextFieldStyle TextFieldStyle(int id, bool rightAligned);
    // Right for a mode above 0, centred for 0, left below 0.
    static VTextAlignment AlignmentOfMode(int mode);
    // The columns of a grid: at least one (a grid without columns would have
    // no place for its rows).
    static int ClampColumns(int columns);
    // Lines of a grid of the columns filled line by line with the rows.
    static std::size_t GridLineCount(std::size_t rows, int columns);
};
