/*
 * Checks VMvCurrentValues, the snapshot of current values, in two ways: the starting values of a
 * fresh object, and Fill, which copies one VMvParameter frame into it. Fill takes the value out of
 * each slot and maps frame fields onto differently named members, such as normWidth to widthNorm,
 * pprIznVertLeft to wearVertLeft and uskBuksZRight to accZRight. It turns angles given in radians
 * into degrees, and it keeps the last gap when the frame holds -1 for it.
 */
#include <gtest/gtest.h>

#include "calclib/intake/currentvalues.h"
#include "calclib/intake/mvparameter.h"

namespace currentvalues_test {

namespace {

// A fresh object starts gaps and rail lengths at -1 and the GPS status at 65535, with speed 0 and
// corrected false.
TEST(CurrentValuesTest, InitialValues)
{
    const VMvCurrentValues v;
    EXPECT_EQ(v.gpsStat, 65535);
    EXPECT_EQ(v.zazorLeft, -1.0f);
    EXPECT_EQ(v.magZazorRight, -1.0f);
    EXPECT_EQ(v.railLenLeft, -1.0f);
    EXPECT_EQ(v.speed, 0.0f);
    EXPECT_FALSE(v.corrected);
}

TEST(CurrentValuesTest, FillCopiesTheFrameAndKeepsTheLastGap)
{
    VMvParameter p;
    p.wayCoord = VWayCoord(12, 345.5f);
    p.speed = 61.5f;
    p.orderSpeeds.SetSpeed(0, 120);
    p.normWidth = 1524;
    p.normLevel = 10;
    p.spalaType = 2;
    p.dpp = 777;
    p.wayPassed = 1234.5;
    p.corrected = true;
    p.rideTime = 1700000000;
    p.pitLeft.value = 1.5f;
    p.richRight.value = -2.5f;
    p.zazorLeft.value = 12.0f;
    p.zazorRight.value = -1.0f;
    p.gpsLatitude.value = 1.0;
    p.gpsStat = 3;
    // 3.1415927 rad is expected back as 180 within 1e-3, so Fill turns the heading into degrees.
    // The same factor of 57.2958 turns gpsLatitude of 1 rad into 57.2958 and latitude of 0.5 rad
    // into gyrLat.
    p.kurs.value = 3.1415927f;
    p.latitude.value = 0.5f;
    p.ppr.width.value = 1519.0f;
    p.ppr.podLeft.value = 20.0f;
    p.pprIznVertLeft.value = 4.0f;
    // A rail length of -1 is copied as it is, unlike a gap of -1, which keeps the earlier value.
    p.railLenLeft.value = -1.0f;
    p.railLenRight.value = 24.9f;
    p.uskBuksZRight.value = 0.25f;
    p.raSysCoord = 99;

    VMvCurrentValues v;
    // Preset so that the -1 in p.zazorRight can be seen not to overwrite it.
    v.zazorRight = 7.0f;  // shown from an earlier frame
    v.Fill(p);
    EXPECT_EQ(v.wayCoord.km, 12);
    EXPECT_EQ(v.speed, 61.5f);
    EXPECT_TRUE(v.orderSpeeds == p.orderSpeeds);
    // Shows that the equality at the line above is not simply met by a default VSpeeds.
    EXPECT_FALSE(v.orderSpeeds == VSpeeds());
    EXPECT_EQ(v.widthNorm, 1524.0f);
    EXPECT_EQ(v.levelNorm, 10.0f);
    EXPECT_EQ(v.spalaType, 2);
    EXPECT_EQ(v.dpp, 777u);
    EXPECT_EQ(v.wayPassed, 1234.5);
    EXPECT_TRUE(v.corrected);
    EXPECT_EQ(v.rideTime, 1700000000u);
    EXPECT_EQ(v.pitLeft, 1.5f);
    EXPECT_EQ(v.richRight, -2.5f);
    EXPECT_EQ(v.zazorLeft, 12.0f);
    EXPECT_EQ(v.zazorRight, 7.0f);  // no gap measured: the last one stays
    EXPECT_DOUBLE_EQ(v.gpsLat, 57.2958);
    EXPECT_EQ(v.gpsStat, 3);
    EXPECT_NEAR(v.kurs, 180.0f, 1e-3);
    EXPECT_NEAR(v.gyrLat, 0.5 * 57.2958, 1e-6);
    EXPECT_EQ(v.pprWidth, 1519.0f);
    EXPECT_EQ(v.pprPodLeft, 20.0f);
    EXPECT_EQ(v.wearVertLeft, 4.0f);
    EXPECT_EQ(v.railLenLeft, -1.0f);  // shown as it is
    EXPECT_EQ(v.railLenRight, 24.9f);
    EXPECT_EQ(v.accZRight, 0.25f);
    EXPECT_EQ(v.raSysCoord, 99u);
}

}  // namespace

}  // namespace currentvalues_test
