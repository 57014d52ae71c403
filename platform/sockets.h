#pragma once

// The socket layer's start and release. On this system sockets need no
// start; the window still calls both once, so they stay as its hooks.

namespace platform {

// True: nothing to start.
inline bool InitSockets()
{
    return true;
}

// True: nothing to release.
inline bool CleanupSockets()
{
    return true;
}

}  // namespace platform
