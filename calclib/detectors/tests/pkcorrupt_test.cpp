/*
 * Exercises VPkCorruptDetector on synthetic frame streams. Frames go in one at a time through Put,
 * finished records are taken with TakeReady after each frame, and whatever is still held is judged
 * by Flush through DrainAfterFlush. A picket is judged only when a frame with another picket
 * number arrives, or at Flush. It yields a record when more than a quarter of its points are
 * corrupt, and the record's value is that share in percent. The tests cover the threshold, the
 * record's fields and kilometre, the direction filter, frames without a coordinate and the point
 * extractors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/pkcorrupt.h"
#include "calclib/detectors/testing/geometrytesting.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/overstep_classes.h"

namespace pkcorrupt_test {

using namespace testing_support;

// 100 frames of picket 3 (1200 to 1299 m, 1 m apart), the first `corrupt`
// of them with a corrupt left pit, then one frame on picket 4.
std::vector<std::shared_ptr<VMvParameter>> PicketFrames(int corrupt)
{
    // Frame i sits at 1200 + i, so the 101st frame lands on 1300, the first point of picket 4.
    VFrameStream stream({.startCoord = 1200, .frameStep = 1});
    stream.Slot(&VMvImportedParameter::pitLeft, Constant(1))
        .Corrupt(&VMvImportedParameter::pitLeft, [=](double x) { return x < 1200 + corrupt; });
    return stream.Frames(101);
}

TEST(PkCorruptDetector, MoreThanAQuarterOfThePicket)
{
    struct Case {
        int corrupt;
        std::size_t found;
    };
    // With 100 points in the picket the value equals the count: 25 corrupt (25 %) files nothing,
    // 26 files one record, and 100 files one with value 100.
    for (const Case c : {Case{25, 0}, Case{26, 1}, Case{100, 1}}) {
        VGeometryRide ride;
        // The 24 passed here comes back as the record's type, asserted below.
        VPkCorruptDetector<VPitExtractor, 3> detector(VPitExtractor{-1}, 24, 25, ride.GeometryContext());
        const auto frames = PicketFrames(c.corrupt);
        // The last frame starts picket 4 and judges picket 3.
        std::vector<VOverstepPtr> out;
        for (const auto& f : frames) {
            detector.Put(f);
            for (auto& o : TakeReady(detector))
                out.push_back(o);
        }
        ASSERT_EQ(out.size(), c.found) << c.corrupt;
        if (c.found) {
            const VBasicOverstep& o = *out[0];
            EXPECT_DOUBLE_EQ(o.GetValue(), c.corrupt);
            EXPECT_EQ(o.GetType(), 24u);
            EXPECT_EQ(o.GetBegin(), 1200);
            EXPECT_EQ(o.GetEnd(), 1299);
            // 1249.5 is the middle of the first and last frame of the picket, and the length 99 is
            // 1299 - 1200.
            EXPECT_DOUBLE_EQ(o.GetExactCoord(), 1249.5);
            EXPECT_EQ(o.GetLength(), 99);
            EXPECT_EQ(o.GetDegree(), 0);
            EXPECT_EQ(o.GetPositionText(), L"ПК3");
            EXPECT_EQ(o.GetKind(), VOverstepKind::VPkCorruptOverstep3);
        }
        // The frame on picket 4 is judged at Flush: sound, nothing.
        EXPECT_TRUE(DrainAfterFlush(detector).empty());
    }
}

// The record of picket 3 (middle 1249.5 m, rounded 1250 m) is filed with
// the kilometre of its rounded coordinate: a post just at it and just past.
TEST(PkCorruptDetector, RecordCarriesTheKilometreOfItsPlace)
{
    for (const auto& [post, index] : {std::pair{1250.0, int64_t{2}}, std::pair{1250.5, int64_t{1}}}) {
        SCOPED_TRACE(post);
        VGeometryRide ride;
        // Division index 1 holds from 0 and index 2 from the post. The rounded place 1250 falls on
        // index 2 when the post is at 1250, and on index 1 when the post is at 1250.5.
        ride.track.SetStretches(&VTrackSituation::GetKmDivisionIndex, std::map<double, uint64_t>{{0, 1}, {post, 2}});
        VPkCorruptDetector<VPitExtractor, 3> detector(VPitExtractor{-1}, 24, 25, ride.GeometryContext());
        std::vector<VOverstepPtr> out;
        for (const auto& f : PicketFrames(100)) {
            detector.Put(f);
            for (auto& o : TakeReady(detector))
                out.push_back(o);
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->GetKmDivisionIndex(), index);
    }
}

TEST(PkCorruptDetector, EndOutsideTheDirectionOrFirstFrame)
{
    VGeometryRide ride;
    ride.track.Set(&VTrackSituation::IsInDirection, false);
    // Direction holds only from 1250 on, so the picket starting at 1200 is not wholly inside it,
    // and no record comes out even with all 100 points corrupt.
    ride.track.Set(&VTrackSituation::IsInDirection, true, VInterval(1250, 5000, true, true));
    VPkCorruptDetector<VPitExtractor, 3> detector(VPitExtractor{-1}, 24, 25, ride.GeometryContext());
    EXPECT_TRUE(FeedFrames(detector, PicketFrames(100)).empty());

    // One frame alone never flushes; a jump within the same picket number
    // neither.
    VGeometryRide other;
    VPkCorruptDetector<VPitExtractor, 3> second(VPitExtractor{-1}, 24, 25, other.GeometryContext());
    auto frames = PicketFrames(100);
    second.Put(frames[0]);
    EXPECT_FALSE(second.Ready());
    // 2250 has the same picket number as 1200, so the detector still sees one picket and holds
    // both frames. Flush then judges both corrupt points: 2 of 2, value 100.
    frames[1]->correctedAbsCoord = 2250;  // picket 3 of the next kilometre
    second.Put(frames[1]);
    EXPECT_FALSE(second.Ready());
    const auto out = DrainAfterFlush(second);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0]->GetValue(), 100);
}

TEST(PkCorruptDetector, FrameWithoutPlaceIsPassedOverAndAnEmptyFlushGivesNothing)
{
    VGeometryRide ride;
    VPkCorruptDetector<VPitExtractor, 3> detector(VPitExtractor{-1}, 24, 25, ride.GeometryContext());
    // Flushing before any frame yields nothing.
    EXPECT_TRUE(DrainAfterFlush(detector).empty());
    auto frames = PicketFrames(26);
    // Frame 50 (at 1250, not corrupt) loses its place and is skipped. The share becomes 26 of 99,
    // about 26.26 %, and the end is still the last placed frame, 1299.
    frames[50]->correctedAbsCoord = std::nan("");
    const auto out = FeedFrames(detector, frames);
    ASSERT_EQ(out.size(), 1u);
    // 26 of the 99 points with a place.
    EXPECT_DOUBLE_EQ(out[0]->GetValue(), 26.0 * 100 / 99);
    EXPECT_EQ(out[0]->GetEnd(), 1299);
}

TEST(PkCorruptDetector, ExtractorsOfTheSixParameters)
{
    // With USE_RICH_RIGHT set to "Нет", the right-side rich extractor reports the point as corrupt
    // even though the frame carries a right value.
    VGeometryRide ride({.values = {{L"USE_RICH_RIGHT", L"Нет"}}});
    const auto context = ride.GeometryContext();
    VFrameStream stream({.startCoord = 1200, .frameStep = 1});
    stream.Slot(&VMvImportedParameter::richRight, Constant(3));
    const auto frame = stream.Frames(1)[0];
    VPointExtractors extractors(context.Ride());
    EXPECT_TRUE(VRichExtractor{1}(extractors, *frame).corrupt);
    // Side -1 reads the left rich slot.
    EXPECT_DOUBLE_EQ(VRichExtractor{-1}(extractors, *frame).value, frame->richLeft.value);
    EXPECT_EQ(VWidthExtractor{}(extractors, *frame).coord, 1200);
    EXPECT_EQ(VLevelExtractor{}(extractors, *frame).coord, 1200);
}

}  // namespace pkcorrupt_test
