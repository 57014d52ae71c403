/*
 * Exercises the log under concurrent use. Eight writers put three-line records into a file while a
 * viewer thread polls counts, reads records and switches the threshold. The file is then parsed to
 * prove that no record's lines were split by another record and that each writer's records kept
 * their order. A second test checks that streams from four threads each add exactly one record to
 * the program log.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/tempdir.h"

namespace log_concurrency_test {

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;

// Lines of the file without the byte-order mark, split at CR LF.
std::vector<std::string> FileLines(const std::string& path)
{
    std::string bytes = ReadBytes(path);
    // The file must open with the UTF-8 byte-order mark, which is removed before splitting.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    bytes.erase(0, 3);
    std::vector<std::string> lines;
    size_t start = 0;
    // After each line, start moves past the two-byte CR LF. A trailing fragment without CR LF
    // leaves start short of the size, which the next check reports.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "the file ends in the middle of a line";
    return lines;
}

TEST(LogConcurrency, WritersNeverInterleaveTheirLines)
{
    constexpr int kWriters = 8;
    constexpr int kRecords = 200;
    constexpr int kLinesPerRecord = 3;
    TempDir dir;
    VLog log(500);
    log.Open(dir.wfile(L"mt.log"), 3);

    std::atomic<bool> done{false};
    std::thread viewer([&] {
        // The log page reads and switches the threshold while workers write.
        int level = 3;
        std::uint64_t seen = 0;
        while (!done.load()) {
            // The count of lines written only grows, read without the lock.
            const std::uint64_t written = log.GetWrittenCount();
            EXPECT_GE(written, seen);
            seen = written;
            const size_t n = log.GetCount();
            if (n > 0)
                (void)log.GetRecord(n - 1).GetText();
            (void)log.GetRecord(n + 10);
            level = level == 3 ? 4 : 3;
            log.SetLevel(level);
            (void)log.GetLevel();
            std::this_thread::yield();
        }
    });

    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&log, w] {
            for (int r = 0; r < kRecords; ++r) {
                std::wstring text;
                for (int k = 0; k < kLinesPerRecord; ++k)
                    text += L"w" + std::to_wstring(w) + L" r" + std::to_wstring(r) + L" l" + std::to_wstring(k) + L"\n";
                // Even records are written at level 3 and odd ones at level 4. The count check
                // below expects all 8 × 200 × 3 = 4800 lines in the file, whatever threshold the
                // viewer has set.
                log.Write(VLogRecord(text, 3 + (r % 2)));
            }
        });
    }
    for (auto& t : writers)
        t.join();
    done = true;
    viewer.join();

    const std::vector<std::string> lines = FileLines(dir.file("mt.log"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kWriters * kRecords * kLinesPerRecord));
    EXPECT_EQ(log.GetWrittenCount(), lines.size());
    std::map<int, int> nextRecord;
    for (size_t i = 0; i < lines.size(); i += kLinesPerRecord) {
        int w = -1, r = -1;
        // The message text begins at byte 37. The first line of a record carries the writer and
        // record numbers.
        ASSERT_EQ(std::sscanf(lines[i].c_str() + 37, "w%d r%d l0", &w, &r), 2) << lines[i];
        // Bytes 23 to 37 hold the level field, debug for odd records and info for even ones.
        EXPECT_EQ(lines[i].substr(23, 15), r % 2 ? " [  4|debug]  w" : " [  3| info]  w");
        // nextRecord starts at zero for each writer, so that writer's records must appear as 0, 1,
        // 2 and so on.
        EXPECT_EQ(r, nextRecord[w]++) << "records of one writer keep their order";
        const std::string tag = "w" + std::to_string(w) + " r" + std::to_string(r) + " l";
        for (int k = 0; k < kLinesPerRecord; ++k) {
            const std::string& line = lines[i + k];
            // Each line is the 37-byte prefix, the tag and one digit k.
            ASSERT_EQ(line.size(), 37 + tag.size() + 1) << line;
            EXPECT_EQ(line.substr(0, 23), lines[i].substr(0, 23)) << "one time for all lines of a record";
            // Byte 34 closes the prefix with ']' on a record's first line and with '>' on its
            // continuation lines.
            EXPECT_EQ(line[34], k == 0 ? ']' : '>') << line;
            EXPECT_EQ(line.substr(37), tag + std::to_string(k)) << line;
        }
    }
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(nextRecord[w], kRecords);
}

TEST(LogConcurrency, StreamsFromManyThreads)
{
    // The shared program log may already hold records, so the check counts from the number present
    // before.
    VLog& log = VLog::Instance();
    log.SetLevel(3);
    const size_t before = log.GetCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                VLogStream(3) << L"thread " << t << L" value " << i * 0.5;
        });
    for (auto& t : threads)
        t.join();
    // Four threads times 50 statements give 200, so each stream statement must add exactly one
    // record.
    EXPECT_EQ(log.GetCount(), before + 200);
}

}  // namespace

}  // namespace log_concurrency_test
