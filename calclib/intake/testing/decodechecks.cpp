/*
 * Checks one decoded record against fixed rules and reports the first rule it breaks as text, with
 * an empty text meaning that every rule holds. Ranged slots must hold a finite value inside their
 * limits. The other listed slots may hold a non-finite value only when their corrupt flag is set.
 * Each check writes only while the stream is still empty, so the text names a single slot: the
 * first failing one in the order of the calls.
 */
#include "calclib/intake/testing/decodechecks.h"

#include <cmath>
#include <sstream>

namespace testing_support {

namespace {

// True only for a finite value within the closed range, both limits included; a NaN or infinite
// value fails whatever the limits.
template <class Slot>
bool InRange(const Slot& slot, double min, double max)
{
    return std::isfinite(static_cast<double>(slot.value)) && slot.value >= min && slot.value <= max;
}

}  // namespace

std::string CheckDecodedRecord(const VMvImportedParameter& r)
{
    std::ostringstream out;
    // Writes the first failure only, because once anything is in the stream the later checks do
    // nothing. For example, WIDTH at 1600 gives "WIDTH = 1600 outside 0 ... 1580".
    const auto range = [&out](const char* name, const auto& slot, double min, double max) {
        if (out.tellp() == 0 && !InRange(slot, min, max))
            out << name << " = " << slot.value << " outside " << min << " ... " << max;
    };
    // A finite value always passes, and a non-finite one passes only when the slot's corrupt flag
    // is set.
    const auto marked = [&out](const char* name, const VFloatSlot& slot) {
        if (out.tellp() == 0 && !std::isfinite(slot.value) && !slot.corrupt)
            out << name << " = " << slot.value << " not marked corrupt";
    };
    // An invalid record is reported before any slot is looked at, so its slot values are never
    // judged.
    if (!r.valid)
        return "record not valid";
    range("PIT_LEFT", r.pitLeft, -500, 500);
    range("PIT_RIGHT", r.pitRight, -500, 500);
    range("RICH_LEFT", r.richLeft, -500, 500);
    range("RICH_RIGHT", r.richRight, -500, 500);
    range("WIDTH", r.width, 0, 1580);  // 0: not decoded by the rail-profile-only decoder
    range("WIDTH_FRONT", r.widthFront, 0, 1580);
    range("WIDTH_BACK", r.widthBack, 0, 1580);
    range("UNI_WEAR", r.uniWear, -100, 250);
    range("WEAR_LEFT", r.wearLeft, -100, 250);
    range("WEAR_RIGHT", r.wearRight, -100, 250);
    range("TEMP_LEFT", r.tempLeft, -100, 100);
    range("TEMP_RIGHT", r.tempRight, -100, 100);
    range("LEVEL", r.level, -500, 500);
    range("GRADIENT", r.gradient, -500, 500);
    range("USK_VERT", r.uskVert, -500, 500);
    range("USK_HOR", r.uskHor, -500, 500);
    range("USK_LINEAR", r.uskLinear, -500, 500);
    range("LATITUDE", r.latitude, -100, 100);
    range("LONGITUDE", r.longitude, -100, 100);
    range("CURV", r.curv, -500, 500);
    range("KURS", r.kurs, -15000, 15000);
    range("KREN", r.kren, -100, 100);
    range("TANGAGE", r.tangage, -100, 100);
    range("GPS_TIME", r.gpsTime, -1, 1000000000);
    range("GPS_LATITUDE", r.gpsLatitude, -100, 100);
    range("GPS_LONGITUDE", r.gpsLongitude, -100, 100);
    range("GPS_ALTITUDE", r.gpsAltitude, -1000, 10000);
    range("ZAZOR_LEFT", r.zazorLeft, -10, 500);
    range("ZAZOR_RIGHT", r.zazorRight, -10, 500);
    range("MAG_ZAZOR_LEFT", r.magZazorLeft, -10, 500);
    range("MAG_ZAZOR_RIGHT", r.magZazorRight, -10, 500);
    range("PPR_IZN_VERT_LEFT", r.pprIznVertLeft, -100, 100);
    range("PPR_IZN_VERT_RIGHT", r.pprIznVertRight, -100, 100);
    range("PPR_WIDTH", r.ppr.width, 1450, 1580);
    range("PPR_NAK_LEFT", r.ppr.nakLeft, -50, 50);
    range("PPR_NAK_RIGHT", r.ppr.nakRight, -50, 50);
    range("PPR_POD_LEFT", r.ppr.podLeft, -50, 50);
    range("PPR_POD_RIGHT", r.ppr.podRight, -50, 50);
    range("PPR_IZN_LEFT", r.ppr.iznLeft, -10, 200);
    range("PPR_IZN_RIGHT", r.ppr.iznRight, -10, 200);
    range("PPR_IZN_INT_LEFT", r.ppr.iznIntLeft, -10, 200);
    range("PPR_IZN_INT_RIGHT", r.ppr.iznIntRight, -10, 200);
    range("PPR_IZN_EXT_LEFT", r.ppr.iznExtLeft, -10, 200);
    range("PPR_IZN_EXT_RIGHT", r.ppr.iznExtRight, -10, 200);
    // These slots have no range rule; only their non-finite values are checked.
    marked("SHNL02", r.shnl02);
    marked("SHNR02", r.shnr02);
    marked("SHNL07", r.shnl07);
    marked("SHNR07", r.shnr07);
    marked("SHNL15", r.shnl15);
    marked("SHNR15", r.shnr15);
    marked("RAIL_LEN_LEFT", r.railLenLeft);
    marked("RAIL_LEN_RIGHT", r.railLenRight);
    marked("USK_BUKS_X_LEFT", r.uskBuksXLeft);
    marked("USK_BUKS_Y_LEFT", r.uskBuksYLeft);
    marked("USK_BUKS_Z_LEFT", r.uskBuksZLeft);
    marked("USK_BUKS_X_RIGHT", r.uskBuksXRight);
    marked("USK_BUKS_Y_RIGHT", r.uskBuksYRight);
    marked("USK_BUKS_Z_RIGHT", r.uskBuksZRight);
    marked("RKV_LEFT", r.rkvLeft);
    marked("RKV_RIGHT", r.rkvRight);
    marked("BK_LEFT", r.bkLeft);
    marked("BK_RIGHT", r.bkRight);
    // Empty when every check passed.
    return out.str();
}

}  // namespace testing_support
