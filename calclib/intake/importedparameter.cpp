/*
 * Builds the received-frame records: the default constructor gives every slot its parameter type
 * and, for some, a starting value, and the frame constructor then has the decoders fill those
 * slots. Which decoder runs follows the process settings read at construction. Mirror turns a
 * record for the opposite running direction by swapping left and right values and flipping the
 * side-dependent signs.
 */
#include "calclib/intake/importedparameter.h"

#include "calclib/intake/framedecoder.h"
#include "vztlib/paramtypes.h"

// Each slot takes its parameter type and, where given, a starting value, such as a width of 1520
// or 5 for pod and nak.
VPprValues::VPprValues()
    : width(PPR_WIDTH, 1520.0f), iznLeft(PPR_IZN_LEFT), iznRight(PPR_IZN_RIGHT), podLeft(PPR_POD_LEFT, 5.0f),
      podRight(PPR_POD_RIGHT, 5.0f), nakLeft(PPR_NAK_LEFT, 5.0f), nakRight(PPR_NAK_RIGHT, 5.0f),
      iznIntLeft(PPR_IZN_INT_LEFT), iznIntRight(PPR_IZN_INT_RIGHT), iznExtLeft(PPR_IZN_EXT_LEFT),
      iznExtRight(PPR_IZN_EXT_RIGHT),
      // Filled later from the unit's own files; no constant-value check.
      impulseLeft(0, 0.0f), impulseRight(0, 0.0f), stepVertLeft(0, -1.0f), stepVertRight(0, -1.0f),
      stepHorLeft(0, -1.0f), stepHorRight(0, -1.0f), intALeft(0, 0), intARight(0, 0), intBLeft(0, 0), intBRight(0, 0),
      ballastArmLeft(0, 600.0f), ballastArmRight(0, 600.0f), sleeperBoxLeft(0, 250.0f), sleeperBoxRight(0, 250.0f),
      zazorLeft(0, -1.0f), zazorRight(0, -1.0f), tempLeft(0, 0.0f), tempRight(0, 0.0f), equivCon(0, 0.0f)
{
}

// Only the five measured rail-profile pairs swap; impulse, step, ballast and the other
// filled-later pairs keep their sides.
void VPprValues::Mirror()
{
    iznLeft.SwapValues(iznRight);
    podLeft.SwapValues(podRight);
    nakLeft.SwapValues(nakRight);
    iznIntLeft.SwapValues(iznIntRight);
    iznExtLeft.SwapValues(iznExtRight);
}

VMvImportedParameter::VMvImportedParameter()
    : pitLeft(PIT_LEFT), pitRight(PIT_RIGHT), richLeft(RICH_LEFT), richRight(RICH_RIGHT), width(WIDTH),
      uniWear(UNI_WEAR), widthFront(WIDTH_FRONT), widthBack(WIDTH_BACK), wearLeft(WEAR_LEFT), wearRight(WEAR_RIGHT),
      tempLeft(TEMP_LEFT), tempRight(TEMP_RIGHT), level(LEVEL), gradient(GRADIENT), uskVert(USK_VERT),
      uskHor(USK_HOR), uskLinear(USK_LINEAR), latitude(LATITUDE), longitude(LONGITUDE), curv(CURV), kurs(KURS),
      kren(KREN), tangage(TANGAGE), gpsTime(GPS_TIME), gpsLatitude(GPS_LATITUDE), gpsLongitude(GPS_LONGITUDE),
      gpsAltitude(GPS_ALTITUDE), zazorLeft(ZAZOR_LEFT), zazorRight(ZAZOR_RIGHT), magZazorLeft(MAG_ZAZOR_LEFT),
      magZazorRight(MAG_ZAZOR_RIGHT), shnl02(SHNL02), shnr02(SHNR02), shnl07(SHNL07), shnr07(SHNR07),
      shnl15(SHNL15), shnr15(SHNR15), railLenLeft(RAIL_LEN_LEFT), railLenRight(RAIL_LEN_RIGHT),
      pprIznVertRight(PPR_IZN_VERT_RIGHT), pprIznVertLeft(PPR_IZN_VERT_LEFT), pprDpp(PPR_DPP),
      pprFileCode(PPR_FILE_CODE), pprKadrCode(PPR_KADR_CODE, -1), uskBuksXLeft(USK_BUKS_X_LEFT),
      uskBuksYLeft(USK_BUKS_Y_LEFT), uskBuksZLeft(USK_BUKS_Z_LEFT), uskBuksXRight(USK_BUKS_X_RIGHT),
      uskBuksYRight(USK_BUKS_Y_RIGHT), uskBuksZRight(USK_BUKS_Z_RIGHT), rkvLeft(RKV_LEFT), rkvRight(RKV_RIGHT),
      bkLeft(BK_LEFT), bkRight(BK_RIGHT)
{
}

// The delegated default constructor runs first, so each slot holds its type and default before a
// decoder stores into it. No carry is passed, so repeat counts start with this frame alone.
VMvImportedParameter::VMvImportedParameter(const VMeasurementFrame& frame) : VMvImportedParameter()
{
    const VFrameDecodeContext context = VFrameDecodeContext::FromProcess();
    if (context.pprOnly)
        DecodeFramePprOnly(*this, frame, context);
    else
        DecodeFrameFull(*this, frame, context);
}

void VMvImportedParameter::Mirror()
{
    // A half circle, as the course has always been turned.
    constexpr float kHalfCircle = 3.1415927f;
    // No wrap is applied to the course: 4.0 becomes about 7.14.
    level.value = -level.value;
    gradient.value = -gradient.value;
    curv.value = -curv.value;
    kurs.value += kHalfCircle;

    // Swapping, then negating both, turns left 3, right -1 into left 1, right -3.
    richLeft.SwapValues(richRight);
    richLeft.value = -richLeft.value;
    richRight.value = -richRight.value;

    pitLeft.SwapValues(pitRight);
    tempLeft.SwapValues(tempRight);
    wearLeft.SwapValues(wearRight);
    zazorLeft.SwapValues(zazorRight);
    magZazorLeft.SwapValues(magZazorRight);
    rkvLeft.SwapValues(rkvRight);
    bkLeft.SwapValues(bkRight);
    ppr.Mirror();
}
