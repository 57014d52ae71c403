/*
 * Makes a received frame marked valid, with only the fields the intake reads set and the rest left
 * as built.
 */
#include "calclib/intake/testing/intaketesting.h"

namespace testing_support {

VMvImportedParameter MakeReceived(double absCoord, double wayPassed, std::uint32_t dpp, float speed,
                                  std::uint16_t buttons, std::uint32_t rfid)
{
    VMvImportedParameter p;
    p.valid = true;
    p.absCoord = absCoord;
    p.wayPassed = wayPassed;
    p.dpp = dpp;
    p.speed = speed;
    p.buttons = buttons;
    p.rfid = rfid;
    return p;
}

}  // namespace testing_support
