#pragma once

// The measured-parameter panel ("Измеренные параметры") as a table: its
// value boxes with their cells in the panel's grid, their rows, the member
// of the ride information record each row shows and how it is written.
// The window builds its boxes from the table and writes what FormatParamRow
// gives.
//
// Errors: none thrown.

#include <optional>
#include <string>
#include <vector>

#include "mv/core/rideinfo.h"

// When a row takes a new value: always; only a value of 0 or more (a gap
// not measured is -1); only a value above 0 (a rail length not measured).
// Otherwise the row keeps what it showed.
enum class VParamShown { Always, NotNegative, Positive };

struct VParamRow {
    const wchar_t* label;
    // The member shown; nullptr for a row that gets no value.
    double (*value)(const VMvRideInfo&) = nullptr;
    // Decimals of the fixed notation; kWholeNumber for a plain integer.
    int decimals = 1;
    VParamShown shown = VParamShown::Always;

    static constexpr int kWholeNumber = -1;
};

struct VParamBox {
    // Empty for the untitled box of the rail profile.
    const wchar_t* title;
    // In the inner grid of the frame "Полный профиль рельса", else in the
    // panel's grid.
    bool inProfile;
    VGridCell cell;
    int fieldWidth;
    // The box's columns: the rows fill them line by line.
    int columns;
    std::vector<VParamRow> rows;
};

// The frame of the rail profile boxes and its cell in the panel's grid.
inline constexpr const wchar_t* kProfileFrameTitle = L"Полный профиль рельса";
inline constexpr VGridCell kProfileFrameCell{1, 3, 2, 4};

// The twenty-four boxes, the panel's first, then the profile frame's.
const std::vector<VParamBox>& GetParamBoxes();

// The row's text for the record; nothing when the row keeps its text.
std::optional<std::wstring> FormatParamRow(const VParamRow& row, const VMvRideInfo& info);
