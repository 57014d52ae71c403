#pragma once

// One toolkit start for the whole window test program, with one frame as
// the application's top window and the parent of the windows under test.

class wxFrame;

namespace wxtestenv {

wxFrame* Frame();

}  // namespace wxtestenv
