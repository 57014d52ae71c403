#pragma once

// The canonical decoding modes of the chain tests and the chain they give,
// and the stage names a test compares chains by.

#include <string>
#include <vector>

#include "calclib/options/detectoptions.h"
#include "calclib/ride/chainplan.h"

namespace testing_support {

// Every option the chains are chosen by, besides SAVE_CORRECTED_COORDINATE
// and SHOW_INVALID_COORD.
const std::vector<const wchar_t*>& ChainOptionNames();

// The corrected coordinate saved, invalid coordinates shown, every other
// option of the chains "Нет".
VDetectOptions CanonicalChainOptions();

// The processing chain of the canonical options with both tuning switches
// off.
const std::vector<VRideStage>& CanonicalProcessingChain();

// The stages' names, which a failed comparison prints readably.
std::vector<std::wstring> StageNames(const std::vector<VRideStage>& stages);

}  // namespace testing_support
