#pragma once

#include <string>

#include "baselib/log.h"

// The program's sources write their records to the program log through this
// one helper; they are compiled several to a unit, where a helper of the same
// name in each would be defined again.
namespace mv_log {

inline void Log(int level, const std::wstring& text) { VLog::Instance().Write(VLogRecord(text, level)); }

}  // namespace mv_log
