/*
 * Turns one chain frame record (VMvParameter) into the point (VPoint) or bare value (VPointValue)
 * of one measured parameter. The constructor resolves the ride's detect options once into a
 * shared, read-only Settings: the channel switches looked up by hash, the source options, the
 * frame-time source, plus fields copied from the ride context. Constant tables (kSided, kChannels,
 * kPlan, kPairs) map each channel kind to its frame-slot accessors and switches. Helpers read them
 * into a Raw value with a corrupt flag, and Wrap adds the frame's coordinate, marks, GPS position
 * and time. Extractors that need the track situation go through Situation(), which throws when the
 * context has none.
 */
#include "calclib/situation/pointextractors.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>

#include "baselib/mathlib.h"
#include "baselib/exception.h"
#include "baselib/textformat.h"
#include "baselib/vtime.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/situation/frametime.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/tracksituation.h"

// The types of the resolved settings, named for the class that holds them.
namespace pointextraction {

// ------------------------------------------------------------------ options

// The channel switches the extractors read, in one list: the enumerator and
// the option's name.
#define MV_EXTRACTOR_SWITCHES(X) \
    X(USE_PIT_LEFT)              \
    X(USE_PIT_RIGHT)             \
    X(USE_RICH_LEFT)             \
    X(USE_RICH_RIGHT)            \
    X(USE_LEVEL)                 \
    X(USE_CURV)                  \
    X(USE_CANTING_LEFT_PPR)      \
    X(USE_CANTING_RIGHT_PPR)     \
    X(USE_NPK_LEFT_PPR)          \
    X(USE_NPK_RIGHT_PPR)         \
    X(USE_WIDTH)                 \
    X(USE_WIDTH_FRONT)           \
    X(USE_WIDTH_BACK)            \
    X(USE_WIDTH_PPR)             \
    X(USE_WEAR_LEFT_PPR)         \
    X(USE_WEAR_RIGHT_PPR)        \
    X(USE_WEAR_INT_LEFT_PPR)     \
    X(USE_WEAR_INT_RIGHT_PPR)    \
    X(USE_WEAR_LEFT)             \
    X(USE_WEAR_RIGHT)            \
    X(USE_ZAZOR_LEFT)            \
    X(USE_ZAZOR_RIGHT)           \
    X(USE_ZAZOR_LEFT_PPR)        \
    X(USE_ZAZOR_RIGHT_PPR)       \
    X(USE_ZAZOR_LEFT_RA)         \
    X(USE_ZAZOR_RIGHT_RA)        \
    X(USE_TEMP_LEFT)             \
    X(USE_TEMP_RIGHT)            \
    X(USE_PPR_TEMP_LEFT)         \
    X(USE_PPR_TEMP_RIGHT)        \
    X(USE_RA_TEMP_LEFT)          \
    X(USE_RA_TEMP_RIGHT)         \
    X(USE_P50_CORRECTION)

// One enumerator per entry of MV_EXTRACTOR_SWITCHES, in the list's order, so a Switch value
// indexes both Settings::on and kSwitchHashes.
enum Switch : int {
#define MV_ENUM(name) name,
    MV_EXTRACTOR_SWITCHES(MV_ENUM)
#undef MV_ENUM
    kSwitchCount,
    // Shares its value with kSwitchCount, which is why Settings::on has kSwitchCount + 1 elements;
    // Resolve sets that last element to true, so a channel tagged kAlwaysOn always counts as
    // switched on.
    kAlwaysOn = kSwitchCount,  // a channel without a switch
};

// Built from the same list in the same order, so kSwitchHashes[s] is the hash of switch s's name;
// the stringized enumerator becomes a wide literal through the L"" prefix.
constexpr uint64_t kSwitchHashes[] = {
#define MV_HASH(name) HashName(L"" #name),
    MV_EXTRACTOR_SWITCHES(MV_HASH)
#undef MV_HASH
};

// The first enumerators line up with the text tables in Resolve, because Choose casts a table
// index to the enum; the last one is the fallback for an unmatched value.
enum class WidthSource { Standard, Ppr, Front, Back, Auto, Other };
enum class WearSource { Ppr, PprWorkingFace, Other };
enum class RailSource { Standard, Ppr, Orbelisk, Other };

}  // namespace pointextraction

using namespace pointextraction;

// What the extractors need of the ride's decoding modes, resolved once, and
// the situation they consult (null: none).
struct VPointExtractors::Settings {
    // Indexed by Switch, with the extra last element for kAlwaysOn.
    bool on[kSwitchCount + 1] = {};
    bool diffWidthUsePpr = false;
    bool useCourse = false;
    std::wstring widthSourceText;
    // Not owned: copied from the ride context, and may be null.
    const VTrackSituation* situation = nullptr;
    WidthSource width = WidthSource::Other;
    WearSource wear = WearSource::Other;
    RailSource zazor = RailSource::Other;
    RailSource temperature = RailSource::Other;
    // Overwritten by Resolve; the initial value holds only until then.
    VFrameTimeSource time = VFrameTimeSource::RideStart;
    // The ride's flags of what it logs once.
    std::shared_ptr<VRideOnceLog> onceLog;

    // Unchecked index: callers pass only Switch values, 0 through kAlwaysOn.
    bool On(Switch s) const { return on[s]; }
};

namespace {

using Settings = VPointExtractors::Settings;

// The first text equal to the option's value gives the enumerator of the same index; e.g. a
// WIDTH_SOURCE of "ППР" matches kWidth[1] and yields WidthSource::Ppr; no match yields other.
template <class E, size_t N>
E Choose(const VOption& option, const wchar_t* const (&texts)[N], E other)
{
    for (size_t i = 0; i < N; ++i)
        if (option.IsValue(texts[i]))
            return static_cast<E>(i);
    return other;
}

void Resolve(const VDetectOptions& options, Settings& s)
{
    // A switch counts as on only when its option reads yes.
    for (int i = 0; i < kSwitchCount; ++i)
        s.on[i] = options.GetOptionByHash(kSwitchHashes[i]).IsYes();
    // Set after the loop, which stops at kSwitchCount, so the always-on slot is never read from
    // the options.
    s.on[kAlwaysOn] = true;
    static const wchar_t* const kWidth[] = {L"стандарт", L"ППР", L"спереди", L"сзади", L"авто"};
    static const wchar_t* const kWear[] = {L"ППР", L"ППР по рабочей грани"};
    static const wchar_t* const kRail[] = {L"стандарт", L"ППР", L"Орбелиск"};
    s.width = Choose(options.GetOptionByHash(HashName(L"WIDTH_SOURCE")), kWidth, WidthSource::Other);
    s.wear = Choose(options.GetOptionByHash(HashName(L"WEAR_SOURCE")), kWear, WearSource::Other);
    s.zazor = Choose(options.GetOptionByHash(HashName(L"ZAZOR_SOURCE")), kRail, RailSource::Other);
    s.temperature = Choose(options.GetOptionByHash(HashName(L"TEMPERATURE_SOURCE")), kRail, RailSource::Other);
    s.time = GetFrameTimeSource(options);
    // The raw option text is kept for GetWidthSourceText, including values that Choose mapped to
    // Other.
    s.widthSourceText = options.GetOptionByHash(HashName(L"WIDTH_SOURCE")).GetValue();
}

// The situation of the context; its not-initialised error when there is
// none.
const VTrackSituation& Situation(const Settings& s)
{
    // Throws rather than returning a default; FrameTimeAt and Wear test s.situation themselves, so
    // they work without a situation.
    if (s.situation == nullptr)
        throw MakeRuntimeError("Object class VSituation is not initialaized.", __FILE__, __LINE__);
    return *s.situation;
}

// --------------------------------------------------------------- frame slots

using Slot = const VFloatSlot& (*)(const VMvParameter&);

// Each instantiation is a plain function, so it converts to Slot and can sit in the constexpr
// tables next to the lambdas.
template <size_t I>
const VFloatSlot& Tail(const VMvParameter& f)
{
    return f.computed[I];
}

// The tail slots by meaning (counted from 0).
constexpr size_t kHorAccExtra = VMvParameter::kHorAccExtra, kVertAccExtra = VMvParameter::kVertAccExtra,
                 kHorAcc = VMvParameter::kHorAcc, kVertAcc = VMvParameter::kVertAcc;
// The tail slots are grouped by set: the "Mid" slots feed the overstep and mean readings, the
// "Anp" and "AnpMax" slots feed the Anp variants.
constexpr size_t kSet1Curv = VMvParameter::kMidCurv, kSet1RichLeft = VMvParameter::kMidRichLeft,
                 kSet1RichRight = VMvParameter::kMidRichRight, kSet1Level = VMvParameter::kMidLevel;
constexpr size_t kMeanWidth = VMvParameter::kMidWidth, kMeanWidthFront = VMvParameter::kMidWidthFront,
                 kMeanWidthBack = VMvParameter::kMidWidthBack, kMeanWidthPpr = VMvParameter::kMidPprWidth;
constexpr size_t kProfile = VMvParameter::kProfile, kProfileMean = VMvParameter::kMidProfile;
constexpr size_t kSet2Curv = VMvParameter::kAnpCurv, kSet2Level = VMvParameter::kAnpLevel,
                 kSet2RichLeft = VMvParameter::kAnpRichLeft, kSet2RichRight = VMvParameter::kAnpRichRight;
constexpr size_t kSet3Curv = VMvParameter::kAnpMaxCurv, kSet3Level = VMvParameter::kAnpMaxLevel,
                 kSet3RichLeft = VMvParameter::kAnpMaxRichLeft, kSet3RichRight = VMvParameter::kAnpMaxRichRight;

// A captureless lambda converts to the Slot function pointer, which lets the tables be constexpr.
#define MV_SLOT(expr) [](const VMvParameter& f) -> const VFloatSlot& { return f.expr; }

// A value with its corrupt flag, before the frame's fields are added.
struct Raw {
    // A default Raw is corrupt; it stands for "unavailable" until a value is assigned.
    double value = 0;
    bool corrupt = true;
};

// The common fallback: value 0, corrupt.
constexpr Raw kUnavailable{0, true};

Raw FromSlot(const VFloatSlot& slot, bool on)
{
    // A switched-off channel gives kUnavailable whatever the slot holds; a switched-on one passes
    // the slot's value and flag through unchanged.
    return on ? Raw{slot.value, slot.corrupt} : kUnavailable;
}

// A channel of one rail each. Side 0 (or any other) is not available; for
// some channels that is not an error.
struct SidedChannel {
    Slot left;
    Slot right;
    Switch leftOn;
    Switch rightOn;
    // What side 0 (or any side other than ±1) yields: a corrupt zero for pit and rich, a sound
    // zero for canting and Npk.
    bool otherSideCorrupt;
};

// The order must match the rows of kSided, which Sided indexes by kind.
enum SidedKind { Pit, Rich, RichOverstep, Canting, Npk };

constexpr SidedChannel kSided[] = {
    {MV_SLOT(pitLeft), MV_SLOT(pitRight), USE_PIT_LEFT, USE_PIT_RIGHT, true},
    {MV_SLOT(richLeft), MV_SLOT(richRight), USE_RICH_LEFT, USE_RICH_RIGHT, true},
    {Tail<kSet1RichLeft>, Tail<kSet1RichRight>, USE_RICH_LEFT, USE_RICH_RIGHT, true},
    {MV_SLOT(ppr.podLeft), MV_SLOT(ppr.podRight), USE_CANTING_LEFT_PPR, USE_CANTING_RIGHT_PPR, false},
    {MV_SLOT(ppr.nakLeft), MV_SLOT(ppr.nakRight), USE_NPK_LEFT_PPR, USE_NPK_RIGHT_PPR, false},
};

// Sided, Single and Plan are always inlined into the extractors: the kind
// is a constant there, so the table's slot accessor becomes a direct read
// of the frame instead of a call through a pointer (the detectors take some
// twenty points a frame).
[[gnu::always_inline]] inline Raw Sided(const Settings& s, SidedKind kind, int side, const VMvParameter& f)
{
    const SidedChannel& c = kSided[kind];
    if (side == -1)
        return FromSlot(c.left(f), s.On(c.leftOn));
    if (side == 1)
        return FromSlot(c.right(f), s.On(c.rightOn));
    // E.g. MakeCantingPoint asked for side 0 gives value 0, not corrupt; MakePitPoint with side 0
    // gives value 0, corrupt.
    return Raw{0, c.otherSideCorrupt};
}

// A channel without sides.
struct Channel {
    Slot slot;
    Switch on;
    // When set, the slot's value is reported as sound, and both the switch and the slot's own
    // corrupt flag are ignored.
    bool neverCorrupt;
};

// The order must match the rows of kChannels.
enum ChannelKind {
    Level,
    LevelOverstep,
    LevelAnp,
    LevelAnpMax,
    Curvature,
    Course,
    Width,
    WidthFront,
    WidthBack,
    WidthPpr,
    Acceleration,
    HorizontalAccelerationExtra,
    VerticalAcceleration,
    VerticalAccelerationExtra,
};

// The course and the four accelerations have no switch of their own and use kAlwaysOn; the
// accelerations also ignore the slot's corrupt flag.
constexpr Channel kChannels[] = {
    {MV_SLOT(level), USE_LEVEL, false},
    {Tail<kSet1Level>, USE_LEVEL, false},
    {Tail<kSet2Level>, USE_LEVEL, false},
    {Tail<kSet3Level>, USE_LEVEL, false},
    {MV_SLOT(curv), USE_CURV, false},
    {MV_SLOT(kurs), kAlwaysOn, false},
    {MV_SLOT(width), USE_WIDTH, false},
    {MV_SLOT(widthFront), USE_WIDTH_FRONT, false},
    {MV_SLOT(widthBack), USE_WIDTH_BACK, false},
    {MV_SLOT(ppr.width), USE_WIDTH_PPR, false},
    {Tail<kHorAcc>, kAlwaysOn, true},
    {Tail<kHorAccExtra>, kAlwaysOn, true},
    {Tail<kVertAcc>, kAlwaysOn, true},
    {Tail<kVertAccExtra>, kAlwaysOn, true},
};

[[gnu::always_inline]] inline Raw Single(const Settings& s, ChannelKind kind, const VMvParameter& f)
{
    const Channel& c = kChannels[kind];
    const VFloatSlot& slot = c.slot(f);
    // The accelerations never consult the switch or the slot's flag.
    if (c.neverCorrupt)
        return Raw{slot.value, false};
    return FromSlot(slot, s.On(c.on));
}

// The plan rule: the curvature when its channel is on and sound, else the
// mean of the two alignments when both channels are on.
struct PlanChannel {
    Slot curv;
    Slot left;
    Slot right;
    bool symmetric;  // the 20 m chord, else the 4.1 m + 17.4 m chord
};

// The order must match kPlan. CurvatureFromRich and CurvatureAsRich read the same slots and differ
// only in the chord of the answer.
enum PlanKind { CurvatureFromRich, CurveRich, CurveRichAnp, CurveRichAnpMax, CurvatureAsRich };

constexpr PlanChannel kPlan[] = {
    {MV_SLOT(curv), MV_SLOT(richLeft), MV_SLOT(richRight), true},
    {Tail<kSet1Curv>, Tail<kSet1RichLeft>, Tail<kSet1RichRight>, true},
    {Tail<kSet2Curv>, Tail<kSet2RichLeft>, Tail<kSet2RichRight>, true},
    {Tail<kSet3Curv>, Tail<kSet3RichLeft>, Tail<kSet3RichRight>, true},
    {MV_SLOT(curv), MV_SLOT(richLeft), MV_SLOT(richRight), false},
};

// The curvature is tried first. A symmetric row returns it unchanged, and CurvatureAsRich converts
// it to the asymmetric chord. Every row uses the USE_CURV and USE_RICH_* switches, even for the
// tail slots.
[[gnu::always_inline]] inline Raw Plan(const Settings& s, PlanKind kind, const VMvParameter& f)
{
    const PlanChannel& c = kPlan[kind];
    const VFloatSlot& curv = c.curv(f);
    if (s.On(USE_CURV) && !curv.corrupt)
        return Raw{c.symmetric ? double(curv.value) : SymmetricToAsymmetricVersine(curv.value), false};
    // Reached also when USE_CURV is on but the curvature is corrupt. Rich is used only with both
    // switches on, and the result is corrupt if either side is.
    if (s.On(USE_RICH_LEFT) && s.On(USE_RICH_RIGHT)) {
        const VFloatSlot& l = c.left(f);
        const VFloatSlot& r = c.right(f);
        // Averaged in float; e.g. left 10 and right 14 give 12, which a symmetric row then
        // converts to the 20 m chord.
        const float mean = (l.value + r.value) * 0.5f;
        return Raw{c.symmetric ? AsymmetricToSymmetricVersine(mean) : double(mean), l.corrupt || r.corrupt};
    }
    return kUnavailable;
}

// The rail pairs of the source options.
struct RailPair {
    Slot left;
    Slot right;
    Switch leftOn;
    Switch rightOn;
};

// ZazorStandard..ZazorOrbelisk and TempStandard..TempOrbelisk follow RailSource's order Standard,
// Ppr, Orbelisk, which RailSourcePair relies on; the three wear kinds are picked by name in Wear.
enum PairKind { WearPpr, WearPprWorkingFace, WearStandard, ZazorStandard, ZazorPpr, ZazorOrbelisk, TempStandard, TempPpr, TempOrbelisk };

constexpr RailPair kPairs[] = {
    {MV_SLOT(ppr.iznLeft), MV_SLOT(ppr.iznRight), USE_WEAR_LEFT_PPR, USE_WEAR_RIGHT_PPR},
    {MV_SLOT(ppr.iznIntLeft), MV_SLOT(ppr.iznIntRight), USE_WEAR_INT_LEFT_PPR, USE_WEAR_INT_RIGHT_PPR},
    {MV_SLOT(wearLeft), MV_SLOT(wearRight), USE_WEAR_LEFT, USE_WEAR_RIGHT},
    {MV_SLOT(zazorLeft), MV_SLOT(zazorRight), USE_ZAZOR_LEFT, USE_ZAZOR_RIGHT},
    {MV_SLOT(ppr.zazorLeft), MV_SLOT(ppr.zazorRight), USE_ZAZOR_LEFT_PPR, USE_ZAZOR_RIGHT_PPR},
    {MV_SLOT(spare3), MV_SLOT(spare4), USE_ZAZOR_LEFT_RA, USE_ZAZOR_RIGHT_RA},
    {MV_SLOT(tempLeft), MV_SLOT(tempRight), USE_TEMP_LEFT, USE_TEMP_RIGHT},
    {MV_SLOT(ppr.tempLeft), MV_SLOT(ppr.tempRight), USE_PPR_TEMP_LEFT, USE_PPR_TEMP_RIGHT},
    {MV_SLOT(spare1), MV_SLOT(spare2), USE_RA_TEMP_LEFT, USE_RA_TEMP_RIGHT},
};

#undef MV_SLOT

// A rail of a pair, or the fallback for side 0, a switched-off channel or a
// source that names no pair.
Raw RailValue(const Settings& s, const RailPair* pair, int side, const VMvParameter& f, Raw fallback)
{
    // Side 0, any side other than ±1, a null pair and a switched-off rail all return the caller's
    // fallback instead of reading the frame.
    if (pair == nullptr || (side != -1 && side != 1))
        return fallback;
    if (!s.On(side == -1 ? pair->leftOn : pair->rightOn))
        return fallback;
    const VFloatSlot& slot = (side == -1 ? pair->left : pair->right)(f);
    return Raw{slot.value, slot.corrupt};
}

const RailPair* RailSourcePair(RailSource source, PairKind first)
{
    // Adds the source's index to the group's first row; e.g. a zazor source of Ppr (1) from
    // ZazorStandard (3) gives kPairs[4], ZazorPpr; Other gives null, so RailValue returns its
    // fallback.
    return source == RailSource::Other ? nullptr : &kPairs[first + static_cast<int>(source)];
}

// ----------------------------------------------------------- frame fields

[[gnu::noinline]] uint32_t FrameTimeAt(const Settings& s, const VMvParameter& f, uint32_t now)
{
    // The situation is asked only if SelectFrameTimeFrom calls this lambda, and a missing
    // situation becomes nullopt rather than the throw of Situation().
    auto startGpsTime = [&s]() -> std::optional<double> {
        if (s.situation == nullptr)
            return std::nullopt;
        return s.situation->GetStartGpsTime();
    };
    return SelectFrameTimeFrom(f, s.time, startGpsTime, now, [&](double seconds) {
        // With no once-log, every unusable GPS time is logged.
        std::atomic<bool>* reported = s.onceLog ? &s.onceLog->unusableGpsFrameTime : nullptr;
        // The relaxed load skips the exchange once the flag is set; exchange(true) returns false
        // only for the first caller, so each ride's log logs this message once, even across
        // threads.
        if (reported == nullptr || (!reported->load(std::memory_order_relaxed) && !reported->exchange(true)))
            LogUnusableGpsFrameTime(f, seconds);
    });
}

// Every point a detector takes carries its frame's time, some twenty a
// frame: the usual answer, the measuring computer's stamp under "авто"
// (the first choice of SelectFrameTimeFrom), is given here without a call;
// any other goes the whole way with the same clock reading.
inline uint32_t FrameTime(const Settings& s, const VMvParameter& f)
{
    // Read once and handed to FrameTimeAt, so the fast path and the full path see the same clock.
    const auto now = static_cast<uint32_t>(std::time(nullptr));
    // E.g. rideTime 1000, zalvirTime 1500 and now 2000 return 1500 directly; a stamp before the
    // ride start or in the future goes the whole way through FrameTimeAt.
    if (s.time == VFrameTimeSource::Auto && f.rideTime <= f.zalvirTime && f.zalvirTime <= now)
        return f.zalvirTime;
    return FrameTimeAt(s, f, now);
}

VPoint Wrap(const Settings& s, const VMvParameter& f, Raw raw)
{
    // The frame time is computed here for every point, after the value; the rest of the fields
    // come straight from the frame.
    return VPoint(f.correctedAbsCoord, raw.value, raw.corrupt, f.sideway, static_cast<int32_t>(f.dpp),
                  f.pprKadrCode.value, f.pprFileCode.value, f.gpsLatitude.value, f.gpsLongitude.value,
                  f.gpsAltitude.value, static_cast<double>(FrameTime(s, f)));
}

// ------------------------------------------------------------ composites

Raw RichBoth(const Settings& s, const VMvParameter& f)
{
    // Averages the switched-on sides that are sound; e.g. a sound left rail of 6 with a corrupt
    // right rail gives 6, not corrupt; neither gives kUnavailable.
    double sum = 0;
    int count = 0;
    if (s.On(USE_RICH_LEFT) && !f.richLeft.corrupt) {
        sum += f.richLeft.value;
        ++count;
    }
    if (s.On(USE_RICH_RIGHT) && !f.richRight.corrupt) {
        sum += f.richRight.value;
        ++count;
    }
    return count == 0 ? kUnavailable : Raw{sum / count, false};
}

Raw RichRaw(const Settings& s, int side, const VMvParameter& f)
{
    // Side 0 averages both rails; any other side goes to Sided, where sides other than ±1 give a
    // corrupt zero.
    return side == 0 ? RichBoth(s, f) : Sided(s, Rich, side, f);
}

double LevelWeight(int side, const VMvParameter& f)
{
    // Weight 1 is the left rail's, weight 2 the right rail's, weight 0 serves any other side.
    return f.levelWeights[side == -1 ? 1 : side == 1 ? 2 : 0].value;
}

Raw MinWidth(const Settings& s, const VMvParameter& f)
{
    // The smallest sound width among the four channels; switched-off channels come back corrupt
    // and are skipped. E.g. a corrupt standard width, front 1522, back 1519 and PPR switched off
    // give 1519.
    bool found = false;
    double least = 0;
    for (ChannelKind kind : {Width, WidthFront, WidthBack, WidthPpr}) {
        const Raw r = Single(s, kind, f);
        if (r.corrupt)
            continue;
        if (!found || r.value < least)
            least = r.value;
        found = true;
    }
    return found ? Raw{least, false} : kUnavailable;
}

Raw WidthBySource(const Settings& s, const VMvParameter& f)
{
    switch (s.width) {
    case WidthSource::Standard:
        return Single(s, Width, f);
    case WidthSource::Ppr:
        return Single(s, WidthPpr, f);
    case WidthSource::Front:
        return Single(s, WidthFront, f);
    case WidthSource::Back:
        return Single(s, WidthBack, f);
    // A positive speed reads the back width; zero or negative reads the front, matching the x > 0
    // test in GetWidthSourceText.
    case WidthSource::Auto:
        // Each branch names its channel, so that its slot is read directly.
        return f.speed > 0 ? Single(s, WidthBack, f) : Single(s, WidthFront, f);
    // Any unmatched WIDTH_SOURCE falls back to the least sound width.
    default:
        return MinWidth(s, f);
    }
}

int PointCurveSide(const Settings& s, const VMvParameter& f)
{
    // With USE_CURV off the situation is required, so this throws when the context has none.
    return s.On(USE_CURV) ? f.curveSide : Situation(s).GetPassportPlanSign(f.correctedAbsCoord);
}

Raw Wear(const Settings& s, int side, const VMvParameter& f, WearSource source)
{
    const PairKind kind = source == WearSource::Ppr              ? WearPpr
                          : source == WearSource::PprWorkingFace ? WearPprWorkingFace
                                                                 : WearStandard;
    // Any side other than ±1 means the curve's outer rail. Standard wear reads the frame's curve
    // side and never needs the situation; the PPR kinds go through PointCurveSide, which may.
    if (side != -1 && side != 1) {
        // The outer rail of the curve.
        const int curveSide = kind == WearStandard ? f.curveSide : PointCurveSide(s, f);
        // On a straight there is no outer rail: a sound zero.
        if (curveSide == 0)
            return Raw{0, false};
        // Curve side 1 selects the left rail (-1); any other non-zero side selects the right.
        side = curveSide == 1 ? -1 : 1;
    }
    const RailPair& pair = kPairs[kind];
    if (!s.On(side == -1 ? pair.leftOn : pair.rightOn))
        return kUnavailable;
    const VFloatSlot& slot = (side == -1 ? pair.left : pair.right)(f);
    double base = 0;
    // The P50 base is subtracted only with its switch on and a situation present; otherwise the
    // base stays 0 and nothing throws.
    if (s.On(USE_P50_CORRECTION) && s.situation != nullptr)
        base = s.situation->GetRailWearCorrection(f.correctedAbsCoord);
    // Clamped at zero; e.g. a slot of 3.0 with a base of 4.5 gives 0, and the slot's corrupt flag
    // is kept.
    return Raw{std::max(double(slot.value) - base, 0.0), slot.corrupt};
}

}  // namespace

// ---------------------------------------------------------------- extractors

VPointExtractors::VPointExtractors(const VRideContext& context)
{
    // The detect options are required; the situation and once-log may be null.
    if (!context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    auto settings = std::make_shared<Settings>();
    Resolve(*context.detectOptions, *settings);
    // These two come from the context's settings, not from the detect options that Resolve reads.
    settings->diffWidthUsePpr = context.settings.diffWidthUsePpr;
    settings->useCourse = context.settings.useCourse;
    settings->situation = context.situation;
    settings->onceLog = context.onceLog;
    // Held as shared_ptr<const Settings>, so the extractors only read it after construction.
    settings_ = std::move(settings);
}

// The expression sees s, the side as sd and the frame, and must yield a Raw.
#define MV_EXTRACTOR(name, expr)                                   \
    VPoint VPointExtractors::name(VSideSelector side, const VMvParameter& frame) const \
    {                                                              \
        const Settings& s = *settings_;                            \
        [[maybe_unused]] const int sd = side.side;                 \
        return Wrap(s, frame, (expr));                             \
    }

// An extractor whose value is also asked for alone: the value function
// holds the rule, the point wraps its answer.
#define MV_VALUE_EXTRACTOR(name, valueName, expr)                                           \
    VPointValue VPointExtractors::valueName(VSideSelector side, const VMvParameter& frame) const \
    {                                                                                       \
        const Settings& s = *settings_;                                                     \
        [[maybe_unused]] const int sd = side.side;                                          \
        const Raw raw = (expr);                                                             \
        return VPointValue{frame.correctedAbsCoord, raw.value, raw.corrupt, frame.sideway}; \
    }                                                                                       \
    VPoint VPointExtractors::name(VSideSelector side, const VMvParameter& frame) const      \
    {                                                                                       \
        const VPointValue v = valueName(side, frame);                                       \
        return Wrap(*settings_, frame, Raw{v.value, v.corrupt});                            \
    }

// The value variant holds the rule and the point variant wraps it, so the two cannot drift apart.
// Zazor falls back to -1 corrupt, temperature to kUnavailable. MakeWearAboveBasePoint always uses
// PPR wear whatever WEAR_SOURCE says.
MV_VALUE_EXTRACTOR(MakePitPoint, MakePitValue, Sided(s, Pit, sd, frame))
MV_VALUE_EXTRACTOR(MakeRichPoint, MakeRichValue, RichRaw(s, sd, frame))
MV_EXTRACTOR(MakeRichOverstepPoint, Sided(s, RichOverstep, sd, frame))
MV_VALUE_EXTRACTOR(MakeCantingPoint, MakeCantingValue, Sided(s, Canting, sd, frame))
MV_VALUE_EXTRACTOR(MakeNpkPoint, MakeNpkValue, Sided(s, Npk, sd, frame))
MV_VALUE_EXTRACTOR(MakeLevelPoint, MakeLevelValue, Single(s, Level, frame))
MV_VALUE_EXTRACTOR(MakeLevelOverstepPoint, MakeLevelOverstepValue, Single(s, LevelOverstep, frame))
MV_EXTRACTOR(MakeLevelPointAnp, Single(s, LevelAnp, frame))
MV_EXTRACTOR(MakeLevelPointAnpMax, Single(s, LevelAnpMax, frame))
MV_EXTRACTOR(MakeCurvaturePoint, Single(s, Curvature, frame))
MV_EXTRACTOR(MakeCoursePoint, Single(s, Course, frame))
MV_VALUE_EXTRACTOR(MakeWidthPoint, MakeWidthValue, Single(s, Width, frame))
MV_VALUE_EXTRACTOR(MakeWidthFrontPoint, MakeWidthFrontValue, Single(s, WidthFront, frame))
MV_VALUE_EXTRACTOR(MakeWidthBackPoint, MakeWidthBackValue, Single(s, WidthBack, frame))
MV_VALUE_EXTRACTOR(MakeWidthPprPoint, MakeWidthPprValue, Single(s, WidthPpr, frame))
MV_EXTRACTOR(MakeAccelerationPoint, Single(s, Acceleration, frame))
MV_EXTRACTOR(MakeHorizontalAccelerationExtraPoint, Single(s, HorizontalAccelerationExtra, frame))
MV_EXTRACTOR(MakeVerticalAccelerationPoint, Single(s, VerticalAcceleration, frame))
MV_EXTRACTOR(MakeVerticalAccelerationExtraPoint, Single(s, VerticalAccelerationExtra, frame))
MV_EXTRACTOR(MakeCurvatureFromRichPoint, Plan(s, CurvatureFromRich, frame))
MV_VALUE_EXTRACTOR(MakeCurveRichPoint, MakeCurveRichValue, Plan(s, CurveRich, frame))
MV_EXTRACTOR(MakeCurveRichPointAnp, Plan(s, CurveRichAnp, frame))
MV_EXTRACTOR(MakeCurveRichPointAnpMax, Plan(s, CurveRichAnpMax, frame))
MV_EXTRACTOR(MakeCurvatureAsRichPoint, Plan(s, CurvatureAsRich, frame))
MV_VALUE_EXTRACTOR(MakeWidthPointBySource, MakeWidthValueBySource, WidthBySource(s, frame))
MV_EXTRACTOR(MakeMinWidthPoint, MinWidth(s, frame))
MV_EXTRACTOR(MakeWearPoint, Wear(s, sd, frame, s.wear))
MV_EXTRACTOR(MakeWearAboveBasePoint, Wear(s, sd, frame, WearSource::Ppr))
MV_EXTRACTOR(MakeZazorPoint, RailValue(s, RailSourcePair(s.zazor, ZazorStandard), sd, frame, (Raw{-1, true})))
MV_EXTRACTOR(MakeTemperaturePoint, RailValue(s, RailSourcePair(s.temperature, TempStandard), sd, frame, kUnavailable))
MV_EXTRACTOR(MakeComputedSlotPoint, (Raw{LevelWeight(sd, frame), false}))

#undef MV_EXTRACTOR
#undef MV_VALUE_EXTRACTOR

VPoint VPointExtractors::MakeRichFromZeroPoint(VSideSelector side, const VMvParameter& frame) const
{
    VPoint p = MakeRichPoint(side, frame);
    // The zero line is subtracted even from a corrupt point; without a situation this throws.
    p.value -= Situation(*settings_).GetPlanZeroLine(p.coord);
    return p;
}

VPoint VPointExtractors::MakeLevelGraphPoint(VSideSelector side, const VMvParameter& frame) const
{
    const Settings& s = *settings_;
    // The level times the side's weight; e.g. weight 0.5 and level 40 give 20, keeping the level's
    // corrupt flag.
    if (!s.On(USE_LEVEL))
        return Wrap(s, frame, kUnavailable);
    return Wrap(s, frame, Raw{LevelWeight(side.side, frame) * frame.level.value, frame.level.corrupt});
}

VPoint VPointExtractors::MakeWeightedLevelOverstepPoint(VSideSelector side, const VMvParameter& frame) const
{
    const Settings& s = *settings_;
    if (!s.On(USE_LEVEL))
        return Wrap(s, frame, kUnavailable);
    // The mean level from the first set of tail slots, weighted like MakeLevelGraphPoint.
    const VFloatSlot& mean = frame.computed[kSet1Level];
    return Wrap(s, frame, Raw{LevelWeight(side.side, frame) * mean.value, mean.corrupt});
}

VPoint VPointExtractors::MakeLevelFromZeroPoint(VSideSelector side, const VMvParameter& frame) const
{
    VPoint p = MakeLevelPoint(side, frame);
    // The point's own coordinate picks the zero; without a situation this throws.
    p.value -= Situation(*settings_).GetLevelZero(p.coord);
    return p;
}

VPoint VPointExtractors::MakeLevelZeroPoint(VSideSelector, const VMvParameter& frame) const
{
    const Settings& s = *settings_;
    // Always sound: the zero line has no corrupt flag of its own.
    return Wrap(s, frame, Raw{Situation(*settings_).GetLevelZero(frame.correctedAbsCoord), false});
}

VPoint VPointExtractors::MakeLevelZeroDiffPoint(VSideSelector, const VMvParameter& frame) const
{
    const Settings& s = *settings_;
    const VTrackSituation& situation = Situation(s);
    const double x = frame.correctedAbsCoord;
    // The measured zero minus the passport zero at the same coordinate.
    return Wrap(s, frame, Raw{situation.GetLevelZero(x) - situation.GetPassportLevelZero(x), false});
}

VPoint VPointExtractors::MakeDiffWidthPoint(VSideSelector, const VMvParameter& frame) const
{
    const Settings& s = *settings_;
    struct Gauge {
        size_t slot;
        Switch on;
        bool taken;
    };
    // The PPR gauge counts only when the ride's diffWidthUsePpr is set.
    const Gauge gauges[] = {{kMeanWidth, USE_WIDTH, true},
                            {kMeanWidthFront, USE_WIDTH_FRONT, true},
                            {kMeanWidthBack, USE_WIDTH_BACK, true},
                            {kMeanWidthPpr, USE_WIDTH_PPR, s.diffWidthUsePpr}};
    int count = 0;
    double least = 0, most = 0;
    for (const Gauge& g : gauges) {
        const VFloatSlot& slot = frame.computed[g.slot];
        if (!g.taken || !s.On(g.on) || slot.corrupt)
            continue;
        // The first counted gauge seeds both the least and the most.
        least = count == 0 ? slot.value : std::min<double>(least, slot.value);
        most = count == 0 ? slot.value : std::max<double>(most, slot.value);
        ++count;
    }
    if (count == 0)
        return Wrap(s, frame, kUnavailable);
    // The spread of the counted gauges; e.g. 1520, 1523 and 1518 give 5, sound, while only two
    // counted gauges give their spread marked corrupt.
    return Wrap(s, frame, Raw{most - least, count < 3});
}

VPoint VPointExtractors::MakeProfilePoint(VSideSelector, const VMvParameter& frame) const
{
    const Settings& s = *settings_;
    const VFloatSlot& value = frame.computed[kProfile];
    const VFloatSlot& mean = frame.computed[kProfileMean];
    // Scaled by ten; e.g. a value of 2.3 against a mean of 2.0 gives 3.0, corrupt if either slot
    // is.
    return Wrap(s, frame, Raw{(double(value.value) - mean.value) * 10, value.corrupt || mean.corrupt});
}

VPoint VPointExtractors::MakeRichPointWithFallback(VSideSelector side, const VMvParameter& frame) const
{
    const Settings& s = *settings_;
    // The curvature is converted to the rich rails' asymmetric chord, keeping its switch and
    // corrupt flag.
    auto curvature = [&]() {
        Raw k = Single(s, Curvature, frame);
        k.value = SymmetricToAsymmetricVersine(k.value);
        return k;
    };
    Raw result;
    // Tries the requested rail, then the opposite rail, then the curvature. For side 0, the mean
    // of both rails, then the curvature. A side such as 2 fails on both rails and lands on the
    // curvature.
    if (side.side != 0) {
        const Raw a = RichRaw(s, side.side, frame);
        if (!a.corrupt) {
            result = a;
        } else {
            const Raw b = RichRaw(s, -side.side, frame);
            result = b.corrupt ? curvature() : b;
        }
    } else {
        const Raw a = RichRaw(s, 0, frame);
        result = a.corrupt ? curvature() : a;
    }
    return Wrap(s, frame, result);
}

VPoint VPointExtractors::MakeGeometryCorruptPoint(VSideSelector, const VMvParameter& frame) const
{
    const Settings& s = *settings_;
    // Value 0; the point is corrupt when any of the six readings is, including a switched-off
    // channel.
    const bool corrupt = Sided(s, Pit, -1, frame).corrupt || Sided(s, Pit, 1, frame).corrupt ||
                         WidthBySource(s, frame).corrupt || RichRaw(s, -1, frame).corrupt ||
                         RichRaw(s, 1, frame).corrupt || Single(s, Level, frame).corrupt;
    return Wrap(s, frame, Raw{0, corrupt});
}

int VPointExtractors::GetPointCurveSide(const VMvParameter& frame) const
{
    // May throw without a situation when USE_CURV is off.
    return PointCurveSide(*settings_, frame);
}

std::wstring VPointExtractors::GetWidthSourceText(double x) const
{
    // Only Auto appends the direction chosen by x's sign.
    if (settings_->width != WidthSource::Auto)
        return settings_->widthSourceText;
    return FormatText(L"%1% (%2%)", {L"авто", x > 0 ? L"сзади" : L"спереди"});
}

uint32_t VPointExtractors::SelectFrameTime(const VMvParameter& frame) const
{
    // The same path the points use for their time.
    return FrameTime(*settings_, frame);
}

bool VPointExtractors::UsesCourse() const
{
    // Copied from the context at construction and never changed.
    return settings_->useCourse;
}
