#pragma once

// The values of the frame the ride is at, as the panels of the main window
// show them (the ride information record, VMvRideInfo): the window's timer
// fills one from the frame the ride published last.

#include <cstdint>

#include "baselib/speeds.h"
#include "baselib/waycoord.h"

class VMvParameter;

struct VMvCurrentValues {
    VWayCoord wayCoord{};
    float speed = 0;
    VSpeeds orderSpeeds;
    VSpeeds tempSpeeds;
    VSpeeds thirdSpeeds;
    float widthNorm = 0;
    float levelNorm = 0;
    int32_t spalaType = 0;
    uint32_t dpp = 0;
    double wayPassed = 0;
    bool corrected = false;
    uint32_t rideTime = 0;
    float pitLeft = 0, pitRight = 0, richLeft = 0, richRight = 0;
    float tempLeft = 0, tempRight = 0, wearLeft = 0, wearRight = 0;
    // Gaps keep the last measured value: a frame without a gap (-1) leaves them.
    float zazorLeft = -1, zazorRight = -1, magZazorLeft = -1, magZazorRight = -1;
    double gpsLat = 0, gpsLong = 0;  // degrees
    double gpsAlt = 0;
    uint16_t gpsStat = 65535;
    float uskVert = 0, uskHor = 0, uskLinear = 0;
    float widthFront = 0, width = 0, widthBack = 0;
    double gyrLat = 0, gyrLong = 0;  // degrees
    float level = 0, grad = 0, curv = 0;
    float kurs = 0;  // degrees
    float gyrKren = 0, gyrTangage = 0;
    float pprWidth = 0, pprWearLeft = 0, pprWearRight = 0;
    float pprWearIntLeft = 0, pprWearIntRight = 0, pprWearExtLeft = 0, pprWearExtRight = 0;
    float wearVertLeft = 0, wearVertRight = 0;
    float pprPodLeft = 0, pprPodRight = 0, pprNakLeft = 0, pprNakRight = 0;
    float shnl02 = 0, shnr02 = 0, shnl07 = 0, shnr07 = 0, shnl15 = 0, shnr15 = 0;
    float railLenLeft = -1, railLenRight = -1;
    float accXLeft = 0, accYLeft = 0, accZLeft = 0, accXRight = 0, accYRight = 0, accZRight = 0;
    uint32_t raSysCoord = 0;

    // Radians to degrees as the panels have always shown them.
    static constexpr double kDegreesPerRadian = 57.2958;

    // Copies the frame's values; the gaps only when measured (≥ 0).
    void Fill(const VMvParameter& p);
};
