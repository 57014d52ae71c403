// Rail joints of a long ride: the assessment of a 300 km ride (a gap every
// 25 m on each rail, 10 000 recorded deviations) through its data set, the
// pairing of its gaps alone, then the joint look-ups at 100 000 places.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

#include "baselib/singleton.h"
#include "bench/resourceusage.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/joints/jointdataset.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/testing/fakes.h"
#include "vztlib/paramtypes.h"

namespace {

// With STEP this makes 300000 / 0.25 = 1 200 000 points, the last at 299 999.75 m.
constexpr double LENGTH = 300000.0;
constexpr double STEP = 0.25;
// There are 300000 / 25 = 12 000 gaps on each rail, k from 0 to 11 999.
constexpr double GAP_SPACING = 25.0;

// The ride as its data set holds it; what the assessment does not read is
// not there.
class BenchRide : public VJointDataSetAccess {
public:
    // Every series is filled here, so the whole cost of making the ride comes before the timed
    // assessment in main and is not counted in it.
    BenchRide()
    {
        const auto count = static_cast<uint64_t>(LENGTH / STEP);
        abs_.Create(count, 0, 0.0);
        dpp_.Create(count, 0, 0u);
        // Only these eight codes get a series. GetParameter indexes the map with operator[], so
        // any other code yields a default-constructed, empty VParameter.
        for (int32_t code : {PIT_LEFT, PIT_RIGHT, TEMP_LEFT, TEMP_RIGHT, STEP_VERTICAL_LEFT, STEP_HORIZONTAL_LEFT,
                             STEP_VERTICAL_RIGHT, STEP_HORIZONTAL_RIGHT})
            parameters_[code].Create(count, 0, 0.0f);
        for (uint64_t i = 0; i < count; ++i) {
            const double x = static_cast<double>(i) * STEP;
            abs_.GetItem(i) = x;
            // The dpp series is simply the point index.
            dpp_.GetItem(i) = static_cast<unsigned int>(i);
            // Pits of a few millimetres with a 14 m wavelength, steps and temperatures.
            parameters_[PIT_LEFT].GetItem(i) = static_cast<float>(4 * std::sin(x * 0.45));
            parameters_[PIT_RIGHT].GetItem(i) = static_cast<float>(3 * std::cos(x * 0.45));
            parameters_[TEMP_LEFT].GetItem(i) = 20.0f;
            parameters_[TEMP_RIGHT].GetItem(i) = 21.0f;
            // Step values cycle with the index: 0..6, 0..4, 0..2 and 0..10 for the four series.
            parameters_[STEP_VERTICAL_LEFT].GetItem(i) = static_cast<float>(i % 7);
            parameters_[STEP_HORIZONTAL_LEFT].GetItem(i) = static_cast<float>(i % 5);
            parameters_[STEP_VERTICAL_RIGHT].GetItem(i) = static_cast<float>(i % 3);
            parameters_[STEP_HORIZONTAL_RIGHT].GetItem(i) = static_cast<float>(i % 11);
        }
        // A gap every 25 m on each rail; the right rail's are staggered a
        // little, every tenth is far off.
        for (int64_t k = 0; k * GAP_SPACING < LENGTH; ++k) {
            // The right gap sits 0.6 m after the left one, and every tenth sits 7 m after it. For
            // k = 1 that is 25.6 m, index 102 (25.6 / 0.25 = 102.4, truncated). For k = 10 the
            // left gap is at 250 m (index 1000) and the right at 257 m (index 1028).
            const double shift = (k % 10 == 0) ? 7.0 : 0.6;
            Add(ZAZOR_LEFT, static_cast<uint64_t>(k * GAP_SPACING / STEP));
            Add(ZAZOR_RIGHT, static_cast<uint64_t>((k * GAP_SPACING + shift) / STEP));
        }
        // 10 000 deviations: pits of both rails over some joints, gap
        // deviations at some halves, and others.
        for (int k = 0; k < 10000; ++k) {
            VOverstepData d;
            // Deviations come every 30 m, so the last (k = 9999) is at 299 970 m, inside the ride.
            // The type cycles with k % 5, giving 2000 of each type.
            const double x = k * 30.0;
            const auto at = static_cast<int32_t>(x / STEP);
            d.type = static_cast<uint32_t>(std::vector<int>{5, 6, 21, 22, 7}[k % 5]);
            d.dpp = at;
            // Gap deviations at the point of a gap of their rail.
            if (d.type == 21 || d.type == 22) {
                // The point is rounded to the nearest multiple of 25 m, and type 22 also takes the
                // usual 0.6 m right-rail stagger. For k = 3 (type 22), x = 90 rounds to 100 m,
                // plus 0.6 gives 100.6 m and dpp 402. That is the index of the right gap made for
                // k = 4.
                const double gap = std::round(x / GAP_SPACING) * GAP_SPACING + (d.type == 22 ? 0.6 : 0.0);
                d.dpp = static_cast<int32_t>(gap / STEP);
            }
            // 20 points either side is 5 m at STEP, which matches begin and end at x ± 5 m.
            d.startDpp = at - 20;
            d.endDpp = at + 20;
            d.begin = x - 5;
            d.end = x + 5;
            d.coord = x;
            oversteps_.emplace_back(d, 1, 1, 0);
        }
        // One operator mark every 4000 points, that is every 1 km, for 300 marks in all.
        for (uint64_t i = 0; i < count; i += 4000) {
            VOpMark mark;
            mark.SetFromButtons(0x8000 | 0x1000 | 0x40, i);
            marks_.Add(mark);
        }
        // One picture every 500 points (125 m), with the channel alternating: index 0 gets 1,
        // index 500 gets 2, index 1000 gets 1.
        for (uint64_t i = 0; i < count; i += 500) {
            VPicture p;
            p.frameIndex = static_cast<int32_t>(i);
            p.channel = static_cast<int32_t>(1 + (i / 500) % 2);
            pictures_.Add(p);
        }
    }

    const VAbsCoordData& GetAbsCoord() override { return abs_; }
    // Load reports success for every code except JOINT_DEFECTS.
    bool Load(int32_t code) override { return code != JOINT_DEFECTS; }
    VParameter& GetParameter(int32_t code) override { return parameters_[code]; }
    const VAprinfo& GetAprinfo() override { return aprinfo_; }
    // This accessor and the other throwing ones end the run with an uncaught std::logic_error if
    // anything calls them during Assess.
    VCurveList& GetCurveList(int32_t) override { throw std::logic_error("no curves"); }
    bool CanPlacePlanMark(uint64_t, int32_t) override { return false; }
    bool CanPlaceLevelMark(uint64_t, int32_t) override { return false; }
    VTemplateParameter<double>& GetDoubleParameter(int32_t) override { throw std::logic_error("no doubles"); }
    double GetReferenceLongitude() override { return 0; }
    VPlanElemList& GetPlanElemList(int32_t) override { throw std::logic_error("no plan"); }
    bool BuildDetailedPlanElemList(int32_t, VPlanElemList&) override { return false; }
    VPlan& GetPlan() override { throw std::logic_error("no plan"); }
    VIdealPlan& GetIdealPlan(int32_t) override { throw std::logic_error("no plan"); }
    const VOpMarkList& GetOpMarks() override { return marks_; }
    // The same dpp series is returned whatever code is asked for.
    const VTemplateParameter<unsigned int>& GetUlongParameter(int32_t) override { return dpp_; }
    // Operator[] on the map inserts an empty gap list for any code other than the two rails.
    const VZazorList& GetZazorList(int32_t code) override { return gaps_[code]; }
    // The same list is returned for every channel; the pictures tell channels apart only by their
    // own channel field.
    const VPictureList& GetPictureList(int32_t) override { return pictures_; }

    const std::vector<VOverstepAnalysis>& GetRecordedOversteps() override { return oversteps_; }
    const VTrackSituation& GetTrackSituation() override { return situation_; }
    const VJointDefectList& GetJointDefects() override { return defects_; }

private:
    void Add(int32_t code, uint64_t index)
    {
        VZazor z;
        z.index = index;
        z.value = 5.0f;
        gaps_[code].Add(z);
    }

    VAbsCoordData abs_;
    VTemplateParameter<unsigned int> dpp_;
    std::map<int32_t, VParameter> parameters_;
    std::map<int32_t, VZazorList> gaps_;
    VAprinfo aprinfo_{1};
    std::vector<VOverstepAnalysis> oversteps_;
    VOpMarkList marks_;
    VPictureList pictures_;
    testing_support::FakeTrackSituation situation_;
    VJointDefectList defects_;
};

// Turns a steady-clock duration into seconds as a double.
double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main()
{
    VSingleton<VDetectOptions>::SetInitialized();
    BenchRide ride;
    VComplexJointList list;
    // The list built by pairing alone gets the same 6.0 range, so the two runs work under the same
    // setting.
    list.SetDetectionRange(6.0);

    // Processor time and wall time both bracket only Assess.
    const double c0 = ProcessorSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const bool assessed = list.Assess(ride);
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = ProcessorSeconds();
    if (!assessed) {
        std::printf("assessment failed\n");
        return 1;
    }
    size_t atCoordinate = 0, pits = 0, gapDeviations = 0, marks = 0, pictures = 0;
    for (const auto& j : list.GetJoints()) {
        pits += j.oversteps.size();
        for (const auto& [side, d] : j.oversteps)
            atCoordinate += d.GetValue() == 0 && d.GetData().begin == d.GetData().end;
        gapDeviations += j.gapOversteps.size();
        marks += j.opMarks.size();
        pictures += j.pictures.size();
    }

    // Every seventh joint welded, as an operator's stored kinds would make
    // them, so that the welded look-up has joints to find.
    for (size_t k = 0; k < list.GetJoints().size(); k += 7)
        list.GetJoints()[k].left.jointKind = list.GetJoints()[k].right.jointKind = JOINT_KIND_WELDED;
    // The index is rebuilt after the kinds change and before the look-ups that read it.
    list.Reindex();

    // The pairing alone, from the halves the assessment made.
    std::vector<VJointSide> left, right;
    // Only halves marked present are copied, so left.size() and right.size() can fall below the
    // number of joints.
    for (const auto& j : list.GetJoints()) {
        if (j.left.IsPresent())
            left.push_back(j.left);
        if (j.right.IsPresent())
            right.push_back(j.right);
    }
    VComplexJointList paired;
    paired.SetDetectionRange(6.0);
    const double c2 = ProcessorSeconds();
    const auto t2 = std::chrono::steady_clock::now();
    // Only Pair lies between t2 and t3, and between c2 and c3.
    paired.Pair(left, right);
    const auto t3 = std::chrono::steady_clock::now();
    const double c3 = ProcessorSeconds();

    const int queries = 100000;
    size_t near = 0, welded = 0;
    for (int q = 0; q < queries; ++q) {
        // Query places step by 2999 m and wrap at the ride length. For example, q = 101 gives 302
        // 899 m, which wraps to 2 899 m.
        const double x = (q * 2999.0);
        const double at = x - static_cast<int64_t>(x / LENGTH) * LENGTH;
        near += list.HasJointNear(at);
        // The side argument alternates: odd q passes 1, even q passes -1.
        welded += list.HasWeldedJointNear(at, q % 2 ? 1 : -1);
    }
    // Look-up time is measured from t3 and c3, because nothing runs between the end of the pairing
    // and the loop.
    const auto t4 = std::chrono::steady_clock::now();
    const double c4 = ProcessorSeconds();

    std::printf("ride: %llu points, %zu recorded deviations\n",
                static_cast<unsigned long long>(ride.GetAbsCoord().GetCount()), ride.GetRecordedOversteps().size());
    std::printf("Assess: %.3f s (processor %.3f s); joints %zu (halves %zu left, %zu right)\n", Seconds(t1 - t0),
                c1 - c0, list.GetJoints().size(), left.size(), right.size());
    std::printf("  attached: %zu pits, recorded and express (%zu of them at the joint coordinate, without a wave), "
                "%zu gap deviations, %zu operator marks, %zu pictures\n",
                pits, atCoordinate, gapDeviations, marks, pictures);
    std::printf("pairing alone: %.3f s (processor %.3f s)\n", Seconds(t3 - t2), c3 - c2);
    std::printf("%d HasJointNear + HasWeldedJointNear: %.3f ms, %.3f us per query pair (processor %.3f us; near %zu, "
                "welded %zu)\n",
                queries, Seconds(t4 - t3) * 1e3, Seconds(t4 - t3) * 1e6 / queries, (c4 - c3) * 1e6 / queries, near,
                welded);
    return 0;
}
