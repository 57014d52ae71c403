#pragma once

// The name a file is written under before it is renamed into place.

#include <string>

// A name beside the native path, in its folder, that no other writer of
// this process or of another takes at the same time.
std::string TempNameBeside(const std::string& native);
