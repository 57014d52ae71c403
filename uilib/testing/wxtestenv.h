#pragma once

// One toolkit start for the whole window test program, with one frame as
// the application's top window and the parent of the windows under test.
// Linking this support into a window test program is what starts the
// toolkit: its test environment registers itself.

#include <chrono>
#include <functional>

class wxFrame;

namespace testing_support {
namespace wxtestenv {

wxFrame* Frame();

// Runs the window thread's events (those queued from other threads too)
// until the condition holds or the time is up; false when the time ran out.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace wxtestenv
}  // namespace testing_support

// Window tests call these as wxtestenv::Frame() and wxtestenv::PumpUntil().
namespace wxtestenv = testing_support::wxtestenv;
