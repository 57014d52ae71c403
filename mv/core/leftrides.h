#pragma once

// The rides a crash or a power cut interrupted, recovered when the program
// starts: after the log is open and the current base connected, before a
// ride can start. Their data files go into the current base's rides folder,
// or the spooler folder when the base names none or the file cannot be made
// there, written with the option sets published at the time.
//
// Errors: none thrown; a folder that cannot be assembled stays for the next
// start with its error in the log.

#include <string>
#include <vector>

#include "calclib/dataset/riderecovery.h"

class VBaseListEntry;

std::vector<VRecoveredSegment> RecoverLeftRides(const VBaseListEntry* currentBase, const std::wstring& spoolerFolder);
