/*
 * Tests how VProfile builds the profile by integrating the gradient, or the pitch, over the
 * coordinates, and how it then corrects the result by GPS altitude, GNSS labels from the a-priori
 * data or profile reference marks, as the calc options select. The helpers add labels and fill a
 * constant altitude. WavyRide gives a non-constant gradient, so a correction that tilts or bends
 * the profile can be told apart from a plain offset. Tests either load PROFILE through the data
 * set or call Integrate directly to get an uncorrected profile to compare against.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/profile.h"
#include "calclib/dataset/testing/pointdataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace profile_test {

namespace {

using namespace testing_support;

const VProfile& ProfileOf(VDataSet& ds)
{
    // The cast relies on the PROFILE parameter being a VProfile, which exposes GetDescription and
    // the item values.
    return static_cast<const VProfile&>(ds.GetParameter(PROFILE));
}

void AddReference(VDataSet& ds, double x, float height)
{
    VAprinfoProfLabel label;
    label.coord = x;
    // Reference heights are in the profile's own units: a reference of 1000 at x puts the profile
    // at 1000 there.
    label.value = height;
    ds.GetAprinfo().profList.Add(label);
}

void AddGnss(VDataSet& ds, double x, double metres)
{
    VAprinfoGNSSLabel label;
    label.coord = x;
    // Altitude is in metres, and the profile matches 100 times it, so 12.5 becomes 1250.
    label.altitude = metres;
    ds.GetAprinfo().gnssList.Add(label);
}

void FillAltitude(VDataSet& ds, double metres)
{
    VTemplateParameter<double>& alt = ds.GetDoubleParameter(GPS_ALTITUDE);
    // The altitude array is sized to the ride's coordinate count.
    alt.Create(ds.GetAbsCoord().GetCount(), 0, metres);
    ds.MarkChanged(GPS_ALTITUDE);
}

// A ride of 0..200 m every metre whose gradient is a gentle wave, so that no
// correction is a plain constant by accident.
std::unique_ptr<VDataSet> WavyRide()
{
    auto ds = MakePointDataSet(MakeCoordinates(0, 200, 1));
    // An amplitude of 3 and a period of about 188 m keep every correction away from a straight
    // line.
    FillByCoordinate(*ds, GRADIENT, [](double x) { return 3 * std::sin(x / 30); });
    return ds;
}

class Profile : public ::testing::Test {
protected:
    ScopedOptions scoped_;
};

TEST_F(Profile, GradientIsIntegratedByTrapezoidsAndLeftUnbound)
{
    auto ds = MakePointDataSet({0, 10, 20});
    // Each step adds the mean gradient of its two ends times the distance, divided by 10:
    // (2+2)/2*10/10 = 2, then (2+4)/2*10/10 = 3, giving 0, 2 and 5.
    FillValues(*ds, GRADIENT, {2, 2, 4});
    ASSERT_TRUE(ds->Load(PROFILE)) << ds->GetLastMessage();
    const VProfile& p = ProfileOf(*ds);
    EXPECT_FLOAT_EQ(p.GetItem(0), 0);
    EXPECT_FLOAT_EQ(p.GetItem(1), 2);
    EXPECT_FLOAT_EQ(p.GetItem(2), 5);
    // With no labels or correction options, the description reports an unbound profile.
    EXPECT_EQ(p.GetDescription(), L"Профиль не привязан к опорным точкам.");
}

TEST_F(Profile, PitchPathFollowsTheDirectionFactor)
{
    const std::vector<double> x{0, 10, 20};
    // The factor scales the pitch-integrated path; 0 gives a flat profile.
    for (const double factor : {1.0, -1.0, 0.0}) {
        auto ds = MakePointDataSet(x);
        FillValues(*ds, TANGAGE, {0.01f, 0.01f, 0.03f});
        SetCalcOptionOf(*ds, L"USE_TANGAGE", L"Да");
        VProfile p;
        ASSERT_TRUE(p.Integrate(ds->GetParameter(GRADIENT), ds->GetParameter(TANGAGE), ds->GetAbsCoord(), factor,
                                ds->GetCalcOptions()));
        // Each step is distance * sin(mean pitch of its ends) * 100: the first uses (0.01+0.01)/2,
        // the second (0.01+0.03)/2 = 0.02.
        const double first = 10 * std::sin(0.01f) * 100;
        const double second = first + 10 * std::sin(0.02f) * 100;
        EXPECT_NEAR(p.GetItem(1), first * factor, 1e-4) << factor;
        EXPECT_NEAR(p.GetItem(2), second * factor, 1e-4) << factor;
    }
}

TEST_F(Profile, PitchAloneWithoutUseTangageIsAMissingInputNotAnEmptyRead)
{
    auto ds = MakePointDataSet({0, 10, 20});
    FillValues(*ds, TANGAGE, {0.01f, 0.01f, 0.03f});
    // Without USE_TANGAGE the gradient is the required input, so the load fails with the
    // not-loaded message rather than giving an empty profile.
    EXPECT_FALSE(ds->Load(PROFILE));
    EXPECT_EQ(ds->GetLastMessage(), VDataSet::MakeNotLoadedMessage(PROFILE, L"Необходимый параметр не загружен"));
    EXPECT_FALSE(ds->IsLoaded(PROFILE));
}

TEST_F(Profile, UseTangageWithoutPitchIntegratesTheGradient)
{
    auto ds = MakePointDataSet({0, 10, 20});
    FillValues(*ds, GRADIENT, {2, 2, 4});
    SetCalcOptionOf(*ds, L"USE_TANGAGE", L"Да");
    // With USE_TANGAGE on but no pitch loaded, the gradient is integrated and gives the same 5 as
    // without the option.
    ASSERT_TRUE(ds->Load(PROFILE));
    EXPECT_FLOAT_EQ(ProfileOf(*ds).GetItem(2), 5);
}

TEST_F(Profile, CommentNamesTheLastCorrectionApplied)
{
    struct Case {
        bool gps, gnss, references;
        const wchar_t* comment;
    };
    // Corrections run in the order GPS, GNSS, references, and the description comes from the last
    // one that ran. GPS followed by GNSS gives a different text than GNSS alone (kBoundGnss).
    const Case cases[] = {
        {false, false, false, VProfile::kNotBound},
        {true, false, false, L"Профиль рассчитан с учетом данных GPS."},
        {true, true, false, L"Профиль рассчитан с учетом данных ГНСС из БПД."},
        {false, true, false, VProfile::kBoundGnss},
        {true, true, true, L"Профиль рассчитан с учетом опорных отметок."},
        {false, false, true, VProfile::kBoundReferences},
    };
    for (const Case& c : cases) {
        auto ds = WavyRide();
        // Every case has all three sources present, so only the options decide which corrections
        // run.
        FillAltitude(*ds, 150);
        AddGnss(*ds, 50, 151);
        AddGnss(*ds, 150, 152);
        AddReference(*ds, 20, 15000);
        AddReference(*ds, 180, 15100);
        SetCalcOptionOf(*ds, L"USE_GPS_ALTITUDE", c.gps ? L"Да" : L"Нет");
        SetCalcOptionOf(*ds, L"USE_GNSS_ALTITUDE", c.gnss ? L"Да" : L"Нет");
        SetCalcOptionOf(*ds, L"USE_PROFILE_REFERENCE_POINTS", c.references ? L"Да" : L"Нет");
        ASSERT_TRUE(ds->Load(PROFILE));
        EXPECT_EQ(ProfileOf(*ds).GetDescription(), c.comment) << c.gps << c.gnss << c.references;
    }
}

TEST_F(Profile, GpsCorrectionTiesTheProfileToTheAltitude)
{
    auto ds = WavyRide();
    // A flat track at a constant altitude: the corrected profile is the
    // altitude in centimetres wherever the fitted line lies on it.
    FillValues(*ds, GRADIENT, std::vector<float>(201, 0.0f));
    // With zero gradient and a constant altitude of 150 m, the corrected profile at mid-ride is
    // 150 * 100 = 15000.
    FillAltitude(*ds, 150);
    ASSERT_TRUE(ds->Load(PROFILE));
    EXPECT_NEAR(ProfileOf(*ds).GetItem(100), 15000, 1e-2);
}

TEST_F(Profile, OneLabelShiftsByAConstantThroughIt)
{
    for (const wchar_t* bind : {L"Да", L"Нет"}) {
        auto ds = WavyRide();
        VProfile plain;
        plain.Integrate(ds->GetParameter(GRADIENT), ds->GetParameter(TANGAGE), ds->GetAbsCoord(), 1,
                        ds->GetCalcOptions());
        // A single reference cannot tilt the profile, so with BIND_PROFILE on or off the whole
        // profile moves by the one constant that puts point 70 at 1000.
        AddReference(*ds, 70, 1000);
        SetCalcOptionOf(*ds, L"BIND_PROFILE", bind);
        ASSERT_TRUE(ds->Load(PROFILE));
        const VProfile& p = ProfileOf(*ds);
        EXPECT_NEAR(p.GetItem(70), 1000, 1e-3) << bind;
        const double shift = p.GetItem(0) - plain.GetItem(0);
        for (const uint64_t i : {1u, 35u, 120u, 200u})
            EXPECT_NEAR(p.GetItem(i) - plain.GetItem(i), shift, 1e-3) << bind << i;
    }
}

TEST_F(Profile, OneGnssLabelShiftsByAConstant)
{
    auto ds = WavyRide();
    VProfile plain;
    plain.Integrate(ds->GetParameter(GRADIENT), ds->GetParameter(TANGAGE), ds->GetAbsCoord(), 1, ds->GetCalcOptions());
    AddGnss(*ds, 60, 12.5);
    ASSERT_TRUE(ds->Load(PROFILE));
    const VProfile& p = ProfileOf(*ds);
    EXPECT_NEAR(p.GetItem(60), 1250, 1e-3);
    EXPECT_NEAR(p.GetItem(200) - plain.GetItem(200), p.GetItem(0) - plain.GetItem(0), 1e-3);
}

TEST_F(Profile, BindingPassesThroughEveryReference)
{
    auto ds = WavyRide();
    AddReference(*ds, 150, 900);
    // The references are added out of coordinate order, and binding still passes through both.
    AddReference(*ds, 40, 1000);
    SetCalcOptionOf(*ds, L"BIND_PROFILE", L"Да");
    ASSERT_TRUE(ds->Load(PROFILE));
    const VProfile& p = ProfileOf(*ds);
    EXPECT_NEAR(p.GetItem(40), 1000, 1e-3);
    EXPECT_NEAR(p.GetItem(150), 900, 1e-3);
}

TEST_F(Profile, TwoReferencesOnOnePointKeepTheFirst)
{
    // The same difference gives one binding point; a different one is
    // dropped, so there is no segment of zero length to divide by.
    for (const float second : {1000.0f, 1040.0f}) {
        auto ds = WavyRide();
        AddReference(*ds, 40, 1000);
        AddReference(*ds, 40, second);
        AddReference(*ds, 150, 900);
        SetCalcOptionOf(*ds, L"BIND_PROFILE", L"Да");
        ASSERT_TRUE(ds->Load(PROFILE));
        const VProfile& p = ProfileOf(*ds);
        // A zero-length binding segment would give non-finite values, so every point is checked.
        for (uint64_t i = 0; i < p.GetCount(); ++i)
            ASSERT_TRUE(std::isfinite(p.GetItem(i))) << i;
        EXPECT_NEAR(p.GetItem(40), 1000, 1e-3) << second;
        EXPECT_NEAR(p.GetItem(150), 900, 1e-3) << second;
    }
}

TEST_F(Profile, LowerRailTakesOffHalfTheCrossLevelOnlyWhenItIsLoaded)
{
    for (const bool withLevel : {false, true}) {
        auto ds = MakePointDataSet({0, 10, 20});
        FillValues(*ds, GRADIENT, {2, 2, 4});
        if (withLevel)
            FillValues(*ds, LEVEL, {10, -20, 40});
        SetCalcOptionOf(*ds, L"PROFILE_TYPE", L"по нижней нити");
        ASSERT_TRUE(ds->Load(PROFILE));
        const VProfile& p = ProfileOf(*ds);
        // Each point loses a twentieth of its absolute cross level: |10|/20 = 0.5, |-20|/20 = 1,
        // |40|/20 = 2. Without LEVEL, the plain 0, 2, 5 stay.
        EXPECT_FLOAT_EQ(p.GetItem(0), withLevel ? -0.5f : 0.0f);
        EXPECT_FLOAT_EQ(p.GetItem(1), withLevel ? 1.0f : 2.0f);
        EXPECT_FLOAT_EQ(p.GetItem(2), withLevel ? 3.0f : 5.0f);
    }
}

}  // namespace

}  // namespace profile_test
