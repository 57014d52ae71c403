#pragma once

// The main window as the window benchmarks open it: laid out for a full-HD
// display, its coordinate server on a free loopback port, no notice sent
// anywhere (a benchmark that times the start-up notice sets its own
// sender).

#include <cstdint>
#include <string>

#include "mv/mainframe.h"

namespace wxbench {

inline VMvFrameSetup MainFrameSetup()
{
    VMvFrameSetup setup;
    setup.displayWidth = 1920;
    setup.displayHeight = 1080;
    VCoordServerSettings coord;
    coord.address = "127.0.0.1";
    coord.port = 0;
    setup.rideControl.coordServer = coord;
    setup.broadcast = [](uint16_t, const std::wstring&) {};
    setup.rideControl.broadcast = [](uint16_t, const std::wstring&) {};
    return setup;
}

}  // namespace wxbench
