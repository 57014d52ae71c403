#pragma once

// The three sources of the passport curves. Each fills a fresh curve set from
// its tables in the load's transaction and names the source in dataSource:
// the maker's own passport of curves and elements ("кривые ЗАЛВИР"), the zero
// lines of the infrastructure directorate ("кривые ДИ") and the EKASUI curve
// points ("кривые ЕКАСУИ"). A plan curve's marks carry the curvature 50000/R
// signed by the side, a level curve's the cant in mm.
//
// Errors: a failing statement is recorded in the a-priori data's message and
// error and counts as no rows; a curve whose marks are faulty or that runs
// into the one before is left out and logged.

#include <cstdint>

#include "baselib/vtime.h"

class VAprinfo;
class VAprinfoCurveSet;
class VIBDatabase;
class VIBTransaction;

// The passport curves valid at date, with their elements; the curve lists
// are then completed and checked, the warnings going to apr's message.
VAprinfoCurveSet& LoadPassportCurves(VAprinfo& apr, VAprinfoCurveSet& set, VIBDatabase& db,
                                     VIBTransaction& transaction, int64_t wayId, const VTime& date);
// Curves from the plan and level zero lines valid at date; a row starting
// within 10 m of the curve's last mark continues that curve.
VAprinfoCurveSet& LoadDiCurves(VAprinfo& apr, VAprinfoCurveSet& set, VIBDatabase& db, VIBTransaction& transaction,
                               int64_t wayId, const VTime& date);
// The zero lines of plan and level built from the EKASUI points of the way,
// and the curves cut from them.
VAprinfoCurveSet& LoadEkasuiCurves(VAprinfo& apr, VAprinfoCurveSet& set, VIBDatabase& db,
                                   VIBTransaction& transaction, int64_t wayId);
