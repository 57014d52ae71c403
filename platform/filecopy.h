#pragma once

#include <string>

namespace platform {

// Copies the whole file `from` to `to`: the bytes go to `to` + ".tmp" first,
// are synced and renamed over `to`, so a copy that fails anywhere leaves an
// existing `to` as it was (and no temporary file behind). False with an
// errno value when it failed.
bool CopyFileReplacing(const std::string& from, const std::string& to, int& error);

}  // namespace platform
