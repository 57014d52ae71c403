#pragma once

#include <string>
#include <utility>

#include "vztlib/datablock.h"

// Returns the load status of a recorded parameter (its text and its status
// message) to the unloaded state.
inline void ResetLoadMessage(std::pair<std::wstring, std::wstring>& status)
{
    status.first.clear();
    status.second = VDataStatusText::NotLoaded;
}
