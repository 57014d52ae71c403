#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "calclib/detection/jointfusion.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"

namespace jointfusion_test {

using testing_support::DrainAfterFlush;
using testing_support::FakeRideSituation;
using testing_support::LogCapture;
using testing_support::MakeTestRideContext;
using testing_support::TakeReady;

using Frame = std::shared_ptr<VMvParameter>;

// Frames every 0.25 m from 0 with no joint reading.
std::vector<Frame> Track(double length, double step = 0.25)
{
    std::vector<Frame> frames;
    for (int i = 0; i * step <= length + 1e-9; ++i) {
        auto f = std::make_shared<VMvParameter>();
        f->absCoord = i * step;
        frames.push_back(f);
    }
    return frames;
}

Frame& At(std::vector<Frame>& frames, double x, double step = 0.25)
{
    return frames.at(static_cast<std::size_t>(std::lround(x / step)));
}

// Everything the stage gives, during the data and after Flush; every frame
// must leave once, in order.
std::vector<Frame> PassAll(VJointFrameStage& stage, const std::vector<Frame>& frames)
{
    std::vector<Frame> out;
    for (const Frame& f : frames) {
        stage.Put(f);
        for (const Frame& g : TakeReady(stage))
            out.push_back(g);
    }
    for (const Frame& g : DrainAfterFlush(stage))
        out.push_back(g);
    EXPECT_EQ(out, frames);
    return out;
}

// ------------------------------------------------------ pairing calculators

std::unique_ptr<VPairingCalculator> MakePairing(std::size_t row)
{
    switch (row) {
    case 0: return std::make_unique<VZazorCalculatorLeft>();
    case 1: return std::make_unique<VZazorCalculatorRight>();
    case 2: return std::make_unique<VRailCalculatorLeft>();
    case 3: return std::make_unique<VRailCalculatorRight>();
    case 4: return std::make_unique<VButtstrapCalculatorLeft>();
    default: return std::make_unique<VButtstrapCalculatorRight>();
    }
}

void SetItem(const VPairingRow& row, VMvParameter& f)
{
    if (row.itemSlot)
        (f.*row.itemSlot).value = 25.0f;
    else
        f.marks[row.itemFlag] = true;
}

bool HasItem(const VPairingRow& row, const VMvParameter& f)
{
    return row.itemSlot ? (f.*row.itemSlot).value == 25.0f : f.marks[row.itemFlag];
}

TEST(PairingCalculators, TheTableNamesTheItemsAndAnchorsOfEachRail)
{
    const auto table = GetPairingTable();
    ASSERT_EQ(table.size(), 6u);
    using P = VMvImportedParameter;
    const std::wstring names[] = {L"VZazorCalculatorLeft", L"VZazorCalculatorRight", L"VRailCalculatorLeft",
                                  L"VRailCalculatorRight", L"VButtstrapCalculatorLeft", L"VButtstrapCalculatorRight"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(table[i].stageClass, names[i]);
        EXPECT_EQ(MakePairing(i)->GetRow().stageClass, names[i]);
    }
    EXPECT_EQ(table[0].itemSlot, &P::magZazorLeft);
    EXPECT_EQ(table[1].itemSlot, &P::magZazorRight);
    EXPECT_EQ(table[2].itemSlot, &P::railLenLeft);
    EXPECT_EQ(table[3].itemSlot, &P::railLenRight);
    EXPECT_EQ(table[4].itemFlag, VMvParameter::kButtStrapLeftFlag);
    EXPECT_EQ(table[5].itemFlag, VMvParameter::kButtStrapRightFlag);
    EXPECT_EQ(table[0].anchors[0], &P::zazorLeft);
    EXPECT_EQ(table[0].anchors[1], nullptr);
    EXPECT_EQ(table[1].anchors[0], &P::zazorRight);
    for (std::size_t i : {2u, 4u}) {
        EXPECT_EQ(table[i].anchors[0], &P::zazorLeft) << i;
        EXPECT_EQ(table[i].anchors[1], &P::magZazorLeft) << i;
        EXPECT_EQ(table[i + 1].anchors[0], &P::zazorRight) << i;
        EXPECT_EQ(table[i + 1].anchors[1], &P::magZazorRight) << i;
    }
}

TEST(PairingCalculators, DistancesComeFromTheirOwnTuningValues)
{
    const VJointFusionTuning tuning{.zazorDistance = 1, .railLengthDistance = 2, .buttStrapDistance = 3};
    EXPECT_EQ(VZazorCalculatorRight(tuning).GetDistance(), 1);
    EXPECT_EQ(VRailCalculatorLeft(tuning).GetDistance(), 2);
    EXPECT_EQ(VButtstrapCalculatorRight(tuning).GetDistance(), 3);
}

TEST(PairingCalculators, MoveAnItemWithinTheDistanceOfAnAnchorOntoIt)
{
    struct Case {
        double anchorAt, itemAt;
        std::size_t anchor;  // which anchor channel of the row
        bool moved;
    };
    const Case cases[] = {
        {2, 5, 0, true},   // 3 m after
        {2, 7, 0, true},   // the distance
        // The pairing is tried before the distance lets the frames go: a
        // reading on the first frame beyond the distance still pairs.
        {2, 7.25, 0, true},
        {2, 7.5, 0, false},  // beyond that
        {2, 8, 0, false},    // 6 m after: both stay
        {5, 2, 0, true},     // 3 m before
        {7.25, 2, 0, true},
        {7.5, 2, 0, false},
        {2, 5, 1, true},      // the magnetic gap anchors too
        {2, 2, 0, false},     // on one frame: pairs with itself
    };
    for (std::size_t row = 0; row < 6; ++row) {
        const VPairingRow& r = GetPairingTable()[row];
        for (const Case& c : cases) {
            if (c.anchor == 1 && !r.anchors[1])
                continue;
            auto frames = Track(12);
            SetItem(r, *At(frames, c.itemAt));
            (At(frames, c.anchorAt).get()->*r.anchors[c.anchor]).value = 4.0f;
            auto stage = MakePairing(row);
            PassAll(*stage, frames);
            const std::wstring what = std::wstring(r.stageClass) + L" anchor " + std::to_wstring(c.anchorAt) +
                                      L" item " + std::to_wstring(c.itemAt);
            if (c.moved) {
                EXPECT_TRUE(HasItem(r, *At(frames, c.anchorAt))) << what;
                EXPECT_FALSE(HasItem(r, *At(frames, c.itemAt))) << what;
            } else {
                EXPECT_TRUE(HasItem(r, *At(frames, c.itemAt))) << what;
            }
            int items = 0;
            for (const Frame& f : frames)
                items += HasItem(r, *f) ? 1 : 0;
            EXPECT_EQ(items, 1) << what;
            EXPECT_EQ((At(frames, c.anchorAt).get()->*r.anchors[c.anchor]).value, 4.0f) << what;
        }
    }
}

TEST(PairingCalculators, ReadingsOfZeroAndTheReleaseOnPairing)
{
    struct Case {
        std::size_t row;
        float item;    // the item's value (slot rows)
        float anchor;  // the anchor's value
        bool moved;
    };
    const Case cases[] = {
        {0, 0.0f, 4.0f, true},   // a magnetic gap of 0 is a reading
        {1, 0.0f, 0.0f, true},   // and a gap of 0 an anchor
        {2, 0.0f, 4.0f, false},  // a rail length of 0 is none
        {3, 0.5f, 0.0f, true},   // just above 0 is one
        {4, 0.0f, 0.0f, true},   // the strap onto a gap of 0
    };
    for (const Case& c : cases) {
        const VPairingRow& r = GetPairingTable()[c.row];
        auto frames = Track(4);
        VMvParameter& anchor = *At(frames, 1);
        VMvParameter& item = *At(frames, 3);
        (anchor.*r.anchors[0]).value = c.anchor;
        if (r.itemSlot)
            (item.*r.itemSlot).value = c.item;
        else
            item.marks[r.itemFlag] = true;
        auto stage = MakePairing(c.row);
        for (const Frame& f : frames) {
            stage->Put(f);
            if (f.get() == &item && c.moved) {
                EXPECT_EQ(stage->GetHeldCount(), 0u) << c.row;  // the pair leaves at once
                EXPECT_EQ(TakeReady(*stage).size(), 13u) << c.row;  // all so far
            }
        }
        DrainAfterFlush(*stage);
        const bool onAnchor = r.itemSlot ? (anchor.*r.itemSlot).value == c.item : anchor.marks[r.itemFlag];
        EXPECT_EQ(onAnchor, c.moved) << c.row;
    }
}

TEST(PairingCalculators, AMovedSlotTakesEverythingButItsCode)
{
    auto frames = Track(6);
    VMvParameter& gap = *At(frames, 1);
    VMvParameter& magnetic = *At(frames, 4);
    gap.zazorLeft.value = 3.0f;
    gap.magZazorLeft.code = 111;
    magnetic.magZazorLeft.code = 222;
    magnetic.magZazorLeft.value = 0.0f;
    magnetic.magZazorLeft.Update(7.0f, true, -1);
    magnetic.magZazorLeft.repeats = 5;
    VZazorCalculatorLeft stage;
    PassAll(stage, frames);
    EXPECT_EQ(gap.magZazorLeft.value, 7.0f);
    EXPECT_EQ(gap.magZazorLeft.previous, 0.0f);
    EXPECT_EQ(gap.magZazorLeft.repeats, 5u);
    EXPECT_TRUE(gap.magZazorLeft.corrupt);
    EXPECT_TRUE(gap.magZazorLeft.corruptIn);
    EXPECT_EQ(gap.magZazorLeft.code, 111);
    EXPECT_EQ(magnetic.magZazorLeft.value, -1.0f);
    EXPECT_EQ(magnetic.magZazorLeft.code, 222);
}

TEST(PairingCalculators, FramesWithoutAReadingLeaveAtOnceAndARailLengthOfZeroWaits)
{
    // Nothing on the frame: it leaves with its Put.
    {
        VRailCalculatorLeft stage;
        for (const Frame& f : Track(1)) {
            stage.Put(f);
            EXPECT_EQ(TakeReady(stage).size(), 1u);
        }
    }
    // A rail length of 0 is no reading but not "none" either: it holds the
    // head until the distance lets it go.
    auto frames = Track(8);
    frames[0]->railLenLeft.value = 0.0f;
    VRailCalculatorLeft stage;
    std::size_t released = 0;
    for (const Frame& f : frames) {
        stage.Put(f);
        const std::size_t now = TakeReady(stage).size();
        if (f->absCoord <= 5.0) {
            EXPECT_EQ(now, 0u) << f->absCoord;
        } else if (f->absCoord == 5.25) {
            EXPECT_EQ(now, 22u);
        }
        released += now;
    }
    EXPECT_EQ(released, frames.size());
    EXPECT_EQ(frames[0]->railLenLeft.value, 0.0f);
}

TEST(PairingCalculators, ACoordinateThatIsNoNumberHoldsNothing)
{
    auto frames = Track(1);
    frames[0]->zazorLeft.value = 2.0f;
    frames[0]->absCoord = NAN;
    VZazorCalculatorLeft stage;
    stage.Put(frames[0]);
    EXPECT_EQ(stage.GetHeldCount(), 0u);
    EXPECT_TRUE(stage.Ready());
}

// ---------------------------------------------------------------- validators

TEST(ZazorValidator, AnyIndicationGivesAGapAndFewerThanTwoMakeItCorrupt)
{
    struct Case {
        float gap, magnetic;
        bool strap;
        bool detection;  // ZAZOR_CORRUPT_DETECTION
        bool corruptBefore;
        float gapAfter;
        bool corruptAfter;
    };
    const Case cases[] = {
        {-1, 2, false, true, false, 0, true},     // magnetic only: 0 mm, corrupt
        {-1, 2, false, false, false, 0, false},   // without the detection: not
        {-1, 2, false, false, true, 0, true},     // a corrupt flag is never cleared
        {3, 2, false, true, false, 3, false},     // two: left alone
        {3, 2, false, true, true, 3, true},       // two: left alone, also when corrupt
        {3, 0, false, true, false, 3, true},      // a magnetic 0 is no indication
        {3, 0.5f, false, true, false, 3, false},  // just above 0 is
        {0.5f, 2, false, true, false, 0.5f, false},  // a gap above 0 stays
        {0, -1, true, true, false, 0, false},     // a gap of 0 counts
        {-1, -1, true, true, false, 0, true},     // the strap alone
        {-1, 2, true, true, false, 0, false},     // strap and magnetic
        {-1, -1, false, true, false, -1, true},   // nothing: no gap, corrupt
        {-1, -1, false, false, false, -1, false},
    };
    for (int side : {-1, 1}) {
        for (const Case& c : cases) {
            FakeRideSituation situation;
            const VRideContext context =
                MakeTestRideContext(situation, {.values = {{L"ZAZOR_CORRUPT_DETECTION", c.detection ? L"Да" : L"Нет"}}});
            VZazorValidator validator(context, side);
            EXPECT_EQ(validator.GetSide(), side);
            auto f = std::make_shared<VMvParameter>();
            VFloatSlot& gap = side < 0 ? f->zazorLeft : f->zazorRight;
            VFloatSlot& other = side < 0 ? f->zazorRight : f->zazorLeft;
            gap.value = c.gap;
            gap.corrupt = c.corruptBefore;
            other.corrupt = false;
            (side < 0 ? f->magZazorLeft : f->magZazorRight).value = c.magnetic;
            f->marks[side < 0 ? VMvParameter::kButtStrapLeftFlag : VMvParameter::kButtStrapRightFlag] = c.strap;
            // The other rail's readings do not count.
            (side < 0 ? f->magZazorRight : f->magZazorLeft).value = 9;
            validator.Put(f);
            ASSERT_EQ(TakeReady(validator).size(), 1u);
            EXPECT_EQ(gap.value, c.gapAfter) << side << ' ' << c.gap << ' ' << c.magnetic << ' ' << c.strap;
            EXPECT_EQ(gap.corrupt, c.corruptAfter) << side << ' ' << c.gap << ' ' << c.magnetic << ' ' << c.strap;
            EXPECT_FALSE(other.corrupt);
            EXPECT_EQ(other.value, -1.0f);
        }
    }
}

TEST(JointValidator, FewerThanTwoIndicationsOfBothRailsMarkTheFourGaps)
{
    struct Case {
        const char* what;
        void (*set)(VMvParameter&);
        bool marked;
    };
    const Case cases[] = {
        {"right gap only", [](VMvParameter& f) { f.zazorRight.value = 5; }, true},
        {"nothing", [](VMvParameter&) {}, true},
        {"right gap, left magnetic",
         [](VMvParameter& f) {
             f.zazorRight.value = 5;
             f.magZazorLeft.value = 1;
         },
         false},
        {"magnetic 0 is none",
         [](VMvParameter& f) {
             f.zazorRight.value = 5;
             f.magZazorLeft.value = 0;
         },
         true},
        {"two straps",
         [](VMvParameter& f) {
             f.marks[VMvParameter::kButtStrapLeftFlag] = true;
             f.marks[VMvParameter::kButtStrapRightFlag] = true;
         },
         false},
        {"gaps of 0 count",
         [](VMvParameter& f) {
             f.zazorLeft.value = 0;
             f.zazorRight.value = 0;
         },
         false},
        {"a right magnetic 0 is none",
         [](VMvParameter& f) {
             f.zazorLeft.value = 3;
             f.magZazorRight.value = 0;
         },
         true},
        {"right magnetic and strap",
         [](VMvParameter& f) {
             f.magZazorRight.value = 0.5f;
             f.marks[VMvParameter::kButtStrapRightFlag] = true;
         },
         false},
        {"a right rail-profile gap of 0 counts",
         [](VMvParameter& f) {
             f.ppr.zazorRight.value = 0;
             f.zazorLeft.value = 1;
         },
         false},
        {"rail-profile gaps",
         [](VMvParameter& f) {
             f.ppr.zazorLeft.value = 0;
             f.ppr.zazorRight.value = 2;
         },
         false},
        {"rail-profile joint channels do not count",
         [](VMvParameter& f) {
             f.zazorLeft.value = 1;
             f.ppr.stepVertLeft.value = 1;
             f.ppr.stepHorRight.value = 1;
         },
         true},
    };
    for (const Case& c : cases) {
        auto f = std::make_shared<VMvParameter>();
        for (VFloatSlot* s : {&f->zazorLeft, &f->zazorRight, &f->ppr.zazorLeft, &f->ppr.zazorRight})
            s->corrupt = false;
        c.set(*f);
        VJointValidator validator;
        validator.Put(f);
        ASSERT_EQ(TakeReady(validator).size(), 1u);
        for (VFloatSlot* s : {&f->zazorLeft, &f->zazorRight, &f->ppr.zazorLeft, &f->ppr.zazorRight})
            EXPECT_EQ(s->corrupt, c.marked) << c.what;
    }
    // Never cleared.
    auto f = std::make_shared<VMvParameter>();
    f->zazorLeft.value = 3;
    f->zazorRight.value = 3;
    f->zazorLeft.corrupt = true;
    VJointValidator validator;
    validator.Put(f);
    EXPECT_TRUE(f->zazorLeft.corrupt);
}

// ----------------------------------------------------------- joint calculator

TEST(JointCalculator, MovesEveryReadingOfAGroupOntoTheFrameNearestItsCentre)
{
    auto frames = Track(12);
    At(frames, 0)->marks[VMvParameter::kButtStrapLeftFlag] = true;
    VMvParameter& gap = *At(frames, 4);
    gap.zazorLeft.value = 3.0f;
    gap.zazorLeft.code = 111;
    gap.zazorLeft.corrupt = true;
    At(frames, 6)->magZazorLeft.value = 2.0f;
    VMvParameter& anchor = *At(frames, 3.25);
    anchor.zazorLeft.code = 222;
    anchor.zazorLeft.corrupt = false;

    LogCapture log;
    {
        VJointCalculator stage;
        PassAll(stage, frames);
        // Centre 3.33 m: the frame at 3.25 takes all three.
        EXPECT_TRUE(anchor.marks[VMvParameter::kButtStrapLeftFlag]);
        EXPECT_EQ(anchor.zazorLeft.value, 3.0f);
        EXPECT_EQ(anchor.magZazorLeft.value, 2.0f);
        // The slot moved whole but for its code.
        EXPECT_TRUE(anchor.zazorLeft.corrupt);
        EXPECT_EQ(anchor.zazorLeft.code, 222);
        EXPECT_FALSE(gap.zazorLeft.corrupt);
        EXPECT_EQ(gap.zazorLeft.code, 111);
        EXPECT_EQ(gap.zazorLeft.value, -1.0f);
        EXPECT_FALSE(At(frames, 0)->marks[VMvParameter::kButtStrapLeftFlag]);
        EXPECT_EQ(At(frames, 6)->magZazorLeft.value, -1.0f);

        const std::pair<std::size_t, double> offsets[] = {{0, -3.25}, {8, 0.75}, {10, 2.75}};
        for (const auto& [kind, offset] : offsets) {
            EXPECT_EQ(stage.GetOffsets(kind).GetCount(), 1u) << kind;
            EXPECT_DOUBLE_EQ(stage.GetOffsets(kind).GetSum(), offset) << kind;
        }
        EXPECT_EQ(stage.GetOffsets(9).GetCount(), 0u);
    }
    const auto lines = log.TextsAtLevel(VLOG_DEBUG);
    const auto header = std::find(lines.begin(), lines.end(), L"Фазировка стыков:");
    ASSERT_NE(header, lines.end());
    ASSERT_GE(lines.end() - header, 13);
    EXPECT_EQ(header[1], L"1 -3.25 0");
    EXPECT_EQ(header[2], L"0 0 0");
    EXPECT_EQ(header[9], L"1 0.75 0");
    EXPECT_EQ(header[11], L"1 2.75 0");
    EXPECT_FALSE(log.Contains(L"VJointCalculator: Необработанные данные..."));
}

TEST(JointCalculator, OnEqualDistancesTheOlderFrameTakesTheJoint)
{
    auto frames = Track(12);
    frames[0]->zazorRight.value = 0.0f;  // a gap of 0 is a reading
    frames[1]->marks[VMvParameter::kButtStrapRightFlag] = true;
    VJointCalculator stage;
    PassAll(stage, frames);
    // Centre 0.125 m: both frames lie as near; the older takes both.
    EXPECT_EQ(frames[0]->zazorRight.value, 0.0f);
    EXPECT_TRUE(frames[0]->marks[VMvParameter::kButtStrapRightFlag]);
    EXPECT_FALSE(frames[1]->marks[VMvParameter::kButtStrapRightFlag]);
    EXPECT_EQ(stage.GetOffsets(1).GetCount(), 1u);
    EXPECT_DOUBLE_EQ(stage.GetOffsets(1).GetSum(), 0.25);
}

TEST(JointCalculator, ANewGroupKnowsOnlyItsOwnKinds)
{
    // The strap of the second joint pairs though the first group is gone.
    auto frames = Track(30);
    At(frames, 0)->zazorLeft.value = 3.0f;
    At(frames, 1)->magZazorLeft.value = 2.0f;
    At(frames, 20)->zazorLeft.value = 4.0f;
    At(frames, 22)->marks[VMvParameter::kButtStrapLeftFlag] = true;
    VJointCalculator stage;
    PassAll(stage, frames);
    EXPECT_EQ(At(frames, 21)->zazorLeft.value, 4.0f);
    EXPECT_TRUE(At(frames, 21)->marks[VMvParameter::kButtStrapLeftFlag]);
    EXPECT_EQ(stage.GetOffsets(0).GetCount(), 1u);
}

TEST(JointCalculator, ARepeatedKindClosesTheGroup)
{
    auto frames = Track(8);
    At(frames, 0)->zazorLeft.value = 4.0f;
    At(frames, 1)->magZazorLeft.value = 2.0f;
    At(frames, 3)->zazorLeft.value = 5.0f;
    VJointCalculator stage;
    PassAll(stage, frames);
    // The first joint stands at 0.5 m; the second gap alone stays.
    EXPECT_EQ(At(frames, 0.5)->zazorLeft.value, 4.0f);
    EXPECT_EQ(At(frames, 0.5)->magZazorLeft.value, 2.0f);
    EXPECT_EQ(At(frames, 3)->zazorLeft.value, 5.0f);
    EXPECT_EQ(stage.GetOffsets(8).GetCount(), 1u);
}

TEST(JointCalculator, AGroupSpansTheBufferLengthAndOneFrameMore)
{
    // The span is judged on the frames held before the new one joins: a
    // reading 10.25 m after the first still joins, 10.5 m does not.
    for (const auto& [at, paired] : {std::pair{10.25, true}, std::pair{10.5, false}}) {
        auto frames = Track(14);
        frames[0]->zazorRight.value = 4.0f;
        At(frames, at)->magZazorRight.value = 2.0f;
        VJointCalculator stage;
        PassAll(stage, frames);
        EXPECT_EQ(stage.GetOffsets(11).GetCount(), paired ? 1u : 0u) << at;
        EXPECT_EQ(At(frames, at)->magZazorRight.value, paired ? -1.0f : 2.0f) << at;
    }
}

TEST(JointCalculator, ARepeatedLeftStrapClosesTheGroup)
{
    auto frames = Track(8);
    At(frames, 0)->marks[VMvParameter::kButtStrapLeftFlag] = true;
    At(frames, 1)->magZazorLeft.value = 2.0f;
    At(frames, 3)->marks[VMvParameter::kButtStrapLeftFlag] = true;
    VJointCalculator stage;
    PassAll(stage, frames);
    EXPECT_TRUE(At(frames, 0.5)->marks[VMvParameter::kButtStrapLeftFlag]);
    EXPECT_TRUE(At(frames, 3)->marks[VMvParameter::kButtStrapLeftFlag]);
}

TEST(JointStages, RefuseANullFrameAndReportHeldFramesWhenDestroyed)
{
    FakeRideSituation situation;
    const VRideContext context = MakeTestRideContext(situation);
    VJointCalculator calculator;
    VJointValidator jointValidator;
    VZazorValidator zazorValidator(context, -1);
    for (VJointFrameStage* stage : std::initializer_list<VJointFrameStage*>{&calculator, &jointValidator, &zazorValidator})
        EXPECT_ANY_THROW(stage->Put(nullptr));
    for (std::size_t row = 0; row < 6; ++row)
        EXPECT_ANY_THROW(MakePairing(row)->Put(nullptr));
    VRideContext noOptions = context;
    noOptions.detectOptions = nullptr;
    EXPECT_ANY_THROW(VZazorValidator(noOptions, 1));

    LogCapture log;
    {
        auto frames = Track(1);
        frames[0]->zazorLeft.value = 1.0f;
        VZazorCalculatorLeft pairing;
        pairing.Put(frames[0]);
        VJointCalculator joints;
        joints.Put(frames[0]);
    }
    EXPECT_TRUE(log.Contains(1, L"VZazorCalculatorLeft: Необработанные данные..."));
    EXPECT_TRUE(log.Contains(1, L"VJointCalculator: Необработанные данные..."));
}

TEST(JointCalculator, HoldsNothingWithoutAJointAndEverythingLeavesAtTheEnd)
{
    VJointCalculator stage;
    auto frames = Track(3);
    for (const Frame& f : frames) {
        stage.Put(f);
        EXPECT_EQ(TakeReady(stage).size(), 1u);
    }
    frames = Track(3);
    frames[0]->ppr.stepHorLeft.value = 0.0f;  // a rail-profile joint channel at 0 indicates
    for (const Frame& f : frames)
        stage.Put(f);
    EXPECT_FALSE(stage.Ready());
    EXPECT_EQ(stage.GetHeldCount(), frames.size());
    EXPECT_EQ(DrainAfterFlush(stage), frames);
}

}  // namespace jointfusion_test
