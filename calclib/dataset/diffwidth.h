#pragma once

// The disagreement of the gauge channels: where the rail fastenings are
// weak, the channels that see the rails under different wheel loads (WIDTH,
// WIDTH_FRONT, WIDTH_BACK and the rail-profile PPR_WIDTH) read different
// gauges. DIFF_WIDTH is the spread of the channel means over 10 m,
// NSHAB_SDMI their population standard deviation, ZSHP_SDMI a centred
// combination of the rail-head and side sensors; DIFF_WIDTH_OVERSTEP the
// weakened fastenings found on DIFF_WIDTH in curves, with the check of the
// mean on straights. All are computed once when their code is first loaded.
//
// Errors: a bool and the container's status text. A channel that is not
// loaded, or not as long as the ride, counts as absent.

#include <cstdint>
#include <deque>
#include <string>

#include "calclib/oversteps/overstep.h"
#include "vztlib/parameters.h"

class VCalcOptions;
class VDataSet;

// The spread (largest minus smallest) of the usable channel means over
// [x - 5, x + 5]; the window's ends held at the ride's ends.
class VDiffWidth : public VParameter {
public:
    // A usable channel is loaded and has no corrupt point in the window;
    // PPR_WIDTH counts only when DIFF_WIDTH_USE_PPR is "Да". Fewer than two
    // usable channels give 0 with the corrupt flag. True; a loaded
    // parameter is kept as it is.
    bool Compute(const VParameter& width, const VParameter& back, const VParameter& front, const VParameter& ppr,
                 const VAbsCoordData& abs, const VCalcOptions& options);
};

// The population standard deviation of the same means; a window reaching
// past either end of the ride gives 0 with the corrupt flag.
class VNshabSDMI : public VParameter {
public:
    bool Compute(const VParameter& width, const VParameter& front, const VParameter& back, const VParameter& ppr,
                 const VAbsCoordData& abs, const VCalcOptions& options);
};

// ((RKV_LEFT - its ride mean) - BK_LEFT - its mean + (RKV_RIGHT - its mean)
// - BK_RIGHT - its mean) / 2 of the 10 m window means, less the mean of the
// result; corrupt where RICH_* or PIT_* has a corrupt point in the window.
class VZshpSDMI : public VParameter {
public:
    // False, the parameter unchanged but for its status, when one of the
    // eight inputs is not loaded (or not as long as the ride).
    bool Compute(VDataSet& ds);
};

// Weakened fastenings: runs of DIFF_WIDTH above the limit of
// MAX_DIFF_WIDTH in curves below the radius limit ("ЦДИ-436/р": 650 m and
// longer than 5 m), and the mean of DIFF_WIDTH on straights against 2 mm.
class VDiffWidthOverstepList {
public:
    // Computes the list on the first call; true.
    bool Load(VDataSet& ds, int32_t code);

    bool IsLoaded() const { return loaded_; }
    // The straights' mean was checked and found within 2 mm. A ride
    // without straight points gives no verdict: false, with a message.
    bool IsStraightsInNorm() const { return straightsInNorm_; }
    const std::deque<VOverstepPtr>& GetOversteps() const { return oversteps_; }
    const std::wstring& GetMessage() const { return message_; }

private:
    bool loaded_ = false;
    bool straightsInNorm_ = false;
    std::deque<VOverstepPtr> oversteps_;
    std::wstring message_;
};

// The straights' mean above which the measuring system needs a check, mm.
inline constexpr double kDiffWidthStraightsLimit = 2.0;
