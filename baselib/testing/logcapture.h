#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "baselib/log.h"

namespace testing_support {

// The records, or their texts, that the program log holds from index `from`
// on (`from` taken from VLog::Instance().GetCount() before the code under test).
std::vector<VLogRecord> LogRecordsSince(std::size_t from);
std::vector<std::wstring> LogTextsSince(std::size_t from);

// The records that reach the program log while the object lives, every
// level included (the log's level is opened for the time and restored).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::wstring> Texts() const;
    std::vector<std::wstring> TextsAtLevel(int level) const;
    // A record holds the part.
    bool Contains(const std::wstring& part) const;
    // A record of the level holds the part.
    bool Contains(int level, const std::wstring& part) const;

private:
    std::size_t start_;
    int oldLevel_;
};

}  // namespace testing_support
