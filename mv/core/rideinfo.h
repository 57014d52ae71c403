#pragma once

// The ride information record the main window's value panels show, made
// from the frame the ride published last, and what the ride information
// panel ("Информация о поездке") writes from it and from the position
// texts: its rows' texts and where its boxes stand in each layout.
//
// Errors: none thrown.

#include <array>
#include <string>

#include "calclib/intake/currentvalues.h"
#include "mv/core/fixednumber.h"

class VMvParameter;
struct VPositionInfo;

// The values of the frame the ride is at: coordinate and speed, the speeds
// and norms of the place, and the measured values.
using VMvRideInfo = VMvCurrentValues;

// The record of the frame. A gap or a rail length the frame did not
// measure stays at -1: the panel keeps the text it showed before.
VMvRideInfo MakeRideInfo(const VMvParameter& frame);

// The rows of "Положение на пути": "напр-путь", "перегон", "дистанция".
std::array<std::wstring, 3> MakePositionTexts(const VPositionInfo& position);

// The rows of the three value boxes the ride information record fills.
struct VRideInfoTexts {
    // "км", "м", "скор".
    std::array<std::wstring, 3> coordinate;
    // "шк", "возвыш", "тип шпал".
    std::array<std::wstring, 3> norms;
    // "прк", "врем", "обкатка".
    std::array<std::wstring, 3> speeds;
};

VRideInfoTexts MakeRideInfoTexts(const VMvRideInfo& info);

// A cell of a grid and the cells it spans.
struct VGridCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

// Where the ride information panel's boxes stand: "Положение на пути" in
// the first row, three columns wide, whatever the layout; the others in
// that row too in the expanded layout (2), in two further rows otherwise.
struct VRideInfoCells {
    VGridCell position;
    VGridCell coordinate;
    VGridCell norms;
    VGridCell speeds;
    VGridCell printing;
    VGridCell decoding;
};

VRideInfoCells GetRideInfoCells(int mode);
