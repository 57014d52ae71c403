/*
 * Tests the frame-checking stages one by one: the trash and invalid-coordinate filters, the time
 * checks, GPS time interpolation, the marker detector, the coordinate corrector and the correction
 * verificator. Each stage is built from a Ride's context, which pairs a fake situation with a
 * test-owned correction and its mutex. Frames go in through Put and come out through TakeReady, or
 * through DrainAfterFlush where a stage holds frames back. Stages that report when they end are
 * made inside a block, so the captured log is read only after their destructor has run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/mathlib.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/detection/framecheckstages.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"

namespace framecheckstages_test {

using testing_support::FakeRideSituation;
using testing_support::LogCapture;
using testing_support::MakeTestRideContext;
using testing_support::TakeAll;
using testing_support::TakeReady;
using testing_support::VOptionsSpec;

// Sets only the measuring computer's coordinate and the GPS time; every other field keeps the
// frame type's default.
VFramePtr FrameAt(double x, double gpsTime = 0)
{
    auto frame = std::make_shared<VMvParameter>();
    frame->absCoord = x;
    frame->gpsTime.value = gpsTime;
    return frame;
}

// Reads absCoord, so a stage that rewrites the coordinate, as the corrector does, shows its new
// value here.
std::vector<double> CoordsOf(const std::vector<VFramePtr>& frames)
{
    std::vector<double> coords;
    for (const auto& f : frames)
        coords.push_back(f->absCoord);
    return coords;
}

// A context whose coordinate correction is a test's own.
struct Ride {
    FakeRideSituation situation;
    // Tests may prepare this correction before building a stage (Init, BindMarkers) and read it
    // afterwards (HasBindings, GetMinimum).
    VCoordCorrection correction;
    std::mutex mutex;

    // Each call builds a fresh context from the given options but points it at this ride's one
    // correction and mutex, so all stages and checks made from one Ride share them.
    VRideContext Context(const VOptionsSpec& options = {})
    {
        VRideContext context = MakeTestRideContext(situation, options);
        context.correction = {&correction, &mutex};
        return context;
    }
};

// ----------------------------------------------------------------- trash

void CorruptGeometry(VMvParameter& f, bool keepLevel)
{
    // All six slots are marked corrupt first, then the level is set back according to keepLevel.
    for (VFloatSlot* slot : {&f.pitLeft, &f.pitRight, &f.width, &f.richLeft, &f.richRight, &f.level})
        slot->corrupt = true;
    // With keepLevel true the level stays sound, so the frame's only usable channel is the level.
    f.level.corrupt = !keepLevel;
}

TEST(TrashFilter, DropsAFrameOnlyWhenEveryEnabledChannelIsCorrupt)
{
    Ride ride;
    VTrashFilter filter(ride.Context());
    auto dead = FrameAt(1);
    CorruptGeometry(*dead, false);
    auto levelOnly = FrameAt(2);
    CorruptGeometry(*levelOnly, true);
    filter.Put(dead);
    filter.Put(levelOnly);
    auto sound = FrameAt(3);
    // Cleared explicitly so the result does not rest on the slot's default.
    for (VFloatSlot* slot : {&sound->pitLeft, &sound->pitRight, &sound->width, &sound->richLeft, &sound->richRight,
                             &sound->level})
        slot->corrupt = false;
    filter.Put(sound);
    // Frame 1 has every channel corrupt and is dropped; frame 2 still has its level and passes;
    // frame 3 is sound.
    EXPECT_EQ(CoordsOf(TakeReady(filter)), (std::vector<double>{2, 3}));
}

TEST(TrashFilter, KeepsEveryFrameWithAllSixChannelsOff)
{
    Ride ride;
    VOptionsSpec off;
    // Eight switches cover the six slots, three of them named for the width.
    for (const wchar_t* name : {L"USE_PIT_LEFT", L"USE_PIT_RIGHT", L"USE_WIDTH", L"USE_WIDTH_FRONT", L"USE_WIDTH_BACK",
                                L"USE_RICH_LEFT", L"USE_RICH_RIGHT", L"USE_LEVEL"})
        off.values.emplace_back(name, L"Нет");
    VTrashFilter filter(ride.Context(off));
    auto dead = FrameAt(1);
    CorruptGeometry(*dead, false);
    filter.Put(dead);
    // With no channel enabled, corruption cannot drop a frame, so even the fully corrupt one
    // passes.
    EXPECT_EQ(TakeReady(filter).size(), 1u);

    // The level alone on: its corrupt point decides.
    off.values.pop_back();
    VTrashFilter levelFilter(ride.Context(off));
    levelFilter.Put(dead);
    EXPECT_TRUE(levelFilter.Empty());
}

TEST(InvalidCoordFilter, KeepsTheFramesWithinTheDirectionItsEndsIncluded)
{
    Ride ride;
    // Outside any given interval the situation answers "not in the direction"; the next line makes
    // the closed interval 0 to 3000 answer "in it".
    ride.situation.Set(&VTrackSituation::IsInDirection, false);
    ride.situation.Set(&VTrackSituation::IsInDirection, true, VInterval(0, 3000, true, true));
    VInvalidCoordFilter filter(ride.Context());
    // Judged by the place the ride gave the frame, whatever the measuring
    // computer's own coordinate says.
    for (double x : {-0.5, 0.0, 1500.0, 3000.0, 3000.5}) {
        // absCoord mirrors x as 1500 − x, so the kept coordinates tell which frames passed: x of
        // 0, 1500 and 3000 give 1500, 0 and −1500, while −0.5 and 3000.5 lie just outside the
        // ends.
        VFramePtr frame = FrameAt(1500.0 - x);
        frame->correctedAbsCoord = x;
        filter.Put(frame);
    }
    EXPECT_EQ(CoordsOf(TakeReady(filter)), (std::vector<double>{1500, 0, -1500}));
}

// -------------------------------------------------------------- time checks

TEST(VerifyTime, ReportsTheWholePercentOfStampErrors)
{
    const uint32_t now = 1'700'000'000;
    LogCapture log;
    {
        // The clock is injected and fixed at now, so the "in the future" and "before the ride"
        // checks are exact.
        VVerifyTime stage([&] { return now; });
        for (int i = 0; i < 200; ++i) {
            // GPS time rises by 0.1 s a frame from 100 s, so frame 150's jump to 2100 s stands
            // out.
            auto f = FrameAt(i, 100.0 + i * 0.1);
            f->rideTime = now - 1000;
            f->importTime = static_cast<int32_t>(now - 900);
            f->gpsStat = -1;  // all bits set: the GPS time counts
            if (i < 2)
                f->importTime = static_cast<int32_t>(now + 5);  // in the future
            if (i == 10)
                f->importTime = static_cast<int32_t>(now - 1001);  // before the ride's own time
            // A status other than all bits set makes these four frames count as GPS time errors.
            if (i >= 100 && i < 104)
                f->gpsStat = 3;
            if (i == 150)
                f->gpsTime.value = 100.0 + 2000;  // 2000 s after the first: past the clock
            stage.Put(f);
        }
        // Every frame passes whatever its errors; the stage only counts them.
        EXPECT_EQ(TakeReady(stage).size(), 200u);
        // Frames 0 and 1 (future) and frame 10 (before the ride) make 3; frames 100 to 103 and
        // frame 150 make 5.
        EXPECT_EQ(stage.GetComputerTimeErrors(), 3u);
        EXPECT_EQ(stage.GetGpsTimeErrors(), 5u);
    }
    // 3 of 200 is 1.5%, reported as a whole 1%; 5 of 200 is 2.5%, reported as 2%.
    EXPECT_TRUE(log.Contains(2, L"Ошибки отметок времени ПЭВМ-1: 1%"));
    EXPECT_TRUE(log.Contains(2, L"Ошибки отметок времени GPS: 2%"));

    LogCapture quiet;
    { VVerifyTime stage([&] { return now; }); }
    EXPECT_FALSE(quiet.Contains(L"Ошибки отметок"));
}

TEST(GPSTimeInterpolation, HoldsOneTimeUntilItChangesOrTheBufferIsFull)
{
    VGPSTimeInterpolation stage(100);
    // One unchanged time across 100 frames fills the buffer of 100 without releasing anything.
    for (int i = 0; i < 100; ++i)
        stage.Put(FrameAt(i * 0.25, 50.0));
    EXPECT_FALSE(stage.Ready());
    // The overflow releases the 100 held frames with the time they had, since no change came to
    // interpolate towards, and keeps the new one.
    stage.Put(FrameAt(100 * 0.25, 50.0));  // the 101st
    const auto out = TakeReady(stage);
    ASSERT_EQ(out.size(), 100u);
    for (const auto& f : out)
        EXPECT_EQ(f->gpsTime.value, 50.0);
    EXPECT_EQ(stage.GetHeldCount(), 1u);
}

TEST(GPSTimeInterpolation, GivesTheFramesBetweenTheTimeOfTheLine)
{
    VGPSTimeInterpolation stage(100);
    stage.Put(FrameAt(0, 10));
    stage.Put(FrameAt(1, 10));
    stage.Put(FrameAt(2, 12));
    auto out = TakeReady(stage);
    ASSERT_EQ(out.size(), 2u);
    // The time is laid along the coordinate between where it last changed and where it changes
    // again: 10 at x 0 to 12 at x 2 gives 11 at x 1.
    EXPECT_DOUBLE_EQ(out[1]->gpsTime.value, 11.0);
    // A time that changes at every frame passes each but the newest as it is.
    stage.Put(FrameAt(3, 13.5));
    out = TakeReady(stage);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->gpsTime.value, 12.0);
    // Flush releases the last held frame with its own time, there being no later change to
    // interpolate towards.
    const auto rest = testing_support::DrainAfterFlush(stage);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]->gpsTime.value, 13.5);
}

TEST(GPSTimeInterpolation, FramesBetweenEqualOrInvalidCoordinatesKeepTheirTimes)
{
    struct Case {
        double first, middle, last;
    };
    // Equal ends give a zero span to divide by, and a NaN coordinate gives no place to interpolate
    // at; in each case the middle frame must keep its 10.
    for (const Case& c : {Case{5, 5, 5}, Case{5, NAN, 5}, Case{NAN, 6, 7}, Case{5, NAN, 7}}) {
        VGPSTimeInterpolation stage(100);
        stage.Put(FrameAt(c.first, 10));
        auto middle = FrameAt(c.middle, 10);
        stage.Put(middle);
        stage.Put(FrameAt(c.last, 12));
        EXPECT_EQ(TakeReady(stage).size(), 2u);
        EXPECT_EQ(middle->gpsTime.value, 10.0) << c.first << ' ' << c.middle << ' ' << c.last;
    }
}

// ------------------------------------------------------------------ marks

constexpr double kDegree = MATH_PI / 180.0;

VFramePtr KmPostAt(double x, double latitude = 55 * kDegree, double longitude = 37 * kDegree)
{
    auto f = FrameAt(x);
    // marks[6] is the sign the detector turns into a kilometre marker, as the tests below show;
    // the position defaults to 55° N 37° E in radians.
    f->marks[6] = true;
    f->gpsLatitude.value = latitude;
    f->gpsLongitude.value = longitude;
    return f;
}

TEST(MarkerDetector, IdentifiesTheKilometreByTheOptionsAndTheLabelDistance)
{
    const double lat = 55 * kDegree;
    const double lon = 37 * kDegree;
    // One metre of arc in radians on a sphere of 6371 km, so the label lies labelMetres north of
    // the frame.
    const double metre = 1.0 / 6371000.0;
    struct Case {
        const wchar_t* byGps;
        const wchar_t* useGps;
        double labelMetres;  // the label's distance from the frame's position
        int32_t km;          // the "Км" mark, 0 for none
        const wchar_t* message;
    };
    // The label is found at 99 and 50 m but not at 101, so the search bound lies between those.
    // With "Да" a miss leaves the post unmarked, while "авто" falls back to the coordinate. With
    // either option off the coordinate is used at once, and 4100 then lies in kilometre 5 (4000 to
    // 5000).
    const Case cases[] = {
        {L"Да", L"Да", 99, 12, L"Идентификация километра по GPS: 12"},
        {L"Да", L"Да", 101, 0, L"Идентификация километра по GPS: координаты не найдены в базе"},
        {L"авто", L"Да", 50, 12, L"Идентификация километра по GPS: 12"},
        {L"авто", L"Да", 101, 5, L"Идентификация километра по координате."},
        {L"Нет", L"Да", 50, 5, L"Идентификация километра по координате."},
        {L"Да", L"Нет", 50, 5, L"Идентификация километра по координате."},
    };
    for (const Case& c : cases) {
        Ride ride;
        VAprinfoKmRecord km5;
        km5.km = 5;
        km5.base = 4000;
        km5.len = 1000;
        VAprinfoKmRecord km12 = km5;
        km12.km = 12;
        km12.base = 11000;
        ride.situation.kms = {{5, km5}, {12, km12}};
        // The label carries the position and kilometre 12, so a GPS hit gives 12, never the
        // coordinate's 5.
        ride.situation.gnssLabels = {{lat + c.labelMetres * metre, lon, 12}};
        VMarkerDetector detector(
            ride.Context({.values = {{L"IDENTIFY_KM_BY_GPS", c.byGps}, {L"USE_GPS", c.useGps}}}));
        LogCapture log;
        auto f = KmPostAt(4100, lat, lon);
        detector.Put(f);
        EXPECT_EQ(TakeReady(detector).size(), 1u);
        const auto mark = f->markers.find(MARKER_KM);
        if (c.km == 0)
            EXPECT_EQ(mark, f->markers.end()) << c.byGps << c.labelMetres;
        else
            EXPECT_EQ(mark != f->markers.end() ? mark->second : -1, c.km) << c.byGps << c.labelMetres;
        EXPECT_TRUE(log.Contains(4, c.message)) << c.message;
    }
}

TEST(MarkerDetector, IdentifiesByTheCorrectedCoordinate)
{
    Ride ride;
    VAprinfoKmRecord km5;
    km5.km = 5;
    km5.base = 4000;
    VAprinfoKmRecord km6 = km5;
    km6.km = 6;
    km6.base = 5000;
    ride.situation.kms = {{5, km5}, {6, km6}};
    VMarkerList list;
    list.markers.emplace_back(0, 4000.0, 5, MARKER_KM, 0.0, 0.0, VTime(), L"паспорт");
    ride.correction.Init(std::deque<VMarkerList>{list}, 18, 30);
    // Handed to BindMarkers; the same option is set for every corrector test here, where one post
    // is enough to bind.
    const auto options = testing_support::MakeDetectOptions(VOptionsSpec{.values = {{L"NO_CORRECTION_DELAY", L"Да"}}});
    // Measured 700 m late: 4720 lies nearest kilometre 6, corrected (4020)
    // nearest kilometre 5.
    ride.correction.BindMarkers(VMarker(-1, 4700.0, 5, MARKER_KM, 0, 0, VTime(), L"измерения"), *options);
    ASSERT_TRUE(ride.correction.HasBindings());
    VMarkerDetector detector(ride.Context({.values = {{L"IDENTIFY_KM_BY_GPS", L"Нет"}}}));
    auto f = KmPostAt(4720);
    detector.Put(f);
    // IDENTIFY_KM_BY_GPS is off, so only the corrected coordinate can give 5 here; the raw 4720
    // would give 6.
    EXPECT_EQ(f->markers.at(MARKER_KM), 5);
}

TEST(MarkerDetector, MarksAChangedMinuteWithTheWholePackedPosition)
{
    const double lat = 55.5 * kDegree;
    const double lon = 37.5 * kDegree;
    // One minute of arc in radians, so frame b lies in the next minute of latitude from a.
    const double minute = kDegree / 60.0;
    for (const wchar_t* gps : {L"Да", L"Нет"}) {
        Ride ride;
        VMarkerDetector detector(ride.Context({.values = {{L"COORDINATES_CORRECTION_GPS", gps}}}));
        auto a = KmPostAt(10, lat, lon);
        // The post sign is cleared so that only the position can produce a mark.
        a->marks[6] = false;
        auto b = FrameAt(11);
        b->gpsLatitude.value = lat + minute;
        b->gpsLongitude.value = lon;
        auto c = FrameAt(12);
        c->gpsLatitude.value = lat + minute;
        c->gpsLongitude.value = lon;
        detector.Put(a);
        detector.Put(b);
        detector.Put(c);
        // a, the first position seen, and c, still in b's minute, get no mark; only b, where the
        // minute changes, does.
        EXPECT_TRUE(a->markers.empty());
        EXPECT_TRUE(c->markers.empty());
        if (std::wstring(gps) == L"Нет") {
            EXPECT_TRUE(b->markers.empty());
            continue;
        }
        const int64_t position = MakeGnssMarkerId(lat + minute, lon);
        // The mark must carry all 64 bits of the packed value, so a non-zero upper half is
        // checked.
        EXPECT_GT(position >> 32, 0);  // the latitude half reaches the mark
        // Both kinds carry the same packed position.
        const std::map<int32_t, int64_t> expected = {{MARKER_LATITUDE, position}, {MARKER_GNSS, position}};
        EXPECT_EQ(b->markers, expected);
    }
}

TEST(MarkerDetector, MarksAnRfidTagAndKeepsTheFirstValueOfAKind)
{
    Ride ride;
    VMarkerDetector detector(ride.Context({.values = {{L"COORDINATES_CORRECTION_RFID", L"Да"}}}));
    auto f = FrameAt(10);
    f->rfidTag = 77;
    f->markers[MARKER_RFID] = 5;
    detector.Put(f);
    auto g = FrameAt(11);
    g->rfidTag = 78;
    detector.Put(g);
    // f already held 5, which the tag 77 does not replace; g had no RFID mark, so its tag 78 is
    // written.
    EXPECT_EQ(f->markers.at(MARKER_RFID), 5);
    EXPECT_EQ(g->markers.at(MARKER_RFID), 78);

    Ride off;
    VMarkerDetector offDetector(off.Context({.values = {{L"COORDINATES_CORRECTION_RFID", L"Нет"}}}));
    auto h = FrameAt(10);
    h->rfidTag = 77;
    offDetector.Put(h);
    // With the RFID option off, a tag leaves the frame's marks untouched.
    EXPECT_TRUE(h->markers.empty());
}

// ------------------------------------------------------------ correction

struct CorrectorRide : Ride {
    CorrectorRide()
    {
        VMarkerList list;
        // The situation's one passport post: kilometre 8 at 2000 m.
        list.markers.emplace_back(0, 2000.0, 8, MARKER_KM, 0.0, 0.0, VTime(), L"паспорт");
        situation.Set(&VTrackSituation::GetMarkerLists, {list});
    }
    VRideContext Corrector() { return Context({.values = {{L"NO_CORRECTION_DELAY", L"Да"}}}); }
};

TEST(CoordCorrector, HoldsEverythingUntilTheFirstBindingThenCorrectsAll)
{
    CorrectorRide ride;
    VCoordCorrector corrector(ride.Corrector());
    // 1000 to 2005 in 5 m steps is 202 frames, and with the post 203 come out.
    for (double x = 1000; x < 2010; x += 5)
        corrector.Put(FrameAt(x));
    EXPECT_FALSE(corrector.Ready());
    auto post = FrameAt(2010);
    post->markers[MARKER_KM] = 8;  // measured 10 m late
    corrector.Put(post);
    auto out = TakeReady(corrector);
    ASSERT_EQ(out.size(), 203u);
    // The post measured at 2010 against 2000 shifts everything by −10, so 1000 becomes 990 and the
    // post 2000.
    EXPECT_NEAR(out.front()->absCoord, 990.0, 1e-9);
    EXPECT_NEAR(out.back()->absCoord, 2000.0, 1e-9);
    for (const auto& f : out)
        EXPECT_TRUE(f->corrected);
    // From now on each frame passes at once.
    corrector.Put(FrameAt(2100));
    out = TakeReady(corrector);
    ASSERT_EQ(out.size(), 1u);
    // 2100 less the same 10 m.
    EXPECT_NEAR(out[0]->absCoord, 2090.0, 1e-9);
}

// A post measured where no ride on the way can be (a wild coordinate) does
// not bind: the correction would move every later frame by more than the
// way's length (the situation's way of 5000 m here). A correction of the
// way's length still binds.
TEST(CoordCorrector, BindingFartherThanTheWaysLengthIsRefused)
{
    struct Case {
        double measured;
        bool binds;
    };
    // The post is at 2000 on a 5000 m way: measured 7000 needs −5000 and binds, −3000 needs +5000
    // and binds, and 7000.01 needs 5000.01, which is refused like −3.7e10.
    for (const Case& c : {Case{-3.7e10, false}, Case{7000.01, false}, Case{7000.0, true}, Case{-3000.0, true}}) {
        SCOPED_TRACE(c.measured);
        CorrectorRide ride;
        ride.situation.Set(&VTrackSituation::GetWayLength, 5000.0);
        LogCapture log;
        VCoordCorrector corrector(ride.Corrector());
        auto post = FrameAt(c.measured);
        post->markers[MARKER_KM] = 8;
        corrector.Put(post);
        EXPECT_EQ(ride.correction.HasBindings(), c.binds);
        // Each refusal writes exactly one error line.
        EXPECT_EQ(log.Count(VLOG_ERROR, L"больше длины пути 5000.00 м, привязка отклонена"), c.binds ? 0u : 1u);
        // The later frames keep their place.
        corrector.Put(FrameAt(2100));
        const auto out = testing_support::DrainAfterFlush(corrector);
        if (!c.binds) {
            // 2100 unchanged shows that no shift was applied after a refused binding.
            EXPECT_EQ(out.back()->absCoord, 2100.0);
        }
    }
}

TEST(CoordCorrector, FlushReleasesUnboundFramesUnchanged)
{
    CorrectorRide ride;
    VCoordCorrector corrector(ride.Corrector());
    corrector.Put(FrameAt(100));
    corrector.Put(FrameAt(101));
    EXPECT_FALSE(corrector.Ready());
    // With no post ever seen, flush lets the held frames out with their own coordinates and
    // unmarked as corrected.
    const auto out = testing_support::DrainAfterFlush(corrector);
    EXPECT_EQ(CoordsOf(out), (std::vector<double>{100, 101}));
    EXPECT_FALSE(out[0]->corrected);
}

TEST(CoordCorrector, ReleasesTheOldestUncorrectedBeyondTheUnboundSpanWarningOnce)
{
    CorrectorRide ride;
    LogCapture log;
    VCoordCorrector corrector(ride.Corrector());
    for (double x = 0; x <= 2000; x += 10)
        corrector.Put(FrameAt(x));
    EXPECT_FALSE(corrector.Ready());  // exactly 2000 m held
    // The held span now runs from 0 to 2000.5, more than 2000 m, so the oldest frame goes out
    // uncorrected.
    corrector.Put(FrameAt(2000.5));
    auto out = TakeReady(corrector);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->absCoord, 0.0);
    EXPECT_FALSE(out[0]->corrected);
    for (double x = 2010; x <= 5000; x += 10)
        corrector.Put(FrameAt(x));
    // Frames keep leaving as new ones come, so the buffer stays near 2000 m of 10 m steps.
    EXPECT_LE(corrector.GetHeldCount(), 202u);
    // Many frames leave uncorrected, but the warning is logged once.
    int warnings = 0;
    for (const auto& text : log.TextsAtLevel(2))
        warnings += text.find(L"без коррекции") != std::wstring::npos;
    EXPECT_EQ(warnings, 1);
}

TEST(CoordCorrector, AFrameWithoutANumberCoordinateIsNotHeldForever)
{
    CorrectorRide ride;
    VCoordCorrector corrector(ride.Corrector());
    corrector.Put(FrameAt(NAN));
    corrector.Put(FrameAt(10));
    // Only one frame is held after 10 arrives, so the NaN frame is no longer waiting.
    EXPECT_EQ(corrector.GetHeldCount(), 1u);
    corrector.Put(FrameAt(20));
    EXPECT_EQ(corrector.GetHeldCount(), 2u);
    testing_support::DrainAfterFlush(corrector);
}

TEST(CoordCorrector, InitialisesTheCorrectionWithTheRidesMarkers)
{
    CorrectorRide ride;
    // Values set beforehand, so the check shows that the corrector's own options replace them.
    ride.correction.Init(std::deque<VMarkerList>{}, 1, 2);
    VCoordCorrector corrector(ride.Corrector(), {.minMarkerCount = 18, .maxMarkerCount = 30});
    EXPECT_EQ(ride.correction.GetMinimum(), 18u);
    EXPECT_EQ(ride.correction.GetMaximum(), 30u);
    EXPECT_FALSE(ride.correction.HasBindings());
    testing_support::DrainAfterFlush(corrector);
}

// ---------------------------------------------------------- verification

TEST(CorrectionVerificator, ReportsAFrameNotStrictlyBetweenItsNeighbours)
{
    struct Case {
        std::vector<double> coords;
        const wchar_t* message;  // null: none
    };
    const Case cases[] = {
        {{10, 11, 10.5}, L"Нарушен порядок кадров в точке с координатой 11.000000 м"},
        {{10, 10, 11}, L"Нарушен порядок кадров в точке с координатой 10.000000 м"},
        {{10, 10.5, 11}, nullptr},
        {{11, 10.5, 10}, nullptr},
    };
    for (const Case& c : cases) {
        Ride ride;
        LogCapture log;
        {
            VCorrectionVerificator stage(ride.Context());
            for (double x : c.coords)
                stage.Put(FrameAt(x));
            EXPECT_EQ(TakeReady(stage).size(), c.coords.size());
        }
        // Read after the block, once the stage has ended.
        if (c.message)
            EXPECT_TRUE(log.Contains(1, c.message)) << c.coords[1];
        else
            EXPECT_TRUE(log.TextsAtLevel(1).empty()) << c.coords[1];
    }
}

TEST(CorrectionVerificator, SumsTheStepsAndReportsThemWhenItEnds)
{
    Ride ride;
    LogCapture log;
    {
        VCorrectionVerificator stage(ride.Context());
        for (double x : {0.0, 0.25, 0.75, 1.0})
            stage.Put(FrameAt(x));
        // Steps 0.25, 0.5 and 0.25 give 3 steps with a sum of 1.0 and a mean of 0.333333, which
        // the log shows after the stage ends.
        EXPECT_EQ(stage.GetStepCount(), 3u);
        EXPECT_DOUBLE_EQ(stage.GetLargestStep(), 0.5);
        EXPECT_DOUBLE_EQ(stage.GetSmallestStep(), 0.25);
        EXPECT_DOUBLE_EQ(stage.GetStepSum(), 1.0);
        // The correlation counts frames, not steps: 4.
        EXPECT_EQ(stage.GetCorrelation().GetCount(), 4u);
    }
    EXPECT_TRUE(log.Contains(4, L"Оценка качества привязки координат."));
    EXPECT_TRUE(log.Contains(4, L"Максимальный шаг координаты: 0.500000"));
    EXPECT_TRUE(log.Contains(4, L"Минимальный шаг координаты: 0.250000"));
    EXPECT_TRUE(log.Contains(4, L"Средний шаг координаты: 0.333333"));
    EXPECT_TRUE(log.Contains(1, L"VCorrectionVerificator: Необработанные данные..."));
}

TEST(CorrectionVerificator, TheNoiseIsStandardNormal)
{
    Ride ride;
    VCorrectionVerificator stage(ride.Context());
    double sum = 0;
    double squares = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double v = stage.NextNormal();
        ASSERT_TRUE(std::isfinite(v));
        sum += v;
        squares += v * v;
    }
    const double mean = sum / n;
    // Over 20000 draws the mean's standard error is about 0.007, so 0.05 allows roughly seven of
    // those.
    EXPECT_NEAR(mean, 0.0, 0.05);
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 1.0, 0.05);
}

}  // namespace framecheckstages_test
