#pragma once

// The limits of unbalanced acceleration (ANP, m/s²), of its rate of change
// (PSI, m/s³) and of side wear (mm) that the curve deviations are tested
// against.
//
// The tables of ANP norms by category and radius and of side-wear norms by
// speed and radius are not held yet. Until they are, every look-up in them
// finds no row and answers what a look-up without a matching row answers:
// 0.9 for the horizontal ANP limit, and no side-wear limit at all (the
// largest double, so that no wear reaches degree 4 by the norm).

#include "baselib/speeds.h"

// Category 6 on a curve above 400 m: the option LST_ANP_NORMA plus 0.2;
// otherwise the row of the category and radius, 0.9 where there is none.
// The options' not-initialised error before they are loaded.
double GetAnpHorizontalNorm(VTrainCategory category, double radius);
// 0.9 for category 8, 0.6 for any other.
double GetPsiNorm(VTrainCategory category);
// The side-wear limit of "ЦДИ-436/р" for the largest speed of the set on a
// curve of the radius; the largest double where no row applies.
double GetWearNorm436(const VSpeeds& speeds, double radius);
