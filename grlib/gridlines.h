#pragma once

// Dashed grid lines at round values of x (vertical lines) and of y
// (horizontal lines), with their value labels. Where the lines go is worked
// out by two pure functions over the axes, which the elements paint and the
// tests read.
//
// The step is one centimetre of paper in value units (the axes' scale), or
// half of it when the visible span is 2 cm of paper or less. A step that is
// not a positive number, or visible values that are not finite, give no grid
// at all.

#include <memory>
#include <string>
#include <vector>

#include "grlib/axes.h"
#include "grlib/element.h"

// One line of a grid: its pixel position across the area and its label.
struct VGridLine {
    double pixel = 0;
    double value = 0;
    std::wstring label;
};

// The vertical grid: lines at whole multiples of the step counted from the
// value 0, kept only strictly inside the area (0 < p < W); the zero line only
// when 0 lies strictly inside. The lines right of 0 and left of it are
// stroked apart, in the order the walk outward from 0 meets them. Labels
// have one decimal when the visible span exceeds 10, two otherwise; the zero
// label none.
struct VGridLinesX {
    double step = 0;
    bool zero = false;
    double zeroPixel = 0;
    std::wstring zeroLabel;
    std::vector<VGridLine> right;
    std::vector<VGridLine> left;
};
// The multiples are found by k × step from the first one inside the visible
// range, so a range far from 0 costs no more than one near it.
VGridLinesX WalkGridLinesX(const VAxes& axes);

// The horizontal grid: lines from the minimum to the maximum each rounded to
// the step, ascending, kept inside the area ends included (0 <= p <= H), but
// never within half a step of 0, where only the zero line stands (strictly
// inside, as for x).
struct VGridLinesY {
    double step = 0;
    bool zero = false;
    double zeroPixel = 0;
    std::wstring zeroLabel;
    std::vector<VGridLine> lines;
};
VGridLinesY WalkGridLinesY(const VAxes& axes);

// Vertical lines over the whole area height, the zero line darker (alpha
// 0x64) than the others (0x32); labels below the area, rotated to read
// downward. The area is clipped on its left and right edges only.
class VGridLinesXElement : public VElement {
public:
    VGridLinesXElement(std::shared_ptr<VAxes> axes, bool labels);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VAxes> axes_;
    bool labels_;
};

// Horizontal lines across the area, all of alpha 0x40; labels horizontal,
// ending 1 mm left of the area when the label side is -1 and starting 1 mm
// right of it for any other side, centred on their line.
class VGridLinesYElement : public VElement {
public:
    VGridLinesYElement(std::shared_ptr<VAxes> axes, bool labels, int labelSide);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VAxes> axes_;
    bool labels_;
    int labelSide_;
};
