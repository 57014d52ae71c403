#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/log.h"

namespace testing_support {

// The records, or their texts, that the program log shows from index `from`
// on (`from` taken from VLog::Instance().GetCount() before the code under
// test). Prefer a LogCapture: it also keeps the log's level for the time.
std::vector<VLogRecord> LogRecordsSince(std::size_t from);
std::vector<std::wstring> LogTextsSince(std::size_t from);

// The records that reach the program log while the object lives. The log's
// level is set to `level` for the time (every level by default) and put back
// when it ends, so that no test leaves the log at a level of its own.
class LogCapture {
public:
    static constexpr int kEveryLevel = 1000;

    explicit LogCapture(int level = kEveryLevel);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<VLogRecord> Records() const;
    std::vector<std::wstring> Texts() const;
    std::vector<std::wstring> TextsAtLevel(int level) const;
    // A record holds the part.
    bool Contains(const std::wstring& part) const;
    // A record of the level holds the part.
    bool Contains(int level, const std::wstring& part) const;
    // A record is the text, whole.
    bool Has(const std::wstring& text) const;
    // The number of records of the level holding the part.
    std::size_t Count(int level, const std::wstring& part) const;
    // From now on, only the records written after this call.
    void Restart();

private:
    int oldLevel_;
    // The number of the first record captured.
    std::uint64_t start_;
};

}  // namespace testing_support
