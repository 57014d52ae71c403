#pragma once

// The start-point confirmation decided without a window: what the operator
// is shown when the ride binds its coordinate to the direction, and which
// corrected start point the dialog may hand back. The point is handed back
// only while both fields parse: a whole kilometre within 32 bits and a
// finite decimal metre written with "." — so a half-typed kilometre
// followed by a good metre never returns the kilometre typed before.
//
// Errors: none thrown.

#include <cstdint>
#include <string>

#include "baselib/waycoord.h"

// What the ride asks the operator to confirm.
struct VStartPointQuestion {
    // The operator mark the ride binds by.
    std::wstring markText;
    // The distance travelled, m.
    float passed = 0.0f;
    // The ride's bound absolute coordinate, m.
    double absCoord = 0.0;
    // The railway coordinate of that point, proposed as the start.
    VWayCoord proposed;
};

// The metres of the start point: an optional sign, then digits with at
// most one "." among or after them, nothing else ("12.5", "-3", "7.", ".5";
// not "nan", "inf", "1e3", "12,5", " 1", "." or ""), and finite as a float.
bool ParseStartMetres(const std::wstring& text, float& value);

// A distance or coordinate in whole metres, as the dialog shows it (fixed
// notation, no decimals: 1234.6 → "1235").
std::wstring FormatWholeMetres(double metres);

// The two fields of the start point as edited.
class VStartPointEdit {
public:
    explicit VStartPointEdit(const VWayCoord& start) : point_(start) {}

    // The texts the fields start with: the kilometre in decimal, the metres
    // in whole metres. Written without an edit, so the point stays exact.
    std::wstring GetKmText() const { return std::to_wstring(point_.km); }
    std::wstring GetMetreText() const { return FormatWholeMetres(point_.m); }

    // A field's text changed: the point takes the value when it parses; a
    // text that does not parse leaves the point and blocks the answer.
    void SetKmText(const std::wstring& text);
    void SetMetreText(const std::wstring& text);

    // Whether both fields parse (OK enabled).
    bool CanAccept() const { return kmValid_ && metreValid_; }
    const VWayCoord& GetStartPoint() const { return point_; }

private:
    VWayCoord point_;
    bool kmValid_ = true;
    bool metreValid_ = true;
};
