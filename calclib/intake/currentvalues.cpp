/*
 * Copies the values of one frame record (VMvParameter) into the panel values. Most fields go
 * across as they are, and the slot fields give their value. The satellite and gyroscope angles and
 * the course are multiplied by kDegreesPerRadian. The four gap fields change only when the frame
 * measured a gap.
 */
#include "calclib/intake/currentvalues.h"

#include "calclib/intake/mvparameter.h"

namespace {

// A negative value leaves the field as it was, so the panel keeps the last measured gap. The
// decoder's -1 for "no gap" is one such value. A value of 0 is a measurement and is stored.
void FillGap(float& field, float value)
{
    if (value >= 0)
        field = value;
}

}  // namespace

void VMvCurrentValues::Fill(const VMvParameter& p)
{
    wayCoord = p.wayCoord;
    speed = p.speed;
    orderSpeeds = p.orderSpeeds;
    tempSpeeds = p.tempSpeeds;
    // The panel's third speed set is taken from the frame's test-run speeds.
    thirdSpeeds = p.testRunSpeeds;
    widthNorm = p.normWidth;
    levelNorm = p.normLevel;
    spalaType = p.spalaType;
    dpp = p.dpp;
    wayPassed = p.wayPassed;
    corrected = p.corrected;
    rideTime = p.rideTime;
    pitLeft = p.pitLeft.value;
    pitRight = p.pitRight.value;
    richLeft = p.richLeft.value;
    richRight = p.richRight.value;
    tempLeft = p.tempLeft.value;
    tempRight = p.tempRight.value;
    wearLeft = p.wearLeft.value;
    wearRight = p.wearRight.value;
    FillGap(zazorLeft, p.zazorLeft.value);
    FillGap(zazorRight, p.zazorRight.value);
    FillGap(magZazorLeft, p.magZazorLeft.value);
    FillGap(magZazorRight, p.magZazorRight.value);
    // 1 radian shows as 57.2958 degrees. The altitude is copied without conversion.
    gpsLat = p.gpsLatitude.value * kDegreesPerRadian;
    gpsLong = p.gpsLongitude.value * kDegreesPerRadian;
    gpsAlt = p.gpsAltitude.value;
    gpsStat = static_cast<uint16_t>(p.gpsStat);
    uskVert = p.uskVert.value;
    uskHor = p.uskHor.value;
    uskLinear = p.uskLinear.value;
    widthFront = p.widthFront.value;
    width = p.width.value;
    widthBack = p.widthBack.value;
    gyrLat = p.latitude.value * kDegreesPerRadian;
    gyrLong = p.longitude.value * kDegreesPerRadian;
    level = p.level.value;
    grad = p.gradient.value;
    curv = p.curv.value;
    // The product is worked out in double and only then narrowed to the float field.
    kurs = static_cast<float>(p.kurs.value * kDegreesPerRadian);
    gyrKren = p.kren.value;
    gyrTangage = p.tangage.value;
    pprWidth = p.ppr.width.value;
    pprWearLeft = p.ppr.iznLeft.value;
    pprWearRight = p.ppr.iznRight.value;
    pprWearIntLeft = p.ppr.iznIntLeft.value;
    pprWearIntRight = p.ppr.iznIntRight.value;
    pprWearExtLeft = p.ppr.iznExtLeft.value;
    pprWearExtRight = p.ppr.iznExtRight.value;
    // The vertical wear values come from the frame's own pprIznVert slots, not from its ppr block.
    wearVertLeft = p.pprIznVertLeft.value;
    wearVertRight = p.pprIznVertRight.value;
    pprPodLeft = p.ppr.podLeft.value;
    pprPodRight = p.ppr.podRight.value;
    pprNakLeft = p.ppr.nakLeft.value;
    pprNakRight = p.ppr.nakRight.value;
    shnl02 = p.shnl02.value;
    shnr02 = p.shnr02.value;
    shnl07 = p.shnl07.value;
    shnr07 = p.shnr07.value;
    shnl15 = p.shnl15.value;
    shnr15 = p.shnr15.value;
    railLenLeft = p.railLenLeft.value;
    railLenRight = p.railLenRight.value;
    accXLeft = p.uskBuksXLeft.value;
    accYLeft = p.uskBuksYLeft.value;
    accZLeft = p.uskBuksZLeft.value;
    accXRight = p.uskBuksXRight.value;
    accYRight = p.uskBuksYRight.value;
    accZRight = p.uskBuksZRight.value;
    raSysCoord = p.raSysCoord;
}
