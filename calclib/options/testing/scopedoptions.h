#pragma once

#include <string>

#include "baselib/singleton.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/reportoptions.h"

namespace testing_support {

// The program's option sets (decoding modes, calculation, report, export) as
// before the program's start, for the life of the object: new, not
// initialised, no snapshot. The sets, flags and snapshots found are back when
// it ends. A fixture that changes an option holds one, so that no test sees
// what another left.
class ScopedOptions {
public:
    ScopedOptions() = default;
    ScopedOptions(const ScopedOptions&) = delete;
    ScopedOptions& operator=(const ScopedOptions&) = delete;

private:
    VSingleton<VDetectOptions>::VScopedOverride detect_;
    VSingleton<VCalcOptions>::VScopedOverride calc_;
    VSingleton<VBuildReportOptions>::VScopedOverride report_;
    VSingleton<VExportOptions>::VScopedOverride export_;
};

// Sets an option of the process-wide decoding-mode (calculation) set, marks
// the set initialised and publishes the snapshot that workers read.
void SetDetectOption(const std::wstring& name, const std::wstring& value);
void SetCalcOption(const std::wstring& name, const std::wstring& value);

}  // namespace testing_support
