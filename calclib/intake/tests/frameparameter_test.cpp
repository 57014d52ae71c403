/*
 * Checks the frame record VMvImportedParameter and the chain record VMvParameter built from it:
 * default slot states, the Mirror side swap, how assignment, copying and the chain constructor
 * treat slot codes, and how the marks word becomes mark flags, mark kinds, event flags and
 * markers. Decoded() supplies a realistic record by setting named fields on a VFrameBuilder frame
 * and running DecodeFrameFull with a default context, so several tests compare against the values
 * set there. Each test builds its own records; no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <utility>

#include <cstdint>

#include "calclib/intake/framedecoder.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/testing/framebuilder.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

namespace frameparameter_test {

namespace {

using testing_support::VFrameBuilder;

// True when a slot is untouched: the given code and value, previous equal to value, no repeats,
// and both corruption flags set, so a fresh slot counts as corrupt until it is updated.
bool Initial(const VFloatSlot& s, std::int32_t code, float value)
{
    return s.code == code && s.value == value && s.previous == value && s.repeats == 0 && s.corrupt && s.corruptIn;
}

TEST(FrameRecordTest, InitialState)
{
    // A default frame record is invalid, with gpsStat and pprKadrCode at -1; most slots start at
    // 0, while several rail-profile slots start at fixed values such as ppr width 1520, nakRight
    // 5, ballast arm 600 and sleeper box 250, and some start at -1 with code 0.
    const VMvImportedParameter r;
    EXPECT_FALSE(r.valid);
    EXPECT_EQ(r.gpsStat, -1);
    EXPECT_TRUE(Initial(r.width, WIDTH, 0.0f));
    EXPECT_TRUE(Initial(r.zazorLeft, ZAZOR_LEFT, 0.0f));
    EXPECT_TRUE(Initial(r.spare1, 0, 0.0f));
    EXPECT_TRUE(Initial(r.bkRight, BK_RIGHT, 0.0f));
    EXPECT_EQ(r.gpsTime.code, GPS_TIME);
    EXPECT_EQ(r.pprKadrCode.value, -1);
    EXPECT_EQ(r.pprKadrCode.code, PPR_KADR_CODE);
    EXPECT_EQ(r.pprDpp.value, 0);
    EXPECT_TRUE(r.ppr.empty);
    EXPECT_TRUE(Initial(r.ppr.width, PPR_WIDTH, 1520.0f));
    EXPECT_TRUE(Initial(r.ppr.nakRight, PPR_NAK_RIGHT, 5.0f));
    EXPECT_TRUE(Initial(r.ppr.iznLeft, PPR_IZN_LEFT, 0.0f));
    EXPECT_TRUE(Initial(r.ppr.stepVertLeft, 0, -1.0f));
    EXPECT_TRUE(Initial(r.ppr.ballastArmRight, 0, 600.0f));
    EXPECT_TRUE(Initial(r.ppr.sleeperBoxLeft, 0, 250.0f));
    EXPECT_TRUE(Initial(r.ppr.zazorRight, 0, -1.0f));
    EXPECT_TRUE(Initial(r.ppr.equivCon, 0, 0.0f));
    EXPECT_EQ(r.ppr.intBRight.value, 0);

    // The chain record's differences.
    const VMvParameter p;
    // The chain record differs: gauge slots start at 1520, the gap, magnetic gap and rail length
    // slots start at -1 with code 0, normWidth is 1520, and spalaType, bridge and tunnel are -1.
    EXPECT_TRUE(Initial(p.width, WIDTH, 1520.0f));
    EXPECT_TRUE(Initial(p.widthFront, WIDTH_FRONT, 1520.0f));
    EXPECT_TRUE(Initial(p.widthBack, WIDTH_BACK, 1520.0f));
    for (const VFloatSlot* s : {&p.zazorLeft, &p.zazorRight, &p.spare3, &p.spare4, &p.magZazorLeft,
                                &p.magZazorRight, &p.railLenLeft, &p.railLenRight})
        EXPECT_TRUE(Initial(*s, 0, -1.0f));
    EXPECT_TRUE(Initial(p.level, LEVEL, 0.0f));
    EXPECT_EQ(p.normWidth, 1520.0f);
    EXPECT_EQ(p.spalaType, -1);
    EXPECT_EQ(p.bridge, -1);
    EXPECT_EQ(p.tunnel, -1);
    // Index 28 of computed is checked as a sample slot that starts at 0 with code 0.
    EXPECT_TRUE(Initial(p.computed[28], 0, 0.0f));
}

// Returns a record decoded from a frame with distinct values on each side, so that swaps and
// copies are visible in the comparisons.
VMvImportedParameter Decoded()
{
    VFrameBuilder b;
    b.Set(L"level", 12).Set(L"grad", -3).Set(L"curv", 40).Set(L"kurs", 1).Set(L"richLeft", 5).Set(L"richRight", -7);
    b.Set(L"pitLeft", 1).Set(L"pitRight", 2).Set(L"tempLeft", 10).Set(L"tempRight", 11);
    b.Set(L"wearLeft", 3).Set(L"wearRight", 4).Set(L"zazorLeft", 6).Set(L"zazorRight", 8);
    b.Set(L"mzRight", 9).Set(L"mzLeft", 10).Set(L"rkvLeft", 1.5).Set(L"rkvRight", 2.5);
    b.Set(L"bkLeft", 0.5).Set(L"bkRight", 0.25).Set(L"width", 1525).Set(L"pprWidth", 1522);
    b.Set(L"pprWearLeft", 1).Set(L"pprWearRight", 2).Set(L"pprPodLeft", 0.1).Set(L"pprPodRight", 0.2);
    b.Set(L"pprNakLeft", 0.3).Set(L"pprNakRight", 0.4).Set(L"pprWearIntLeft", 5).Set(L"pprWearIntRight", 6);
    b.Set(L"pprWearExtLeft", 7).Set(L"pprWearExtRight", 8).Set(L"wearVertLeft", 9).Set(L"wearVertRight", 10);
    // The mirror test expects the corrupt flag set by this bit to move from pitLeft to pitRight.
    b.Set(L"corrupt", 0x40);  // PIT_LEFT
    VMvImportedParameter r;
    DecodeFrameFull(r, b.Frame(), VFrameDecodeContext{});
    return r;
}

TEST(FrameRecordTest, MirrorSwapsSidesAndTwiceRestores)
{
    const VMvImportedParameter before = Decoded();
    VMvImportedParameter r = before;
    // Mirror negates level, gradient and curvature, turns kurs by pi and swaps each left/right
    // pair; for rich and bk the swapped value is also negated, e.g. bkLeft becomes -0.25 from
    // bkRight 0.25, while codes stay with their side.
    r.Mirror();
    EXPECT_EQ(r.level.value, -12.0f);
    EXPECT_EQ(r.gradient.value, 3.0f);
    EXPECT_EQ(r.curv.value, -40.0f);
    EXPECT_FLOAT_EQ(r.kurs.value, 1.0f + 3.1415927f);
    EXPECT_EQ(r.richLeft.value, 7.0f);  // the old right value, negated
    EXPECT_EQ(r.richRight.value, -5.0f);
    EXPECT_EQ(r.richLeft.code, RICH_LEFT);
    EXPECT_EQ(r.pitLeft.value, 2.0f);
    EXPECT_FALSE(r.pitLeft.corrupt);  // the flags travel with the value
    EXPECT_TRUE(r.pitRight.corrupt);
    EXPECT_EQ(r.pitRight.code, PIT_RIGHT);
    EXPECT_EQ(r.tempLeft.value, 11.0f);
    EXPECT_EQ(r.wearLeft.value, 4.0f);
    EXPECT_EQ(r.zazorLeft.value, 8.0f);
    EXPECT_EQ(r.magZazorLeft.value, 10.0f);
    EXPECT_EQ(r.rkvLeft.value, 2.5f);
    EXPECT_EQ(r.bkLeft.value, -0.25f);
    EXPECT_EQ(r.ppr.iznLeft.value, 2.0f);
    // The test expects podLeft 20 and nakLeft 40 after the swap, from pprPodRight 0.2 and
    // pprNakRight 0.4 set on the builder.
    EXPECT_FLOAT_EQ(r.ppr.podLeft.value, 20.0f);
    EXPECT_FLOAT_EQ(r.ppr.nakLeft.value, 40.0f);
    EXPECT_EQ(r.ppr.iznIntLeft.value, 6.0f);
    EXPECT_EQ(r.ppr.iznExtLeft.value, 8.0f);
    EXPECT_EQ(r.ppr.iznExtLeft.code, PPR_IZN_EXT_LEFT);
    // Not swapped: gauge, vertical wear, rail-profile gauge.
    EXPECT_EQ(r.width.value, 1525.0f);
    EXPECT_EQ(r.pprIznVertLeft.value, 9.0f);
    EXPECT_EQ(r.ppr.width.value, 1522.0f);
    // Only values change, never the previous values.
    EXPECT_EQ(r.level.previous, before.level.previous);

    // A second Mirror restores every swapped value and flag, but kurs is turned by pi again, so it
    // ends 2*pi away from its start rather than back at 1.
    r.Mirror();
    EXPECT_FLOAT_EQ(r.kurs.value, 1.0f + 2 * 3.1415927f);
    for (auto [a, b] : {std::pair{&r.level, &before.level}, {&r.gradient, &before.gradient}, {&r.curv, &before.curv},
                        {&r.richLeft, &before.richLeft}, {&r.richRight, &before.richRight},
                        {&r.pitLeft, &before.pitLeft}, {&r.zazorRight, &before.zazorRight},
                        {&r.bkRight, &before.bkRight}, {&r.ppr.nakRight, &before.ppr.nakRight}}) {
        EXPECT_EQ(a->value, b->value) << a->code;
        EXPECT_EQ(a->corrupt, b->corrupt) << a->code;
    }
}

TEST(FrameRecordTest, AssignmentKeepsCodesCopyTakesThem)
{
    const VMvImportedParameter source = Decoded();
    VMvParameter chain;
    // Assigning through the base reference copies values but leaves the chain record's own codes,
    // so zazorLeft keeps 0 instead of the frame's ZAZOR_LEFT.
    static_cast<VMvImportedParameter&>(chain) = source;
    EXPECT_EQ(chain.zazorLeft.code, 0);  // the chain record's own code
    EXPECT_EQ(chain.zazorLeft.value, 6.0f);
    // Copy construction into a frame record takes the codes of its source, here the chain's 0.
    const VMvImportedParameter copy(chain);
    EXPECT_EQ(copy.zazorLeft.code, 0);  // copying takes the source's code
}

TEST(FrameRecordTest, ChainRecordFromReceivedFrame)
{
    VMvImportedParameter source = Decoded();
    // Update writes a value and clears corruption; the spare slots are changed only to show that
    // the chain constructor ignores them.
    source.spare1.Update(99.0f, false, 0);
    source.spare3.Update(98.0f, false, 0);
    source.frameNumber = 17;
    source.ppr.impulseLeft.Update(4.0f, false, 0);
    // The chain constructor marks the record valid and takes frame number, coordinate, slot
    // values, corruption flags and the ppr block, which is then no longer empty.
    const VMvParameter p(source);
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.frameNumber, 17);
    EXPECT_EQ(p.absCoord, source.absCoord);
    EXPECT_EQ(p.level.value, 12.0f);
    EXPECT_EQ(p.level.code, LEVEL);
    EXPECT_EQ(p.zazorRight.value, 8.0f);
    EXPECT_FALSE(p.zazorRight.corrupt);
    EXPECT_EQ(p.zazorRight.code, 0);
    EXPECT_EQ(p.railLenLeft.code, 0);
    EXPECT_EQ(p.ppr.impulseLeft.value, 4.0f);
    EXPECT_FALSE(p.ppr.empty);
    // The spare slots are the chain's.
    EXPECT_TRUE(Initial(p.spare1, 0, 0.0f));
    EXPECT_TRUE(Initial(p.spare3, 0, -1.0f));
    EXPECT_EQ(p.normWidth, 1520.0f);
}

// Whatever codes the frame's slots carry, the chain record keeps its own,
// for slots of every kind and block, and takes everything else.
TEST(FrameRecordTest, ChainRecordKeepsItsCodesWhateverTheFrameCarries)
{
    VMvImportedParameter source = Decoded();
    const VMvParameter own;
    source.level.code = 9001;
    source.zazorLeft.code = 9002;
    source.gpsTime.code = 9003;
    source.pprKadrCode.code = 9004;
    source.ppr.equivCon.code = 9005;
    source.bkRight.code = 9006;
    source.spare2.code = 9007;
    // Update keeps the old value as previous: level goes from 12 to 3 with previous 12, and the
    // chain copy must carry value, previous, repeats and the corrupt flag while replacing the
    // code.
    source.level.Update(3.0f, false, -1);
    source.bkRight.Update(7.0f, false, -1);
    // Bit 0x40 of the marks word becomes mark flag 6, as in the bit table below.
    source.buttons = 0x40;
    const VMvParameter p(source);
    EXPECT_EQ(p.level.code, own.level.code);
    EXPECT_EQ(p.zazorLeft.code, 0);
    EXPECT_EQ(p.gpsTime.code, own.gpsTime.code);
    EXPECT_EQ(p.pprKadrCode.code, own.pprKadrCode.code);
    EXPECT_EQ(p.ppr.equivCon.code, own.ppr.equivCon.code);
    EXPECT_EQ(p.bkRight.code, own.bkRight.code);
    EXPECT_TRUE(Initial(p.spare2, 0, 0.0f));
    EXPECT_EQ(p.level.value, 3.0f);
    EXPECT_EQ(p.level.previous, 12.0f);
    EXPECT_EQ(p.level.repeats, source.level.repeats);
    EXPECT_FALSE(p.level.corrupt);
    EXPECT_EQ(p.bkRight.value, 7.0f);
    EXPECT_EQ(p.buttons, 0x40);
    EXPECT_TRUE(p.marks[6]);

    // The marks word given in place of the frame's.
    const VMvParameter filtered(source, 0);
    EXPECT_EQ(filtered.buttons, 0);
    EXPECT_FALSE(filtered.marks[6]);
    EXPECT_EQ(filtered.level.value, 3.0f);
}

TEST(FrameRecordTest, MarkFlagsAndEvents)
{
    VMvParameter p;
    EXPECT_FALSE(p.HasEventFlags());
    // Mark kind to mark flag: kind 0 uses flag 6, 1 flag 3, 2 flag 4, 3 flag 5, 4 flag 1;
    // GetMarkKindFlag is true only for the kind whose flag is set, and false for -1, 5 and 6.
    const std::pair<int, std::size_t> kinds[] = {{0, 6}, {1, 3}, {2, 4}, {3, 5}, {4, 1}};
    for (auto [kind, flag] : kinds) {
        VMvParameter q;
        q.marks[flag] = true;
        for (int k = -1; k <= 6; ++k)
            EXPECT_EQ(q.GetMarkKindFlag(k), k == kind) << kind << " " << k;
    }
    // HasEventFlags reports flags 4 and 7 through 12 only; the other flags, including kind flags
    // 1, 3, 5 and 6, do not count.
    for (std::size_t flag = 0; flag < VFlags15::Count; ++flag) {
        VMvParameter q;
        q.marks[flag] = true;
        EXPECT_EQ(q.HasEventFlags(), flag == 4 || (flag >= 7 && flag <= 12)) << flag;
    }
}

TEST(FrameRecordTest, MarksWordUnpackedIntoTheMarkFlags)
{
    // Bit of the marks word -> mark flag; bits 0x2000 and 0x4000 carry none.
    const std::pair<uint16_t, std::size_t> bits[] = {
        {0x4, 1},    {0x8, 2},     {0x10, 3},    {0x20, 4},    {0x80, 5},     {0x40, 6},    {0x1, 7},
        {0x2, 8},    {0x100, 9},   {0x200, 10},  {0x800, 11},  {0x400, 12},   {0x8000, 13}, {0x1000, 14},
        {0x2000, 0}, {0x4000, 0}};
    for (auto [bit, flag] : bits) {
        VMvImportedParameter received;
        received.buttons = bit;
        // Building a chain record unpacks buttons, so a word with one bit set yields exactly one
        // mark flag, or none for 0x2000 and 0x4000.
        const VMvParameter p(received);
        for (std::size_t f = 0; f < VFlags15::Count; ++f)
            EXPECT_EQ(p.marks[f], flag != 0 && f == flag) << std::hex << bit << " " << f;
    }
    VMvImportedParameter received;
    // Bits 0x8000 and 0x1000 together must set both butt strap flags.
    received.buttons = 0x8000 | 0x1000;
    const VMvParameter p(received);
    EXPECT_TRUE(p.marks[VMvParameter::kButtStrapLeftFlag] && p.marks[VMvParameter::kButtStrapRightFlag]);
}

TEST(FrameRecordTest, MarkersByEnabledKind)
{
    VDetectOptions options;
    // RFID correction gets the value "Нет" and GPS correction its first choice, which the
    // assertion requires not to read as no.
    options.GetOption(L"COORDINATES_CORRECTION_RFID").SetValue(L"Нет");
    options.GetOption(L"COORDINATES_CORRECTION_GPS").SetValue(options.GetOption(L"COORDINATES_CORRECTION_GPS").GetChoice(0));
    ASSERT_FALSE(options.GetOption(L"COORDINATES_CORRECTION_GPS").IsNo());

    VMvParameter p;
    EXPECT_FALSE(p.HasMarkers());
    // Adds types 0 to 9 at coordinate 100 plus type; under these options only types 1, 2, 3, 6, 7
    // and 8 are kept, e.g. type 6 at 106.
    for (int type = 0; type <= 9; ++type)
        p.AddMarker(type, 100 + type, options);
    // markers is keyed by type, so type 1 keeps 101 and 555 is dropped.
    p.AddMarker(1, 555, options);  // a kind already there is not replaced
    const std::map<std::int32_t, std::int64_t> expected = {{1, 101}, {2, 102}, {3, 103}, {6, 106}, {7, 107}, {8, 108}};
    EXPECT_EQ(p.markers, expected);
    EXPECT_TRUE(p.HasMarkers());
}

}  // namespace

}  // namespace frameparameter_test
