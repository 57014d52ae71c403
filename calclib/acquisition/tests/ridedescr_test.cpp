/*
 * Tests the ride description in three areas: how GetSourceText names the data source, how
 * GetSectionChoice lays a route section's decoding options over the ride's own, and how
 * ReadInmInfo sums up a frame file. For the file tests, frames are built with the ride maker and
 * written to a temporary folder. Only fileName is set before ReadInmInfo is called. The filled
 * fields are then checked against the frames written and against the captured log line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/intake/testing/framebuilder.h"
#include "calclib/intake/testing/framefile.h"
#include "calclib/intake/testing/ridemaker.h"

namespace ridedescr_test {

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

// The default data source gives one text whichever flag is passed. With either file source, true
// gives only the bracketed file name, and false gives the full path and the frame count: 100
// frames for firstFrame 100 to lastFrame 199, both counted.
TEST(RideDescr, SourceTexts)
{
    VMvRideDescr ride;
    EXPECT_EQ(ride.GetSourceText(false), L"сеть");
    EXPECT_EQ(ride.GetSourceText(true), L"сеть");
    ride.inm.fileName = VFileName(L"/data/rides/ride 7.inm");
    ride.inm.firstFrame = 100;
    ride.inm.lastFrame = 199;
    for (int32_t source : {kDataSourceInmFast, kDataSourceInmRide}) {
        ride.dataSource = source;
        EXPECT_EQ(ride.GetSourceText(true), L" файл [ride 7.inm]");
        EXPECT_EQ(ride.GetSourceText(false), L" файл [/data/rides/ride 7.inm] 100 кадров");
    }
}

// What a section's copy of the decoding options takes: the ride's own
// values with the section's over them, value by value; past the route the
// ride's. A section moved elsewhere takes its values along and leaves none.
TEST(RideDescr, SectionChoiceIsTheRidesWithTheSectionsOver)
{
    VMvRideDescr ride;
    ride.detectChoice = {L"ЦП-617", L"кривые ДИ"};
    // The three sections cover three cases, one per index: nothing set, only the instruction set,
    // and only the passport set.
    const VRideOptionChoice sectionChoices[] = {{}, {L"ЦДИ-436/р", std::nullopt}, {std::nullopt, L"нет"}};
    for (const VRideOptionChoice& choice : sectionChoices) {
        // Each route item is built from three null pointers, since only its detectChoice is used
        // here.
        ride.route.emplace_back(nullptr, nullptr, nullptr);
        ride.route.back().detectChoice = choice;
    }
    EXPECT_EQ(ride.GetSectionChoice(0), (VRideOptionChoice{L"ЦП-617", L"кривые ДИ"}));
    // In section 1 the section's instruction replaces the ride's, and its unset passport falls
    // back to the ride's.
    EXPECT_EQ(ride.GetSectionChoice(1), (VRideOptionChoice{L"ЦДИ-436/р", L"кривые ДИ"}));
    EXPECT_EQ(ride.GetSectionChoice(2), (VRideOptionChoice{L"ЦП-617", L"нет"}));
    // Index 3 is past the three sections, so the ride's own choice comes back as it is.
    EXPECT_EQ(ride.GetSectionChoice(3), ride.detectChoice);
    ride.detectChoice = {};
    // Once the ride's choice is cleared, a value the section leaves unset stays unset.
    EXPECT_EQ(ride.GetSectionChoice(1), (VRideOptionChoice{L"ЦДИ-436/р", std::nullopt}));
    EXPECT_TRUE(ride.GetSectionChoice(0).IsEmpty());

    // Moving a route item carries its detectChoice along and leaves the moved-from item empty.
    // This holds both for move construction here and for move assignment below.
    VRouteItem moved(std::move(ride.route[1]));
    EXPECT_EQ(moved.detectChoice.instruction, L"ЦДИ-436/р");
    EXPECT_TRUE(ride.route[1].detectChoice.IsEmpty());
    ride.route[1] = std::move(ride.route[2]);
    EXPECT_EQ(ride.route[1].detectChoice.passport, L"нет");
    EXPECT_TRUE(ride.route[2].detectChoice.IsEmpty());
}

// Three readable frames, the middle one without a coordinate in front of
// them: the summary of the readable ones, the log line, and the time of the
// last frame.
TEST(RideDescr, ReadInmInfoOfAFile)
{
    TempDir dir;
    testing_support::VRideSpec spec;
    spec.startCoord = 200000.0;
    spec.frameStep = 0.5;
    spec.startDpp = 4000;
    spec.wayStep = 0.05f;
    const testing_support::VRideMaker maker(spec);
    std::vector<VMeasurementFrame> frames = maker.Frames(4);
    // The default frame in front has no coordinate, so the readable range starts at index 1. The
    // file still holds 5 frames, which is 5 * 512 bytes.
    frames.insert(frames.begin(), VMeasurementFrame());  // no coordinate: not readable
    const std::string path = dir.file("ride.inm");
    ASSERT_TRUE(testing_support::WriteFrameFile(path, frames));

    VMvRideDescr ride;
    ride.dataSource = kDataSourceInmFast;
    ride.inm.fileName = VFileName(std::wstring(path.begin(), path.end()));
    LogCapture log;
    ASSERT_TRUE(ride.ReadInmInfo());
    // Frame numbers count from the start of the file, so the unreadable frame at 0 is included in
    // the count.
    EXPECT_EQ(ride.inm.firstFrame, 1u);
    EXPECT_EQ(ride.inm.lastFrame, 4u);
    EXPECT_DOUBLE_EQ(ride.inm.firstCoord, 200000.0);
    // The last coordinate is 200000 plus three steps of 0.5 over frames 1 to 4, giving 200001.5.
    EXPECT_DOUBLE_EQ(ride.inm.lastCoord, 200001.5);
    EXPECT_DOUBLE_EQ(ride.inm.firstCoord2, 200000.0);
    EXPECT_DOUBLE_EQ(ride.inm.lastCoord2, 200001.5);
    EXPECT_DOUBLE_EQ(ride.inm.metresPerFrame, 0.5);
    EXPECT_EQ(ride.inm.size, 5 * 512);
    EXPECT_EQ(ride.inm.version, 9);
    const uint32_t dpp0 = frames[1].dpp();
    const uint32_t dpp3 = frames[4].dpp();
    ASSERT_GT(dpp3, dpp0);
    // coordPerCount is the coordinate span over the dpp span of the readable frames: 1.5 / (dpp of
    // frame 4 − dpp of frame 1).
    EXPECT_DOUBLE_EQ(ride.inm.coordPerCount, 1.5 / (dpp3 - dpp0));
    // The file time comes from the last frame, read as timeHigh * 65536 + timeLow seconds.
    EXPECT_EQ(ride.inm.fileTime.ToTimeT(), VTime(static_cast<time64_t>(frames[4].timeHigh() * 65536 + frames[4].timeLow())).ToTimeT());
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"ride.inm: INM; вер. 9, 5 кадров, расшифровка с #1 (200000.00 м) до #4 (200001.50 м)"));
}

// One readable frame: no length per frame (no division by zero); no
// readable frame or no file: false and nothing changed.
TEST(RideDescr, ReadInmInfoOfOneFrameOrNone)
{
    TempDir dir;
    const testing_support::VRideMaker maker;
    const std::string one = dir.file("one.inm");
    ASSERT_TRUE(testing_support::WriteFrameFile(one, maker.Frames(1)));
    VMvRideDescr ride;
    ride.inm.fileName = VFileName(std::wstring(one.begin(), one.end()));
    // With a single readable frame, first and last are both 0, and both per-frame ratios stay 0.
    ASSERT_TRUE(ride.ReadInmInfo());
    EXPECT_EQ(ride.inm.firstFrame, 0u);
    EXPECT_EQ(ride.inm.lastFrame, 0u);
    EXPECT_EQ(ride.inm.metresPerFrame, 0.0);
    EXPECT_EQ(ride.inm.coordPerCount, 0.0);

    const std::string none = dir.file("none.inm");
    // Three default frames, none of them with a coordinate, so none is readable.
    ASSERT_TRUE(testing_support::WriteFrameFile(none, std::vector<VMeasurementFrame>(3)));
    for (const std::string& path : {none, dir.file("missing.inm")}) {
        VMvRideDescr other;
        other.inm.fileName = VFileName(std::wstring(path.begin(), path.end()));
        // lastFrame is preset to 77 to show that a failed read leaves the fields as they were.
        other.inm.lastFrame = 77;
        EXPECT_FALSE(other.ReadInmInfo()) << path;
        EXPECT_EQ(other.inm.lastFrame, 77u);
        EXPECT_EQ(other.inm.size, 0);
    }
}

}  // namespace

}  // namespace ridedescr_test
