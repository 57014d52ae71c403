// The readers of the older a-priori form on damaged and hostile payloads:
// every read stays inside the payload (the sanitizers watch), a count read
// from the data never decides an allocation or a loop beyond the bytes that
// are there, and what was read before a failure stays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/oldformat.h"
#include "calclib/aprinfo/testing/heldbytes.h"
#include "calclib/aprinfo/testing/oldformatwriter.h"
#include "vztlib/datablock.h"

namespace oldformat_bounds_test {

using testing_support::FillOldFormatBlock;
using testing_support::LogCapture;
using testing_support::VOldAprinfoWriter;

namespace {

// Runs one reader over a block whose payload is the given bytes, starting at byte 12, the same
// offset the prefix loop in EveryPrefixFails begins from. Version 1 goes to LoadOldFormatV1 and
// any other value to LoadOldFormatV2 with false as its third argument. position is an
// out-parameter, so callers can check how far the reader got even when it fails.
bool Load(VAprinfo& aprinfo, int version, const std::string& payload, uint64_t& position)
{
    VDataBlock block;
    FillOldFormatBlock(block, payload);
    position = 12;
    return version == 1 ? aprinfo.LoadOldFormatV1(block, position) : aprinfo.LoadOldFormatV2(block, position, false);
}

// Returns a copy of bytes with four bytes at offset overwritten by value in host byte order.
// offset + 4 must lie inside bytes, because memcpy checks nothing.
std::string WithU32(std::string bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

}  // namespace

// Every prefix of a payload that holds every code (type) of its version
// fails without reading past its end.
TEST(OldFormatBounds, EveryPrefixFails)
{
    const LogCapture quiet(VLOG_ERROR - 1);  // the many error lines are expected
    for (int version : {1, 2}) {
        const VOldAprinfoWriter w = version == 1 ? testing_support::MakeFullOldV1() : testing_support::MakeFullOldV2();
        const std::string& full = w.Bytes();
        {
            VAprinfo whole(1);
            uint64_t position = 0;
            // The whole payload must load first, so each failure in the loop below comes from the
            // cut alone.
            ASSERT_TRUE(Load(whole, version, full, position)) << version;
        }
        // n starts at the reader's start offset of 12 and stops one byte short of the full
        // payload, so every prefix is incomplete.
        for (size_t n = 12; n < full.size(); ++n) {
            VAprinfo aprinfo(1);
            uint64_t position = 0;
            ASSERT_FALSE(Load(aprinfo, version, full.substr(0, n), position)) << version << " " << n;
            // The reader may only advance over bytes it actually had, so position never passes the
            // cut.
            ASSERT_LE(position, n);
            // Only version 1 is checked for isLoaded and message here. Version 2 reports its
            // failure through the log, as Version2Ends shows.
            if (version == 1) {
                EXPECT_FALSE(aprinfo.isLoaded);
                EXPECT_EQ(aprinfo.message, L"Неожиданный конец блока");
            }
        }
    }
}

// Every count, size and length field set in turn to the largest and to all
// bits: bounded time, no memory beyond a small multiple of the payload.
TEST(OldFormatBounds, HostileCounts)
{
    const LogCapture quiet(VLOG_ERROR - 1);
    for (int version : {1, 2}) {
        const VOldAprinfoWriter w = version == 1 ? testing_support::MakeFullOldV1() : testing_support::MakeFullOldV2();
        // Requiring more than 20 count fields keeps the loop below from passing on a writer that
        // reports only a handful of them.
        ASSERT_GT(w.CountFields().size(), 20u);
        for (size_t offset : w.CountFields()) {
            // The three values are the largest positive int32, all bits set, and the sign bit
            // alone, which reads as -2147483648 when signed.
            for (uint32_t value : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u}) {
                const std::string payload = WithU32(w.Bytes(), offset, value);
                VAprinfo aprinfo(1);
                uint64_t position = 0;
                const auto start = std::chrono::steady_clock::now();
                // The result is ignored because a hostile count may either load or fail. Only
                // time, position and held memory are checked.
                Load(aprinfo, version, payload, position);
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                EXPECT_LT(seconds, 2.0) << version << " " << offset << " " << value;
                EXPECT_LE(position, payload.size());
                // The memory limit is 64 bytes per payload byte plus 1 MiB. For example, a
                // 500-byte payload may hold up to 32000 + 1048576 bytes.
                EXPECT_LT(testing_support::GetHeldListBytes(aprinfo), 64 * payload.size() + (1u << 20)) << version << " " << offset;
            }
        }
    }
}

// Each case starts from v1: a default header, then code 113 with count 1 and one route. That route
// is already read before the part under test, so routes is 1 unless the header itself is cut.
TEST(OldFormatBounds, Version1CountsAndEnds)
{
    auto v1 = [] {
        VOldAprinfoWriter w(1);
        w.V1Header(testing_support::VOldV1Header{});
        w.V1Code(113, 1).V1Route(1, 2);
        return w;
    };
    struct Case {
        const char* name;
        std::string payload;
        bool result;
        size_t routes;
    };
    const Case cases[] = {
        {"negative count reads nothing", v1().V1Code(113, -5).V1End().Bytes(), true, 1},
        {"count beyond the bytes", v1().V1Code(113, 3).V1Route(2, 3).V1Route(3, 4).V1End().Bytes(), false, 1},
        {"record cut short", v1().V1Code(113, 1).F64(2).Bytes(), false, 1},
        {"no count after the code", v1().U32(113).Bytes(), false, 1},
        {"no end code", v1().Bytes(), false, 1},
        {"label count beyond the bytes",
         v1().V1Code(133, 1).F64(0).F64(1).I32(1000).Raw(std::string(40, '\0')).V1End().Bytes(), false, 1},
        {"station names beyond the bytes",
         v1().V1Code(107, 1).F64(0).F64(1).U8(1).I32(30).Raw(std::string(40, 'a')).V1End().Bytes(), false, 1},
        {"negative name length", v1().V1Code(107, 1).F64(0).F64(1).U8(1).I32(-1).V1End().Bytes(), true, 1},
        {"header cut short", std::string(VOldAprinfoWriter(1).Bytes()) + std::string(100, '\0'), false, 0},
    };
    // A success must leave isLoaded true and an empty message. Any failure must leave isLoaded
    // false and the end-of-block message, whatever field was cut.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VAprinfo aprinfo(1);
        uint64_t position = 0;
        EXPECT_EQ(Load(aprinfo, 1, c.payload, position), c.result);
        EXPECT_EQ(aprinfo.isLoaded, c.result);
        EXPECT_EQ(aprinfo.message, c.result ? L"" : L"Неожиданный конец блока");
        EXPECT_EQ(aprinfo.routeList.Size(), c.routes);
    }
}

// Each case starts from v2, one route list that ends at byte 44, so the error positions trace the
// writes after it. The missing type code is at 44, a lone code leaves the count missing at 48, and
// code plus count leaves the size missing at 52. A head of three u32 ends at 56, where the skip or
// record read fails.
TEST(OldFormatBounds, Version2Ends)
{
    auto v2 = [] {
        VOldAprinfoWriter w(2);
        VAprinfoBasicRecord route;
        route.end = 5;
        w.V2List(old_aprinfo::v2::Route, std::vector<VAprinfoBasicRecord>{route});
        return w;
    };
    struct Case {
        const char* name;
        std::string payload;
        const wchar_t* error;
    };
    const Case cases[] = {
        {"no end marker", v2().Bytes(), L"Неожиданный конец блока: тип данных на позиции 44 не прочитан целиком. Чтение остановлено."},
        {"no count", v2().U32(0x0AC7FF06).Bytes(), L"Неожиданный конец блока: число записей на позиции 48 не прочитан целиком. Чтение остановлено."},
        {"no size", v2().U32(0x0AC7FF06).U32(0).Bytes(), L"Неожиданный конец блока: длина блока на позиции 52 не прочитан целиком. Чтение остановлено."},
        {"skip past the end", v2().V2Head(0x0AC7FF0D, 1, 40).Raw(std::string(20, '\0')).Bytes(),
         L"Неожиданный конец блока: пропускаемый параметр на позиции 56 не прочитан целиком. Чтение остановлено."},
        {"header cut short", v2().U32(0x0AC7FF29).F64(1).Bytes(), L"Неожиданный конец блока: заголовок на позиции 48 не прочитан целиком. Чтение остановлено."},
        {"record cut short", v2().V2Head(0x0AC7FF06, 1, 24).U32(VAprinfoSignature::IndexRecord).F64(1).Bytes(),
         L"Не удалось чтение записи номер 0 блока данных типа ac7ff06 на позиции 56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        VAprinfo aprinfo(1);
        uint64_t position = 0;
        EXPECT_FALSE(Load(aprinfo, 2, c.payload, position));
        EXPECT_TRUE(log.Contains(VLOG_ERROR, c.error));
        EXPECT_EQ(aprinfo.routeList.Size(), 1u);  // read before: stays
    }
}

}  // namespace oldformat_bounds_test
