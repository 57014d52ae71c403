/*
 * Tests for VPositionAnalyser, driving each frame through the same sequence the ride uses: keep
 * the previous frame, set the new one, compute directions, then look up the position texts in the
 * a-priori way. They check several things. Texts come from the corrected coordinate. A revision
 * number moves exactly when the published info changes, while the previous info trails by one
 * frame. Direction signs and the side swap follow from coordinate steps. A part end is flagged
 * where the crossover value changes within one part. The binary coordinate answers carry frame and
 * text values at fixed byte offsets. The message queue works as a data output.
 */
#include "calclib/ridecontrol/positionanalyser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/version.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"

namespace positionanalyser_test {

// Two kilometres 101 and 102 from 0 m, one track distance, a station on the
// second kilometre, a line class on the first, a left welded rail over both.
VAprinfo MakeTestWay()
{
    // The way's records below use absolute metres from 0, so the station over [1200, 1800) lies on
    // the second kilometre and the line class over [0, 1000) on the first.
    VAprinfo a = testing_support::MakeWay(101, 2);
    a.dirCode = L"12345";
    a.dirName = L"Москва - Тверь";
    a.wayName = L"1";
    a.dirType = 0;
    VAprinfoDistRecord pch;
    pch.base = 0;
    pch.end = 2000;
    pch.pchCode = L"17";
    pch.pchName = L"Тверская";
    pch.roadCode = 17;
    pch.roadName = L"Октябрьская";
    a.pchList.Add(pch);
    VAprinfoPntRecord station;
    // Only [1200, 1800) is covered, so a frame at 600 finds no station and reports code 0.
    station.base = 1200;
    station.end = 1800;
    station.isThere = true;
    station.name = L"Тверь";
    station.code = 4321;
    a.pntList.Add(station);
    VAprinfoLineClassRecord line;
    line.base = 0;
    // Ends at 1000, so a frame at 1500 gets the "not set" class and specialisation texts instead
    // of these.
    line.end = 1000;
    line.descr_line_class = L"1 класс";
    line.descr_line_spec = L"Пассажирская";
    a.lineClassList.Add(line);
    VAprinfoWobRecord wob;
    wob.base = 0;
    wob.end = 2000;
    wob.isThere = true;
    wob.num = L"П-7";
    a.wobLeftList.Add(wob);
    return a;
}

// All three coordinates start equal, so a test overrides only the one it varies. Speed is positive
// and the part number defaults to 0, so consecutive frames belong to one part unless a section is
// given.
std::shared_ptr<VMvParameter> Frame(double abs, int32_t section = 0)
{
    auto f = std::make_shared<VMvParameter>();
    f->absCoord = abs;
    f->boundAbsCoord = abs;
    f->correctedAbsCoord = abs;
    f->section = section;
    f->speed = 60.0f;
    return f;
}

// One frame through the analyser's per-frame members.
void Analyse(VPositionAnalyser& analyser, const VAprinfo& way, std::shared_ptr<VMvParameter> frame)
{
    // Keeping comes first so the previous slot holds the last frame when ComputeDirections
    // compares the two. The texts are looked up last, after the frame is in place.
    analyser.KeepPreviousFrame();
    analyser.SetFrame(std::move(frame));
    analyser.ComputeDirections();
    analyser.UpdatePositionTexts(way);
}

TEST(PositionInfo, ClearLeavesEveryTextEmpty)
{
    VPositionInfo info;
    // Every text starts non-empty so each emptiness check below proves Clear reached that field.
    info.dirCode = info.pchText = info.roadCode = info.roadName = info.dirName = info.wayName = L"x";
    info.pchName = info.stationText = info.stationTextLong = info.ekasuiWayCode = L"x";
    info.weldedRailLeftNum = info.weldedRailRightNum = info.testRunKind = L"x";
    info.wayClassText = info.waySpecText = L"x";
    info.rideId.hostId = info.rideId.guid = info.rideId.fragment = L"x";
    info.stationCode = 5;
    info.weldedRailLeft = info.weldedRailRight = true;
    info.testRunSpeed = 40;
    info.sideTrack = 1;
    info.Clear();
    for (const std::wstring* text :
         {&info.dirCode, &info.pchText, &info.roadCode, &info.roadName, &info.dirName, &info.wayName, &info.pchName,
          &info.stationText, &info.stationTextLong, &info.ekasuiWayCode, &info.weldedRailLeftNum,
          &info.weldedRailRightNum, &info.testRunKind, &info.wayClassText, &info.waySpecText, &info.rideId.hostId,
          &info.rideId.guid, &info.rideId.fragment})
        EXPECT_TRUE(text->empty());
    EXPECT_EQ(info.stationCode, 0);
    EXPECT_FALSE(info.weldedRailLeft);
    EXPECT_FALSE(info.weldedRailRight);
    // Cleared to -1 rather than 0; this is also the value a frame outside any test run shows.
    EXPECT_EQ(info.testRunSpeed, -1);
    EXPECT_EQ(info.sideTrack, 0);
    // A new one is cleared too, the ride identifier included.
    const VPositionInfo fresh;
    // A default-constructed info matches a cleared one, so no Clear call is needed before first
    // use.
    EXPECT_TRUE(fresh.rideId.hostId.empty());
    EXPECT_EQ(fresh.testRunSpeed, -1);
}

TEST(PositionAnalyser, TextsFromTheAprinfoAtTheCorrectedCoordinate)
{
    const VAprinfo way = MakeTestWay();
    VPositionAnalyser analyser;
    VHostInfo ids;
    ids.hostId = L"h";
    ids.guid = L"g";
    ids.fragment = L"f";
    analyser.SetRideId(ids);
    auto frame = Frame(500);
    // The raw coordinate says the first kilometre; the corrected one, which
    // counts, the station on the second.
    frame->correctedAbsCoord = 1500;
    Analyse(analyser, way, frame);
    const VPositionInfo& p = analyser.GetPositionInfo();
    EXPECT_EQ(p.dirCode, L"12345");
    EXPECT_EQ(p.dirName, L"Москва - Тверь");
    EXPECT_EQ(p.wayName, L"1");
    EXPECT_EQ(p.stationCode, 4321);
    // The expected texts come from the way's own lookup at 1500 with the short and long flags. The
    // inequality that follows makes sure the two flags really produce different texts, so both
    // fields are tested.
    EXPECT_EQ(p.stationText, way.GetStationText(1500, 1, false));
    EXPECT_EQ(p.stationTextLong, way.GetStationText(1500, 1, true));
    EXPECT_NE(p.stationText, p.stationTextLong);
    EXPECT_EQ(p.pchName, L"Тверская");
    EXPECT_EQ(p.pchText, way.GetPchText(1500));
    EXPECT_EQ(p.roadCode, L"17");
    EXPECT_EQ(p.roadName, L"Октябрьская");
    EXPECT_TRUE(p.weldedRailLeft);
    EXPECT_EQ(p.weldedRailLeftNum, L"П-7");
    EXPECT_FALSE(p.weldedRailRight);
    EXPECT_TRUE(p.weldedRailRightNum.empty());
    EXPECT_TRUE(p.testRunKind.empty());
    EXPECT_EQ(p.testRunSpeed, -1);
    // No line class at 1500 m.
    EXPECT_EQ(p.wayClassText, L"Не задан");
    EXPECT_EQ(p.waySpecText, L"Не задана");
    EXPECT_EQ(p.rideId.guid, L"g");
    EXPECT_EQ(p.rideId.fragment, L"f");

    // Further in the same station: the same records, but the way left to
    // its end has changed.
    for (const double x : {1500.5, 1504.0, 1510.0, 1700.0}) {
        // The raw coordinate stays 1000 m behind; only the corrected one, 1500.5 to 1700, decides
        // the texts. The long station text is re-derived each frame while the station code stays
        // 4321.
        auto further = Frame(x - 1000);
        further->correctedAbsCoord = x;
        Analyse(analyser, way, further);
        EXPECT_EQ(analyser.GetPositionInfo().stationTextLong, way.GetStationText(x, 1, true)) << x;
        EXPECT_EQ(analyser.GetPositionInfo().stationCode, 4321);
    }

    // The next frame on the first kilometre: its line class; the previous
    // texts are kept.
    auto next = Frame(600);
    next->correctedAbsCoord = 600;
    Analyse(analyser, way, next);
    EXPECT_EQ(analyser.GetPositionInfo().wayClassText, L"1 класс");
    EXPECT_EQ(analyser.GetPositionInfo().waySpecText, L"Пассажирская");
    // At 600 the station record no longer applies, yet the previous info still holds the 1700
    // frame's code.
    EXPECT_EQ(analyser.GetPositionInfo().stationCode, 0);
    EXPECT_EQ(analyser.GetPreviousPositionInfo().stationCode, 4321);
    // New a-priori data at the same place after a clear: looked up again.
    VAprinfo renamed = MakeTestWay();
    renamed.dirName = L"Другое";
    analyser.ClearPositionInfo();
    auto again = Frame(600);
    again->correctedAbsCoord = 600;
    Analyse(analyser, renamed, again);
    EXPECT_EQ(analyser.GetPositionInfo().dirName, L"Другое");
    analyser.ClearPositionInfo();
    // Clearing empties the previous info as well as the current one.
    EXPECT_TRUE(analyser.GetPositionInfo().dirCode.empty());
    EXPECT_TRUE(analyser.GetPreviousPositionInfo().dirCode.empty());
}

// Every field of a position info, for comparing two of them.
std::vector<std::wstring> Fields(const VPositionInfo& p)
{
    // Numbers and flags are turned into text so two infos compare as one vector, field by field in
    // a fixed order.
    return {p.dirCode, p.pchText, p.roadCode, p.roadName, p.dirName, p.wayName, p.pchName, p.stationText,
            p.stationTextLong, p.ekasuiWayCode, p.weldedRailLeftNum, p.weldedRailRightNum, p.testRunKind,
            p.wayClassText, p.waySpecText, p.rideId.hostId, p.rideId.guid, p.rideId.fragment,
            std::to_wstring(p.stationCode), std::to_wstring(p.weldedRailLeft), std::to_wstring(p.weldedRailRight),
            std::to_wstring(p.testRunSpeed), std::to_wstring(p.sideTrack)};
}

// A reader that copies the position info only when its revision changes
// holds, after every frame, what it would hold copying it every frame; the
// revision stays where nothing changes, and the previous info is always
// that of the frame before.
TEST(PositionAnalyser, PositionInfoRevisionFollowsEveryChange)
{
    const VAprinfo way = MakeTestWay();
    VAprinfo renamed = MakeTestWay();
    renamed.dirName = L"Другое";
    VPositionAnalyser analyser;
    VHostInfo otherIds;
    otherIds.guid = L"g2";
    // Each step may set new ride identifiers, clear the info, or use the renamed way before its
    // frame. The last field says whether the revision must move across that frame.
    struct Step {
        const char* what;
        double x;
        bool sideway;
        bool newIds;
        bool clear;
        bool renamedWay;
        bool changes;
    };
    // Worked cases: 300 to 300.25 and 400 match the same records, so no change. 400.25 sets the
    // side-track flag. 1100 leaves the line class over [0, 1000). 1300 enters the station over
    // [1200, 1800). The last step already has the renamed direction, so it changes nothing.
    const Step steps[] = {
        {"first frame", 300, false, false, false, false, true},
        {"same records", 300.25, false, false, false, false, false},
        {"same records again", 400, false, false, false, false, false},
        {"side track", 400.25, true, false, false, false, true},
        {"still on it", 400.5, true, false, false, false, false},
        {"off it", 400.75, false, false, false, false, true},
        {"line class ends", 1100, false, false, false, false, true},
        {"station", 1300, false, false, false, false, true},
        {"way left to its end rounds the same", 1300.25, false, false, false, false, false},
        {"way left to its end rounds otherwise", 1500, false, false, false, false, true},
        {"new ride identifier", 1500.25, false, true, false, false, true},
        {"cleared, new a-priori data", 1500.5, false, false, true, true, true},
        {"after the clear", 1500.75, false, false, false, true, false},
    };
    // Starts at 0; since the revision is never 0 after a frame, the first frame is always copied.
    std::uint64_t seen = 0;
    std::vector<std::wstring> published;
    // Before the first frame, the previous info must equal the analyser's initial one.
    std::vector<std::wstring> before = Fields(analyser.GetPositionInfo());
    for (const Step& step : steps) {
        if (step.newIds)
            analyser.SetRideId(otherIds);
        if (step.clear) {
            analyser.ClearPositionInfo();
            // A clear empties the previous info, so after it the previous must equal a default
            // info.
            before = Fields(VPositionInfo());
        }
        auto frame = Frame(step.x);
        frame->sideway = step.sideway;
        const std::uint64_t revision = analyser.GetPositionInfoRevision();
        Analyse(analyser, step.renamedWay ? renamed : way, frame);
        EXPECT_EQ(analyser.GetPositionInfoRevision() != revision, step.changes) << step.what;
        EXPECT_NE(analyser.GetPositionInfoRevision(), 0u) << step.what;
        // This is the lazy reader: it copies only when the revision differs from what it saw.
        // Equality with the live info proves no change went by without a revision bump.
        if (analyser.GetPositionInfoRevision() != seen) {
            published = Fields(analyser.GetPositionInfo());
            seen = analyser.GetPositionInfoRevision();
        }
        EXPECT_EQ(published, Fields(analyser.GetPositionInfo())) << step.what;
        EXPECT_EQ(Fields(analyser.GetPreviousPositionInfo()), before) << step.what;
        before = Fields(analyser.GetPositionInfo());
    }
    EXPECT_EQ(analyser.GetPositionInfo().dirName, L"Другое");
    EXPECT_EQ(analyser.GetPositionInfo().rideId.guid, L"g2");
}

TEST(PositionAnalyser, DirectionsAndTheSideSwap)
{
    struct Case {
        // The first four values are the previous and current raw and bound coordinates. The
        // expected results are the system and bound directions, the speed sign, and whether the
        // level is negated.
        double prevAbs, prevBound, abs, bound;
        float speed;
        int system, bound_, sign;
        bool mirrored;
    };
    // Worked case: raw coordinate 100 to 101 gives system +1, while bound 200 to 199 gives bound
    // -1. The directions disagree, so the level of 10 comes out as -10. The speed sign follows the
    // speed alone: 0 for 0, -1 for -50.
    const Case cases[] = {
        {100, 100, 101, 101, 50.0f, 1, 1, 1, false},
        {101, 101, 100, 100, -50.0f, -1, -1, -1, false},
        {100, 100, 100, 100, 0.0f, 1, 1, 0, false},  // at rest: no previous larger
        {100, 200, 101, 199, 50.0f, 1, -1, 1, true},
        {101, 199, 100, 200, 50.0f, -1, 1, 1, true},
    };
    for (const Case& c : cases) {
        VPositionAnalyser analyser;
        auto previous = Frame(c.prevAbs);
        previous->boundAbsCoord = c.prevBound;
        // Here the first frame is set and then kept, so the next SetFrame has it as the previous
        // frame to compare with.
        analyser.SetFrame(previous);
        analyser.KeepPreviousFrame();
        auto frame = Frame(c.abs);
        frame->boundAbsCoord = c.bound;
        frame->speed = c.speed;
        // A non-zero level makes the sign flip from the side swap visible.
        frame->level.value = 10.0f;
        analyser.SetFrame(frame);
        analyser.ComputeDirections();
        const VMvParameter& f = analyser.Current();
        EXPECT_EQ(f.systemDirection, c.system) << c.abs;
        EXPECT_EQ(f.boundDirection, c.bound_) << c.abs;
        EXPECT_EQ(f.speedSign, c.sign) << c.abs;
        EXPECT_EQ(f.level.value, c.mirrored ? -10.0f : 10.0f) << c.abs;
    }
}

TEST(PositionAnalyser, PartEndAheadWhereTheCrossoverValueChanges)
{
    VAprinfo way = MakeTestWay();
    way.SetChangeOfTrackPoint(1500);
    // The test only means something if the crossover value differs on the two sides of 1500.
    ASSERT_NE(way.GetChrouteValue(1499.5), way.GetChrouteValue(1500));

    VPositionAnalyser analyser;
    EXPECT_FALSE(analyser.IsPartEndAhead());
    // One frame: no previous to compare with, even at the change.
    Analyse(analyser, way, Frame(1500));
    EXPECT_FALSE(analyser.IsPartEndAhead());

    struct Case {
        double before, after;
        int32_t sectionBefore, sectionAfter;
        bool ahead;
    };
    // A part end is flagged only when two consecutive frames of one part read different crossover
    // values. Both frames at or above 1500, or both below, read the same value. A section change
    // from 0 to 1 makes the second frame a new part, so nothing is flagged; moving backwards
    // across the point is still flagged.
    const Case cases[] = {
        {1499.5, 1500.0, 0, 0, true},    // across the point
        {1499.0, 1499.75, 0, 0, false},  // just before it
        {1500.0, 1500.25, 0, 0, false},  // just after it
        {1499.5, 1500.0, 0, 1, false},   // a new part begins there
        {1500.0, 1499.5, 0, 0, true},    // backwards across it
    };
    for (const Case& c : cases) {
        VPositionAnalyser a;
        Analyse(a, way, Frame(c.before, c.sectionBefore));
        Analyse(a, way, Frame(c.after, c.sectionAfter));
        EXPECT_EQ(a.IsPartEndAhead(), c.ahead) << c.before << " -> " << c.after;
        // Handing the frame to the processor changes nothing of it.
        auto handed = a.HandOverFrame();
        ASSERT_TRUE(handed);
        // A use count of 1 means the analyser keeps no reference to the handed frame, yet Current
        // still reports its coordinate.
        EXPECT_EQ(handed.use_count(), 1);
        EXPECT_EQ(a.Current().absCoord, c.after);
    }
}

// A frame handed over without its whole record: the next frame's directions
// and part end read the fields kept of it, and Current goes on showing the
// frame last handed over whole.
TEST(PositionAnalyser, AFrameHandedOverWithoutItsRecordKeepsWhatTheNextFrameReads)
{
    VAprinfo way = MakeTestWay();
    way.SetChangeOfTrackPoint(1500);
    VPositionAnalyser a;
    Analyse(a, way, Frame(1499.0, 0));
    // Handed over whole: the analyser marks that it holds the last whole frame.
    ASSERT_TRUE(a.HandOverFrame(true));
    EXPECT_TRUE(a.HasLastWhole());
    Analyse(a, way, Frame(1499.5, 0));
    ASSERT_TRUE(a.HandOverFrame(false));
    EXPECT_FALSE(a.HasLastWhole());
    // Handed over without its record, Current keeps showing the 1499.0 frame, while Previous holds
    // the kept fields of the 1499.5 frame.
    EXPECT_EQ(a.Current().absCoord, 1499.0);
    EXPECT_EQ(a.Previous().absCoord, 1499.5);
    // Backwards across the crossover point.
    Analyse(a, way, Frame(1499.25, 0));
    // The direction is computed against the kept 1499.5, giving -1. Both 1499.5 and 1499.25 lie
    // below 1500, so no part end.
    EXPECT_EQ(a.Current().systemDirection, -1);
    EXPECT_FALSE(a.IsPartEndAhead());
    ASSERT_TRUE(a.HandOverFrame(false));
    Analyse(a, way, Frame(1500.0, 0));
    // From the kept 1499.25 to 1500 the frame moves forward across the crossover point, so
    // direction is +1 and a part end is flagged.
    EXPECT_EQ(a.Current().systemDirection, 1);
    EXPECT_TRUE(a.IsPartEndAhead());
}

template <class V>
V At(const uint8_t* answer, size_t offset)
{
    // Copying through memcpy reads a value at any byte offset without alignment concerns, in the
    // host's byte order.
    V v{};
    std::memcpy(&v, answer + offset, sizeof v);
    return v;
}

std::string TextAt(const uint8_t* answer, size_t offset)
{
    // Reads up to the first zero byte, so the answer must hold a terminating zero after each text.
    return std::string(reinterpret_cast<const char*>(answer + offset));
}

TEST(PositionAnalyser, CurrentPositionAnswersFromTheFrameAndItsTexts)
{
    const VAprinfo way = MakeTestWay();
    VPositionAnalyser analyser;
    VHostInfo ids;
    ids.hostId = L"host";
    ids.guid = L"sess";
    ids.fragment = L"frag";
    analyser.SetRideId(ids);
    auto frame = Frame(1400);
    // Raw and corrected coordinates differ on purpose: the old answer carries the corrected
    // 1450.5, and the extended one also carries the raw 1400.
    frame->correctedAbsCoord = 1450.5;
    frame->wayCoord = VWayCoord(102, 450.5f);
    frame->dpp = 123456;
    frame->speed = 72.5f;
    frame->gpsLatitude.value = 0.99;
    frame->gpsLongitude.value = 0.62;
    frame->gpsAltitude.value = 150.0;
    frame->pprFileCode.value = 11;
    frame->pprKadrCode.value = 22;
    Analyse(analyser, way, frame);

    // The two extra arguments come back unchanged, as a 64-bit value and a 32-bit value near the
    // end of the answer.
    const CoordAnswer old = analyser.BuildOldCoordAnswer(way, 1773400000, -1);
    EXPECT_EQ(TextAt(old.data(), 0).substr(0, 8), "CXANSWER");
    EXPECT_EQ(At<uint32_t>(old.data(), 8), 123456u);
    EXPECT_EQ(old[12], 1);
    EXPECT_EQ(At<double>(old.data(), 13), 1450.5);
    EXPECT_EQ(At<int32_t>(old.data(), 21), 102);
    EXPECT_EQ(At<float>(old.data(), 25), 450.5f);
    // The direction code appears twice: as the number 12345 and, further on, as text.
    EXPECT_EQ(At<int32_t>(old.data(), 29), 12345);
    EXPECT_EQ(At<int32_t>(old.data(), 201), 17);
    EXPECT_EQ(At<float>(old.data(), 265), 72.5f);
    EXPECT_EQ(At<int64_t>(old.data(), 285), 1773400000);
    EXPECT_EQ(At<int32_t>(old.data(), 293), -1);
    EXPECT_EQ(TextAt(old.data(), 297), "12345");

    // The last argument comes back as narrow text; the argument before it is not checked here.
    const CoordAnswerEx ex = analyser.BuildCoordAnswer(way, 1773400000, -1, L"ВПС-1", L"777");
    EXPECT_EQ(TextAt(ex.data(), 0).substr(0, 8), "CXANSWRX");
    EXPECT_EQ(At<uint32_t>(ex.data(), 8), 123456u);
    EXPECT_EQ(At<float>(ex.data(), 289), 72.5f);
    EXPECT_EQ(At<int64_t>(ex.data(), 293), 1773400000);
    EXPECT_EQ(At<double>(ex.data(), 305), 0.99);
    EXPECT_EQ(At<double>(ex.data(), 313), 0.62);
    EXPECT_EQ(At<double>(ex.data(), 321), 150.0);
    EXPECT_EQ(At<double>(ex.data(), 329), 1400.0);
    EXPECT_EQ(TextAt(ex.data(), 337), "17");
    EXPECT_EQ(TextAt(ex.data(), 477), "777");
    EXPECT_EQ(TextAt(ex.data(), 541), GetFullVersionA());
    // The picket is taken from the way at the corrected coordinate, not the raw one.
    EXPECT_EQ(At<int32_t>(ex.data(), 573), way.GetPk(1450.5).pk);
    EXPECT_EQ(TextAt(ex.data(), 581), "host");
    // The session, where the server's own answers name the fragment.
    EXPECT_EQ(TextAt(ex.data(), 613), "sess");
    EXPECT_EQ(At<int32_t>(ex.data(), 645), 11);
    EXPECT_EQ(At<int32_t>(ex.data(), 649), 22);
    // Past the last field, the rest of the extended answer is zero-filled.
    for (size_t i = 653; i < ex.size(); ++i)
        ASSERT_EQ(ex[i], 0) << i;
}

TEST(PositionAnalyser, QueueSideOfTheMessages)
{
    VPositionAnalyser analyser;
    // The analyser is itself the output side of its message queue; with nothing pushed it reports
    // not ready and empty.
    VDataOut<VMvMessageData>& out = analyser;
    EXPECT_FALSE(out.Ready());
    EXPECT_TRUE(out.Empty());
    VMvMessageData gap(kMessageRailGap, std::wstring(), VWayCoord());
    gap.railGap.gap = 12.0f;
    analyser.Messages().Push(gap);
    analyser.Messages().Push(VMvMessageData(kMessageNotice, L"второе", VWayCoord()));
    // A kind-8 message holds its own copy of the record.
    gap.railGap.gap = 3.0f;
    EXPECT_TRUE(out.Ready());
    EXPECT_EQ(out.Front().kind, kMessageRailGap);
    EXPECT_EQ(out.Front().railGap.gap, 12.0f);
    // A message built from kind, text and way coordinate leaves value at -1 and wholeValue at 0.
    EXPECT_EQ(out.Front().value, -1.0f);
    EXPECT_EQ(out.Front().wholeValue, 0);
    out.Pop();
    EXPECT_EQ(out.Front().text, L"второе");
    out.Flush();
    out.Finish();
    // Flush and Finish leave the queued message in place; only Pop removes it.
    EXPECT_FALSE(out.Empty());
    out.Pop();
    EXPECT_TRUE(out.Empty());
}

}  // namespace positionanalyser_test
