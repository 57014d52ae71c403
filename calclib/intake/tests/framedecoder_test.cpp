/*
 * Checks how raw measurement frames become VMvImportedParameter records, through both the full
 * decoder and the rail-profile-only decoder. Each decoder is used either one frame at a time or
 * through a VFrameDecoder that carries run state across the frames of a ride. VFrameBuilder writes
 * named fields into a frame, and every field gets a distinct value, so a value routed to the wrong
 * slot shows up. The cases cover range clamping and corrupt flags, header words joined from 16-bit
 * halves, which slots each frame version fills, the system coordinate shifted by the sign of the
 * speed, and the path counter from way and step. They also cover stuck-value runs, in-place
 * decoding, and that generated and random frames pass CheckDecodedRecord.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calclib/intake/framedecoder.h"
#include "calclib/intake/testing/decodechecks.h"
#include "calclib/intake/testing/framebuilder.h"
#include "calclib/intake/testing/ridemaker.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"

namespace framedecoder_test {

namespace {

using testing_support::CheckDecodedRecord;
using testing_support::VFrameBuilder;
using R = VMvImportedParameter;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The default run limit of 100 is constantLimit. With a limit of 5, a value is flagged once its
// repeat count reaches 6, which is the 7th equal frame.
VFrameDecodeContext Context(bool pprOnly = false, int limit = 100)
{
    VFrameDecodeContext c;
    c.pprOnly = pprOnly;
    c.constantLimit = limit;
    return c;
}

// Each call starts from a new record and no decoder state, so repeat counts stay at 0 and no run
// is ever flagged.
R DecodeFull(const VMeasurementFrame& frame, const VFrameDecodeContext& context = Context())
{
    R r;
    DecodeFrameFull(r, frame, context);
    return r;
}

R DecodePprOnly(const VMeasurementFrame& frame, const VFrameDecodeContext& context = Context(true))
{
    R r;
    DecodeFramePprOnly(r, frame, context);
    return r;
}

using Getter = std::function<double(const R&)>;
// SLOT reads the value of a slot struct and FIELD reads a plain member. Both widen to double so
// that one Getter type serves every table row.
#define SLOT(member) [](const R& r) { return static_cast<double>(r.member.value); }
#define FIELD(member) [](const R& r) { return static_cast<double>(r.member); }

// Every decoded field holds a value of its own; each must reach its slot.
struct Route {
    const wchar_t* field;
    // Mostly equal to expected. Where they differ, a conversion is shown: bk values come back
    // negated, and rail-profile nak and pod values come back times 100 (0.31 gives 31). wayStep
    // 0.5 gives dppFromWay 71 / 0.5 = 142, and the halves 0x1234 and 0x5678 join into rideTime
    // 0x12345678.
    double value;
    Getter get;
    double expected;
};

const std::vector<Route>& Routes()
{
    // Built once and reused. The same table says which fields AllDistinct writes and what each
    // decoded slot must hold.
    static const std::vector<Route> routes = {
        {L"pitLeft", 11, SLOT(pitLeft), 11},
        {L"pitRight", 12, SLOT(pitRight), 12},
        {L"richLeft", 13, SLOT(richLeft), 13},
        {L"richRight", 14, SLOT(richRight), 14},
        {L"width", 1511, SLOT(width), 1511},
        {L"widthFront", 1512, SLOT(widthFront), 1512},
        {L"widthBack", 1513, SLOT(widthBack), 1513},
        {L"wear", 15, SLOT(uniWear), 15},
        {L"wearLeft", 16, SLOT(wearLeft), 16},
        {L"wearRight", 17, SLOT(wearRight), 17},
        {L"tempLeft", 18, SLOT(tempLeft), 18},
        {L"tempRight", 19, SLOT(tempRight), 19},
        {L"level", 20, SLOT(level), 20},
        {L"grad", 21, SLOT(gradient), 21},
        {L"uskVert", 22, SLOT(uskVert), 22},
        {L"uskHor", 23, SLOT(uskHor), 23},
        {L"uskLinear", 24, SLOT(uskLinear), 24},
        {L"gyrLat", 25, SLOT(latitude), 25},
        {L"gyrLong", 26, SLOT(longitude), 26},
        {L"curv", 27, SLOT(curv), 27},
        {L"kurs", 28, SLOT(kurs), 28},
        {L"gyrKren", 29, SLOT(kren), 29},
        {L"gyrTangage", 30, SLOT(tangage), 30},
        {L"gpsTime", 31, SLOT(gpsTime), 31},
        {L"gpsLat", 32, SLOT(gpsLatitude), 32},
        {L"gpsLong", 33, SLOT(gpsLongitude), 33},
        {L"gpsAlt", 34, SLOT(gpsAltitude), 34},
        {L"zazorLeft", 35, SLOT(zazorLeft), 35},
        {L"zazorRight", 36, SLOT(zazorRight), 36},
        {L"mzRight", 37, SLOT(magZazorLeft), 37},  // offset 434: the left sensor
        {L"mzLeft", 38, SLOT(magZazorRight), 38},  // offset 438: the right sensor
        {L"shnl02", 39, SLOT(shnl02), 39},
        {L"shnr02", 40, SLOT(shnr02), 40},
        {L"shnl07", 41, SLOT(shnl07), 41},
        {L"shnr07", 42, SLOT(shnr07), 42},
        {L"shnl15", 43, SLOT(shnl15), 43},
        {L"shnr15", 44, SLOT(shnr15), 44},
        {L"railLenLeft", 45, SLOT(railLenLeft), 45},
        {L"railLenRight", 46, SLOT(railLenRight), 46},
        {L"accXLeft", 47, SLOT(uskBuksXLeft), 47},
        {L"accYLeft", 48, SLOT(uskBuksYLeft), 48},
        {L"accZLeft", 49, SLOT(uskBuksZLeft), 49},
        {L"accXRight", 50, SLOT(uskBuksXRight), 50},
        {L"accYRight", 51, SLOT(uskBuksYRight), 51},
        {L"accZRight", 52, SLOT(uskBuksZRight), 52},
        {L"rkvLeft", 53, SLOT(rkvLeft), 53},
        {L"rkvRight", 54, SLOT(rkvRight), 54},
        {L"bkLeft", 55, SLOT(bkLeft), -55},
        {L"bkRight", 56, SLOT(bkRight), -56},
        {L"wearVertLeft", 27.5, SLOT(pprIznVertLeft), 27.5},
        {L"wearVertRight", 28.5, SLOT(pprIznVertRight), 28.5},
        {L"pprWidth", 1514, SLOT(ppr.width), 1514},
        {L"pprNakLeft", 0.31, SLOT(ppr.nakLeft), 31},
        {L"pprNakRight", 0.32, SLOT(ppr.nakRight), 32},
        {L"pprPodLeft", 0.33, SLOT(ppr.podLeft), 33},
        {L"pprPodRight", 0.34, SLOT(ppr.podRight), 34},
        {L"pprWearLeft", 61, SLOT(ppr.iznLeft), 61},
        {L"pprWearRight", 62, SLOT(ppr.iznRight), 62},
        {L"pprWearIntLeft", 63, SLOT(ppr.iznIntLeft), 63},
        {L"pprWearIntRight", 64, SLOT(ppr.iznIntRight), 64},
        {L"pprWearExtLeft", 65, SLOT(ppr.iznExtLeft), 65},
        {L"pprWearExtRight", 66, SLOT(ppr.iznExtRight), 66},
        {L"pprDpp", 67, SLOT(pprDpp), 67},
        {L"fileCode", 68, SLOT(pprFileCode), 68},
        {L"kadrCode", 69, SLOT(pprKadrCode), 69},
        {L"absCoord", 70, FIELD(absCoord), 70},
        {L"wayPassed", 71, FIELD(wayPassed), 71},
        {L"wayStep", 0.5, FIELD(dppFromWay), 142},
        {L"speed", 72, FIELD(speed), 72},
        {L"dpp", 73, FIELD(dpp), 73},
        {L"rfid", 74, FIELD(rfid), 74},
        {L"zalvirTime", 75, FIELD(zalvirTime), 75},
        {L"gpsStat", 76, FIELD(gpsStat), 76},
        {L"raSysCoord", 77, FIELD(raSysCoord), 77},
        {L"timeLow", 0x5678, FIELD(rideTime), 0x12345678},
        {L"timeHigh", 0x1234, FIELD(rideTime), 0x12345678},
    };
    return routes;
}

// Writes every routed value plus zero corrupt, corrupt2 and corrPPR words, so that any flag comes
// only from a range rule or from bits a case sets itself.
VFrameBuilder AllDistinct(int version)
{
    VFrameBuilder b;
    for (const Route& route : Routes())
        b.Set(route.field, route.value);
    b.Set(L"corrupt", 0).Set(L"corrupt2", 0).Set(L"corrPPR", 0).Version(version);
    return b;
}

void ExpectRoute(const Route& route, const R& r)
{
    // The tolerance is 1e-4 times the magnitude, with at least 1e-4 absolute, because the values
    // pass through float: 1514 can't keep a fixed 1e-4 exactly.
    EXPECT_NEAR(route.get(r), route.expected, 1e-4 * std::max(1.0, std::fabs(route.expected))) << route.field;
}

TEST(FrameDecoderTest, EveryFieldReachesItsSlot)
{
    // Version 9 is the lowest version that fills every routed slot, as VersionGates shows for the
    // axle-box accelerations and raSysCoord.
    const R r = DecodeFull(AllDistinct(9).Frame());
    for (const Route& route : Routes())
        ExpectRoute(route, r);
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.version, 9);
    // An empty string means CheckDecodedRecord found nothing to report.
    EXPECT_EQ(CheckDecodedRecord(r), "");
    // Nothing here is out of range or flagged.
    EXPECT_FALSE(r.width.corrupt);
    EXPECT_FALSE(r.magZazorRight.corrupt);
    EXPECT_FALSE(r.ppr.nakLeft.corrupt);
    EXPECT_FALSE(r.ppr.empty);
    EXPECT_FALSE(r.bkLeft.corrupt);
}

TEST(FrameDecoderTest, HeaderWordsAreJoinedHalves)
{
    VFrameBuilder b = AllDistinct(9);
    // corrupt is the low half and corrupt2 the high half, giving 0xABCD1234. Version(9, true) sets
    // the flag bit of the version word.
    b.Set(L"corrupt", 0x1234).Set(L"corrupt2", 0xABCD).Set(L"buttons", 0x12).Set(L"buttons2", 0x9F).Version(9, true);
    const R full = DecodeFull(b.Frame());
    EXPECT_EQ(full.corrupt, 0xABCD1234u);
    EXPECT_EQ(full.buttons, 0x9F12);
    EXPECT_TRUE(full.versionFlag);
    EXPECT_EQ(full.version, 9);
    EXPECT_EQ(full.frameNumber, 0);
    EXPECT_FALSE(full.sideway);
    // Decoding stamps a positive import time on the record.
    EXPECT_GT(full.importTime, 0);

    // The rail-profile-only decoder ORs a fixed mask into the corrupt word and ANDs buttons with
    // another mask, marking the channels it does not decode.
    const R ppr = DecodePprOnly(b.Frame());
    EXPECT_EQ(ppr.corrupt, 0xABCD1234u | 0xC0377FE6u);
    EXPECT_EQ(ppr.buttons, 0x9F12 & 0x9F40);
}

// One value through one rule: the field, what the frame holds, the corrupt
// word, the slot read back, the value and verdict expected (NaN: a NaN).
struct RuleCase {
    const wchar_t* field;
    double input;
    std::uint32_t corruptWord;
    Getter value;
    std::function<bool(const R&)> corrupt;
    double expected;
    bool expectCorrupt;
};
// Reads the corrupt flag of a slot, which is the verdict a case expects.
#define FLAG(member) [](const R& r) { return r.member.corrupt; }

TEST(FrameDecoderTest, RangeRulesAndCorruptBits)
{
    // A value outside the working band but inside the hard limits is kept and flagged (width
    // 1500). A value beyond the hard limits is clamped and flagged (1600 gives 1580, 1440 gives
    // 1450), and NaN becomes a fixed value. A set corrupt bit flags the value without changing it,
    // but only the bit that belongs to that channel: 0x2 flags width and 0x4 does not.
    const RuleCase cases[] = {
        // Gauge: a band inside hard limits.
        {L"width", kNaN, 0, SLOT(width), FLAG(width), 1520, true},
        {L"width", 1500, 0, SLOT(width), FLAG(width), 1500, true},
        {L"width", 1600, 0, SLOT(width), FLAG(width), 1580, true},
        {L"width", 1440, 0, SLOT(width), FLAG(width), 1450, true},
        {L"width", 1530, 0, SLOT(width), FLAG(width), 1530, false},
        {L"width", 1530, 0x2, SLOT(width), FLAG(width), 1530, true},
        {L"width", 1530, 0x4, SLOT(width), FLAG(width), 1530, false},
        {L"widthFront", 1530, 0x4000, SLOT(widthFront), FLAG(widthFront), 1530, true},
        {L"wear", 220, 0, SLOT(uniWear), FLAG(uniWear), 220, true},
        {L"wearRight", 260, 0, SLOT(wearRight), FLAG(wearRight), 250, true},
        {L"wearLeft", 10, 0x20000, SLOT(wearLeft), FLAG(wearLeft), 10, true},
        // Gaps: NaN gives -1; positive values are rounded, halves upwards.
        {L"zazorLeft", kNaN, 0, SLOT(zazorLeft), FLAG(zazorLeft), -1, true},
        {L"zazorLeft", 3.5, 0, SLOT(zazorLeft), FLAG(zazorLeft), 4, false},
        {L"zazorLeft", 3.4, 0, SLOT(zazorLeft), FLAG(zazorLeft), 3, false},
        {L"zazorRight", -0.3, 0, SLOT(zazorRight), FLAG(zazorRight), -0.3, false},
        {L"zazorRight", 600, 0, SLOT(zazorRight), FLAG(zazorRight), 500, true},
        {L"mzRight", -20, 0, SLOT(magZazorLeft), FLAG(magZazorLeft), -10, true},
        {L"mzLeft", 7, 0x80000000, SLOT(magZazorRight), FLAG(magZazorRight), 7, true},
        {L"mzLeft", 7, 0x40000000, SLOT(magZazorRight), FLAG(magZazorRight), 7, false},
        // Infinities go to the limits.
        {L"pitLeft", kInf, 0, SLOT(pitLeft), FLAG(pitLeft), 500, true},
        {L"pitLeft", -kInf, 0, SLOT(pitLeft), FLAG(pitLeft), -500, true},
        {L"width", kInf, 0, SLOT(width), FLAG(width), 1580, true},
        {L"gpsLat", -kInf, 0, SLOT(gpsLatitude), FLAG(gpsLatitude), -100, true},
        {L"kurs", 20000, 0, SLOT(kurs), FLAG(kurs), 15000, true},
        {L"kurs", 1, 0x2000, SLOT(kurs), FLAG(kurs), 1, true},
        {L"tempLeft", 1, 0xFFFFFFFF, SLOT(tempLeft), FLAG(tempLeft), 1, false},
        {L"gpsTime", -2, 0, SLOT(gpsTime), FLAG(gpsTime), -1, true},
        {L"gpsTime", kNaN, 0, SLOT(gpsTime), FLAG(gpsTime), 0, true},
        // Rail profile under the frame's own rail-profile word (version 9).
        {L"pprNakLeft", kNaN, 0, SLOT(ppr.nakLeft), FLAG(ppr.nakLeft), 5, true},
        {L"pprNakLeft", 0.6, 0, SLOT(ppr.nakLeft), FLAG(ppr.nakLeft), 50, true},
        {L"pprWearLeft", -11, 0, SLOT(ppr.iznLeft), FLAG(ppr.iznLeft), -10, true},
        {L"pprWidth", 1500, 0, SLOT(ppr.width), FLAG(ppr.width), 1500, true},
        {L"wearVertLeft", 40, 0, SLOT(pprIznVertLeft), FLAG(pprIznVertLeft), 40, true},
        {L"wearVertRight", 101, 0, SLOT(pprIznVertRight), FLAG(pprIznVertRight), 100, true},
        // No range rule: kept as it is, a value that is no number marked.
        {L"shnl02", kNaN, 0, SLOT(shnl02), FLAG(shnl02), kNaN, true},
        {L"shnr15", 1e30, 0, SLOT(shnr15), FLAG(shnr15), 1e30, false},
        {L"railLenLeft", kInf, 0, SLOT(railLenLeft), FLAG(railLenLeft), kInf, true},
        {L"rkvLeft", -kInf, 0, SLOT(rkvLeft), FLAG(rkvLeft), -kInf, true},
        {L"bkRight", kInf, 0, SLOT(bkRight), FLAG(bkRight), -kInf, true},
        {L"accZRight", kNaN, 0, SLOT(uskBuksZRight), FLAG(uskBuksZRight), kNaN, true},
    };
    // Each case starts from AllDistinct so that every other field stays sound. The 32-bit corrupt
    // word is split into its two 16-bit halves.
    for (const RuleCase& c : cases) {
        VFrameBuilder b = AllDistinct(9);
        b.Set(c.field, c.input).Set(L"corrupt", c.corruptWord & 0xFFFF).Set(L"corrupt2", c.corruptWord >> 16);
        const R r = DecodeFull(b.Frame());
        const std::wstring what = std::wstring(c.field) + L" = " + std::to_wstring(c.input);
        // A NaN can only be tested with isnan. Infinities and 1e30 are compared exactly with the
        // value rounded to float, because the difference of two infinities is NaN and 1e30 does
        // not survive float rounding to within 1e-4.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(c.value(r))) << what;
        } else if (std::isinf(c.expected) || std::fabs(c.expected) > 1e20) {
            EXPECT_EQ(c.value(r), static_cast<double>(static_cast<float>(c.expected))) << what;
        } else {
            EXPECT_NEAR(c.value(r), c.expected, 1e-4) << what;
        }
        EXPECT_EQ(c.corrupt(r), c.expectCorrupt) << what;
        // A clamped or flagged record must still pass the record check.
        EXPECT_EQ(CheckDecodedRecord(r), "") << what;
    }
}

TEST(FrameDecoderTest, RailProfileBitsByVersion)
{
    // Up to version 6 one corrupt bit (0x8000) covers the whole block; from
    // version 7 each value has its own bit of the rail-profile word.
    for (int version : {3, 4, 6, 7, 9}) {
        VFrameBuilder b = AllDistinct(version);
        // 0x8000 in the corrupt word is the common rail-profile bit. From version 7 the
        // rail-profile bits 0x1, 0x8 and 0x1000 leave exactly ppr.width, ppr.iznExtRight and
        // pprIznVertRight flagged among the slots checked here.
        b.Set(L"corrupt", 0x8000).Set(L"corrPPR", 0x1 | 0x8 | 0x1000);
        const R r = DecodeFull(b.Frame());
        const bool common = version <= 6;
        EXPECT_EQ(r.ppr.width.corrupt, true) << version;
        EXPECT_EQ(r.ppr.nakLeft.corrupt, common) << version;
        EXPECT_EQ(r.ppr.iznRight.corrupt, common) << version;
        // The inner and outer wear slots exist from version 4. The vertical wear slots exist from
        // version 5, but before version 7 the common bit does not flag them.
        if (version >= 4) {
            EXPECT_EQ(r.ppr.iznExtRight.corrupt, true) << version;
            EXPECT_EQ(r.ppr.iznExtLeft.corrupt, common) << version;
        }
        if (version >= 7) {
            EXPECT_TRUE(r.pprIznVertRight.corrupt) << version;
            EXPECT_FALSE(r.pprIznVertLeft.corrupt) << version;
        } else if (version >= 5) {
            EXPECT_FALSE(r.pprIznVertRight.corrupt) << version;
        }
    }
}

// Which slots each frame version fills.
TEST(FrameDecoderTest, VersionGates)
{
    // A slot the decoder never wrote: its value and previous are still the starting value, it has
    // no repeats, and both corrupt flags are set.
    const auto initial = [](const VFloatSlot& s, float value = 0.0f) {
        return s.value == value && s.previous == value && s.repeats == 0 && s.corrupt && s.corruptIn;
    };
    for (int version : {1, 3, 4, 5, 6, 7, 8, 9, 12}) {
        SCOPED_TRACE(version);
        // The flag bit is set for every version, but the record keeps it only from version 4, the
        // same version from which rideTime is read.
        const R r = DecodeFull(AllDistinct(version).Version(version, true).Frame());
        EXPECT_EQ(r.version, version);
        EXPECT_EQ(r.rideTime, version >= 4 ? 0x12345678u : 0u);
        EXPECT_EQ(r.versionFlag, version >= 4);
        // Every version.
        EXPECT_EQ(r.width.value, 1511.0f);
        EXPECT_EQ(r.magZazorLeft.value, 37.0f);
        EXPECT_EQ(r.ppr.iznLeft.value, 61.0f);
        EXPECT_EQ(r.rfid, 74u);
        EXPECT_EQ(r.dppFromWay, 142);
        // Version 4 on.
        EXPECT_TRUE(version >= 4 ? r.ppr.iznIntLeft.value == 63.0f : initial(r.ppr.iznIntLeft));
        EXPECT_TRUE(version >= 4 ? r.rkvLeft.value == 53.0f && r.bkRight.value == -56.0f : initial(r.bkRight));
        // Version 5 on.
        EXPECT_TRUE(version >= 5 ? r.pprIznVertLeft.value == 27.5f : initial(r.pprIznVertLeft));
        EXPECT_EQ(r.pprFileCode.value, version >= 5 ? 68 : 0);
        // Before version 5 the kadr code stays -1 while the file code stays 0.
        EXPECT_EQ(r.pprKadrCode.value, version >= 5 ? 69 : -1);
        // Version 6 on.
        EXPECT_TRUE(version >= 6 ? r.shnl15.value == 43.0f && !r.shnl15.corrupt : initial(r.shnl15));
        // Rail lengths: version 8 on from the frame, 4 to 7 the value -1.
        if (version >= 8) {
            EXPECT_EQ(r.railLenLeft.value, 45.0f);
        } else if (version >= 4) {
            // Versions 4 to 7 write -1 for the rail length and leave it unflagged.
            // RunsAcrossTheFramesOfARide checks that this value also never counts as a stuck
            // sensor.
            EXPECT_TRUE(r.railLenRight.value == -1.0f && !r.railLenRight.corrupt);
        } else {
            EXPECT_TRUE(initial(r.railLenLeft));
        }
        // Version 9 on.
        EXPECT_TRUE(version >= 9 ? r.uskBuksYRight.value == 51.0f : initial(r.uskBuksYRight));
        EXPECT_EQ(r.raSysCoord, version >= 9 ? 77u : 0u);
    }
}

TEST(FrameDecoderTest, VersionWordLowBitsAndFlag)
{
    VFrameBuilder b = AllDistinct(9);
    // The low bits of the version word give the version and 0x8000 the flag. With 0x8003 the flag
    // is dropped and rideTime is 0, because both need version 4.
    b.Set(L"version", 0x8009);
    R r = DecodeFull(b.Frame());
    EXPECT_EQ(r.version, 9);
    EXPECT_TRUE(r.versionFlag);
    b.Set(L"version", 0x8003);
    r = DecodeFull(b.Frame());
    EXPECT_EQ(r.version, 3);
    EXPECT_FALSE(r.versionFlag);
    EXPECT_EQ(r.rideTime, 0u);
}

TEST(FrameDecoderTest, PprOnlyLeavesGeometryCorrupt)
{
    for (int version : {3, 4, 5, 7, 8, 9}) {
        SCOPED_TRACE(version);
        const R r = DecodePprOnly(AllDistinct(version).Frame());
        // Every bit of the mask is set whatever the frame holds.
        EXPECT_EQ(r.corrupt & 0xC0377FE6u, 0xC0377FE6u);
        for (const VFloatSlot* s : {&r.pitLeft, &r.pitRight, &r.richLeft, &r.richRight, &r.width, &r.uniWear,
                                    &r.widthFront, &r.widthBack, &r.wearLeft, &r.wearRight, &r.tempLeft,
                                    &r.tempRight, &r.level, &r.gradient, &r.uskVert, &r.uskHor, &r.uskLinear,
                                    &r.latitude, &r.longitude, &r.curv, &r.kurs, &r.kren, &r.tangage, &r.zazorLeft,
                                    &r.zazorRight, &r.magZazorLeft, &r.magZazorRight, &r.railLenLeft,
                                    &r.railLenRight, &r.uskBuksXLeft, &r.uskBuksZRight, &r.rkvLeft, &r.bkRight}) {
            // The geometry slots keep 0 and are flagged both corrupt and corruptIn, even though
            // the frame carries values for them.
            EXPECT_EQ(s->value, 0.0f) << s->code;
            EXPECT_TRUE(s->corrupt && s->corruptIn) << s->code;
        }
        // rfid is not decoded here (0 against 74 in the frame), while zalvirTime, the GPS values
        // and the rail profile are.
        EXPECT_EQ(r.rfid, 0u);
        EXPECT_EQ(r.zalvirTime, 75u);
        EXPECT_EQ(r.gpsLatitude.value, 32.0);
        EXPECT_EQ(r.gpsStat, 76);
        EXPECT_EQ(r.ppr.width.value, 1514.0f);
        EXPECT_EQ(r.dppFromWay, 142);
        EXPECT_TRUE(r.valid);
        // The system coordinate from version 7 (the full decoder: from 9).
        EXPECT_EQ(r.raSysCoord, version >= 7 ? 77u : 0u);
        EXPECT_EQ(r.pprKadrCode.value, version >= 5 ? 69 : -1);
        EXPECT_EQ(r.shnl02.value, version >= 6 ? 39.0f : 0.0f);
        EXPECT_EQ(CheckDecodedRecord(r), "");
    }
    // The full decoder at version 8 gives 0 where the rail-profile-only decoder already gives 77.
    EXPECT_EQ(DecodeFull(AllDistinct(8).Frame()).raSysCoord, 0u);
}

TEST(FrameDecoderTest, SystemCoordinateOffsetBySpeedSign)
{
    // The positive offset is added when speed >= 0 and the negative one subtracted otherwise, and
    // the sum is truncated. For example, 1000 + 10.7 = 1010.7 gives 1010 and 1000 - 3.2 = 996.8
    // gives 996. A result below 0 (2 - 3.2) or above the 32-bit range (4294967295 + 5) gives 0.
    struct Case {
        double speed;
        double raw;
        std::uint32_t expected;
    } cases[] = {
        {10, 1000, 1010},   // positive offset 10.7, truncated
        {0, 1000, 1010},    // speed 0 counts as positive
        {-0.1, 1000, 996},  // 1000 - 3.2
        {kNaN, 1000, 996},  // no number: not at least 0
        {-5, 2, 0},         // below 0: no coordinate
        {5, 4294967295.0, 0},  // beyond 32 bits: no coordinate
    };
    VFrameDecodeContext context = Context();
    context.offsetPositive = 10.7;
    context.offsetNegative = 3.2;
    for (const Case& c : cases) {
        VFrameBuilder b = AllDistinct(9);
        b.Set(L"speed", c.speed).Set(L"raSysCoord", c.raw);
        EXPECT_EQ(DecodeFull(b.Frame(), context).raSysCoord, c.expected) << c.speed << " " << c.raw;
        // The rail-profile-only decoder must apply the same offsets to the same version-9 frame.
        VFrameDecodeContext ppr = context;
        ppr.pprOnly = true;
        EXPECT_EQ(DecodePprOnly(b.Frame(), ppr).raSysCoord, c.expected) << c.speed << " " << c.raw;
    }
}

TEST(FrameDecoderTest, OffsetsFromCalculationOptions)
{
    VCalcOptions options;
    options.GetOption(L"RA_COORD_OFFSET_POSITIVE_SPEED").SetValue(L"12.5");
    // A comma is accepted as the decimal separator, so "-2,25" reads as -2.25.
    options.GetOption(L"RA_COORD_OFFSET_NEGATIVE_SPEED").SetValue(L"-2,25");
    const VFrameDecodeContext context = VFrameDecodeContext::FromSettings(options);
    EXPECT_EQ(context.offsetPositive, 12.5);
    EXPECT_EQ(context.offsetNegative, -2.25);
    EXPECT_FALSE(context.pprOnly);
    // FromSettings leaves pprOnly off and the run limit at 100 here.
    EXPECT_EQ(context.constantLimit, 100);

    options.GetOption(L"RA_COORD_OFFSET_NEGATIVE_SPEED").SetValue(L"два");
    // A value that is not a number throws instead of falling back to a default.
    EXPECT_THROW(VFrameDecodeContext::FromSettings(options), std::exception);
}

TEST(FrameDecoderTest, PathCounterFromWay)
{
    struct Case {
        double way;
        double step;
        std::int32_t expected;
    } cases[] = {
        {71, 0.5, 142}, {-10.1, 0.25, -40}, {10, 0, 0}, {10, kNaN, 0}, {kInf, 1, 0}, {1e12, 0.001, 0}, {kNaN, 1, 0},
    };
    for (const Case& c : cases) {
        VFrameBuilder b = AllDistinct(9);
        b.Set(L"wayPassed", c.way).Set(L"wayStep", c.step);
        EXPECT_EQ(DecodeFull(b.Frame()).dppFromWay, c.expected) << c.way << " / " << c.step;
        EXPECT_EQ(DecodePprOnly(b.Frame()).dppFromWay, c.expected) << c.way << " / " << c.step;
    }
}

TEST(FrameDecoderTest, RecordFromFrameUsesTheProcessSettings)
{
    // No ".mvdebug" in the test profile: the full decoder.
    const R r(AllDistinct(9).Frame());
    // Width 1511 arrives unflagged and raSysCoord 77 unchanged, which is the full decoder's
    // version-9 result with no offset.
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.width.value, 1511.0f);
    EXPECT_EQ(r.raSysCoord, 77u);
}

// A sensor stuck on one value across the frames of a ride is flagged; lone
// frames would never see the run.
TEST(FrameDecoderTest, RunsAcrossTheFramesOfARide)
{
    // A limit of 5: the 7th equal frame has 6 repeats and is the first one flagged.
    VFrameDecoder ride(Context(false, 5));
    const VMeasurementFrame stuck = AllDistinct(9).Set(L"width", 1530).Set(L"zazorLeft", 3.4).Frame();
    for (int i = 1; i <= 10; ++i) {
        const R r = ride.Decode(stuck);
        // repeats counts the frames before this one that held the same value: 0 on the first
        // frame, 9 on the tenth.
        EXPECT_EQ(r.width.repeats, static_cast<std::uint64_t>(i - 1)) << i;
        EXPECT_EQ(r.width.corrupt, i >= 7) << i;
        EXPECT_EQ(r.zazorLeft.corrupt, i >= 7) << i;
        // The stuck gap of 3.4 is rounded to 3 on every frame, flagged or not.
        EXPECT_EQ(r.zazorLeft.value, 3.0f);
        EXPECT_EQ(r.width.code, WIDTH);
        // A lone decode has no history, so the same frame is never flagged.
        EXPECT_FALSE(DecodeFull(stuck, Context(false, 5)).width.corrupt);
    }
    // The gaps are compared before rounding: 3.4 and 3.3 both give 3 but are
    // no run.
    VFrameDecoder gaps(Context(false, 2));
    for (int i = 0; i < 10; ++i) {
        const R r = gaps.Decode(AllDistinct(9).Set(L"zazorRight", i % 2 ? 3.3 : 3.4).Frame());
        EXPECT_EQ(r.zazorRight.value, 3.0f);
        EXPECT_FALSE(r.zazorRight.corrupt) << i;
        // previous holds the last unrounded input. It is 0 on the first frame, which is the slot's
        // starting value, and after that it alternates between 3.4 and 3.3.
        EXPECT_EQ(r.zazorRight.previous, i == 0 ? 0.0f : (i % 2 ? 3.4f : 3.3f)) << i;
    }
    // The -1 that stands for "no rail length" in frames before version 8 is
    // no stuck sensor.
    VFrameDecoder old(Context(false, 5));
    for (int i = 0; i < 20; ++i) {
        const R r = old.Decode(AllDistinct(7).Frame());
        EXPECT_FALSE(r.railLenLeft.corrupt || r.railLenRight.corrupt) << i;
        // At version 7, shnl02 is a channel filled from the frame, so its constant value is
        // flagged from the 7th frame (i = 6).
        EXPECT_EQ(r.shnl02.corrupt, i >= 6) << i;  // a real channel of the frame
    }
    // A new ride starts fresh.
    ride.Reset();
    EXPECT_EQ(ride.Decode(stuck).width.repeats, 0u);
}

// A receiver decodes each block into the records it keeps: a record decoded
// in place is the one a fresh decode gives, runs included, with nothing of
// what the record held before (the fields the decoders leave included).
TEST(FrameDecoderTest, DecodingInPlaceGivesTheRecordOfAFreshDecode)
{
    VFrameDecoder fresh(Context(false, 3));
    VFrameDecoder inPlace(Context(false, 3));
    // One record reused for all frames. Before each decode, lines below set fields that no decoder
    // is shown to fill, so anything left from an earlier decode or the record's own contents would
    // show up.
    VMvImportedParameter kept;
    for (int i = 0; i < 8; ++i) {
        const VMeasurementFrame frame =
            (i < 5 ? AllDistinct(9).Set(L"width", 1530) : AllDistinct(7).Set(L"level", i)).Frame();
        kept.spare1.value = 99.0f;
        kept.spare1.corrupt = true;
        kept.versionFlag = true;
        kept.sideway = true;
        kept.rideTime = 7;
        const R expected = fresh.Decode(frame);
        inPlace.DecodeInPlace(frame, kept);
        for (const Route& route : Routes())
            EXPECT_EQ(route.get(kept), route.get(expected)) << route.field << " " << i;
        EXPECT_EQ(kept.width.repeats, expected.width.repeats) << i;
        EXPECT_EQ(kept.width.corrupt, expected.width.corrupt) << i;
        EXPECT_EQ(kept.level.repeats, expected.level.repeats) << i;
        EXPECT_EQ(kept.version, expected.version) << i;
        EXPECT_EQ(kept.spare1.value, expected.spare1.value) << i;
        EXPECT_EQ(kept.spare1.corrupt, expected.spare1.corrupt) << i;
        EXPECT_EQ(kept.versionFlag, expected.versionFlag) << i;
        EXPECT_EQ(kept.sideway, expected.sideway) << i;
    }
    EXPECT_TRUE(kept.width.corrupt || kept.version == 7);
}

TEST(FrameDecoderTest, RideFramesDecodeCleanly)
{
    // VRideMaker gives the frames of one generated ride by index; 5000 frames give the run check
    // enough frames to build long runs.
    const testing_support::VRideMaker maker;
    VFrameDecoder ride(Context());
    double last = 0;
    for (std::size_t i = 0; i < 5000; ++i) {
        const R r = ride.Decode(maker.Frame(i));
        ASSERT_EQ(CheckDecodedRecord(r), "") << i;
        // A generated ride has no stuck channel and nothing out of range.
        for (const VFloatSlot* s : {&r.pitLeft, &r.pitRight, &r.richLeft, &r.richRight, &r.width, &r.uniWear,
                                    &r.widthFront, &r.widthBack, &r.wearLeft, &r.wearRight, &r.tempLeft,
                                    &r.tempRight, &r.level, &r.gradient, &r.uskVert, &r.uskHor, &r.uskLinear,
                                    &r.latitude, &r.longitude, &r.curv, &r.kurs, &r.kren, &r.tangage, &r.zazorLeft,
                                    &r.zazorRight, &r.magZazorLeft, &r.magZazorRight, &r.shnl02, &r.shnr02,
                                    &r.shnl07, &r.shnr07, &r.shnl15, &r.shnr15, &r.railLenLeft, &r.railLenRight,
                                    &r.pprIznVertRight, &r.pprIznVertLeft, &r.ppr.width, &r.ppr.iznLeft,
                                    &r.ppr.iznRight, &r.ppr.podLeft, &r.ppr.podRight, &r.ppr.nakLeft,
                                    &r.ppr.nakRight, &r.ppr.iznIntLeft, &r.ppr.iznIntRight, &r.ppr.iznExtLeft,
                                    &r.ppr.iznExtRight, &r.uskBuksXLeft, &r.uskBuksYLeft, &r.uskBuksZLeft,
                                    &r.uskBuksXRight, &r.uskBuksYRight, &r.uskBuksZRight, &r.rkvLeft, &r.rkvRight,
                                    &r.bkLeft, &r.bkRight})
            ASSERT_FALSE(s->corrupt) << i << " " << GetParameterKey(s->code);
        for (const VDoubleSlot* s : {&r.gpsTime, &r.gpsLatitude, &r.gpsLongitude, &r.gpsAltitude})
            ASSERT_FALSE(s->corrupt) << i << " " << GetParameterKey(s->code);
        if (i > 0) {
            // In the generated ride absCoord advances by 0.25 per frame.
            EXPECT_NEAR(r.absCoord - last, 0.25, 1e-9);
        }
        last = r.absCoord;
        // The path counter must agree with trunc(wayPassed / 0.05f), where 0.05 is the way step of
        // the generated ride.
        EXPECT_EQ(r.dppFromWay, static_cast<std::int32_t>(std::trunc(r.wayPassed / 0.05f)));
    }
}

// Whatever the bytes, both decoders give a record within the limits
// (AddressSanitizer watches the reads).
TEST(FrameDecoderTest, RandomFramesStayWithinLimits)
{
    // A fixed seed makes any failing frame reproducible from its index.
    std::mt19937 random(18);
    std::vector<std::uint8_t> bytes(VMeasurementFrame::kSize);
    for (int i = 0; i < 3000; ++i) {
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        std::wstring error;
        // Any kSize bytes make a frame, so the check is only that both decoders keep the record
        // within limits.
        auto frame = VMeasurementFrame::FromBuffer(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(frame);
        ASSERT_EQ(CheckDecodedRecord(DecodeFull(*frame)), "") << i;
        ASSERT_EQ(CheckDecodedRecord(DecodePprOnly(*frame)), "") << i;
    }
}

}  // namespace

}  // namespace framedecoder_test
