/*
 * Checks the coordinate exchange packet and the sender that carries it over UDP. The layout table
 * is checked for contiguity against the packet size, and WriteExchangePacket is checked against
 * offsets typed in by hand. VPositionAnalyser is checked to fill the same packet from a frame and
 * the texts of its place. VExchangeTransmitter is run against local UDP catchers: Prepare filters
 * and logs the address list, then each Send goes to every receiver that is left, and refused sends
 * are logged once per run of failures.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/ridecontrol/exchangepacket.h"
#include "calclib/ridecontrol/exchangesender.h"
#include "calclib/ridecontrol/positionanalyser.h"
#include "calclib/ridecontrol/testing/udpcatcher.h"
#include "platform/sockets.h"

namespace exchange_test {

using testing_support::LogCapture;
using testing_support::UdpCatcher;

// Copies sizeof(V) bytes from the offset, so fields at unaligned offsets, such as the int64 at
// 149, are read without any alignment requirement.
template <class V>
V At(const VCoordExchangePacket& p, std::size_t offset)
{
    V v;
    std::memcpy(&v, p.data() + offset, sizeof v);
    return v;
}

// Gives raw bytes, trailing zeros included, so text fields can be compared whole against their
// padded form.
std::string Bytes(const VCoordExchangePacket& p, std::size_t offset, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(p.data()) + offset, size);
}

// Each field must start where the previous one ends, starting from 0; the end of the last field
// must equal kExchangePacketSize.
TEST(ExchangePacket, LayoutCoversEveryByteOnceAndTheShortFormIsItsPrefix)
{
    std::size_t next = 0;
    for (const VExchangeFieldSpec& spec : ExchangePacketLayout()) {
        EXPECT_EQ(spec.offset, next);
        next = spec.offset + spec.size;
    }
    EXPECT_EQ(next, kExchangePacketSize);
    // A length argument of zero gives the short form (149 bytes); any nonzero value, negative
    // included, gives the full 157. The last field starts at 149, so the short form is the full
    // packet without its final 8 bytes.
    EXPECT_EQ(ExchangePacketLength(0), 149u);
    EXPECT_EQ(ExchangePacketLength(1), 157u);
    EXPECT_EQ(ExchangePacketLength(-1), 157u);
    EXPECT_EQ(ExchangePacketLayout().back().offset, kExchangePacketShortSize);
}

// Every field at the offset the receivers read, typed in apart from the table.
TEST(ExchangePacket, FieldsAtTheirOffsets)
{
    // These fields own the converted bytes that v.wayName and v.stationText point into, so they
    // must outlive v and every write made from it.
    VCp1251Field<8> way;
    VCp1251Field<80> station;
    VExchangeValues v;
    v.km = 5;
    v.metre = 999.7f;
    v.dirCode = 26;
    v.wayName = &way.For(L"1Б");
    v.stationText = &station.For(L"Тверь");
    v.absCoord = 123456.25;
    v.course = 1.5f;
    v.speed = -60.0f;
    v.width = 1520.5f;
    v.level = -3.0f;
    v.roll = 0.25f;
    v.pitch = -0.125f;
    v.dpp = 987654;
    v.corrected = true;
    v.partTime = 1700000000123LL;
    VCoordExchangePacket p;
    // Filling with 0xAA makes any byte the writer skipped show up, because the text padding is
    // expected to be zero and the flag byte 0 or 1.
    p.fill(0xAA);
    WriteExchangePacket(p, v);

    EXPECT_EQ(Bytes(p, 0, 8), "ExChAnGe");
    EXPECT_EQ(At<int32_t>(p, 8), 5);
    // The metre goes in twice: truncated to the int 999 here, and as the float 999.7 at offset
    // 116.
    EXPECT_EQ(At<int32_t>(p, 12), 999);
    EXPECT_EQ(At<int32_t>(p, 16), 26);
    // "1Б" is two CP1251 bytes, so six zeros fill the 8-byte field; "Тверь" is five bytes followed
    // by 75 zeros, filling 80.
    EXPECT_EQ(Bytes(p, 20, 8), WStringToCp1251(L"1Б") + std::string(6, '\0'));
    EXPECT_EQ(Bytes(p, 28, 80), WStringToCp1251(L"Тверь") + std::string(75, '\0'));
    EXPECT_EQ(At<double>(p, 108), 123456.25);
    EXPECT_EQ(At<float>(p, 116), 999.7f);
    EXPECT_EQ(At<float>(p, 120), 1.5f);
    EXPECT_EQ(At<float>(p, 124), -60.0f);
    EXPECT_EQ(At<float>(p, 128), 1520.5f);
    EXPECT_EQ(At<float>(p, 132), -3.0f);
    EXPECT_EQ(At<float>(p, 136), 0.25f);
    EXPECT_EQ(At<float>(p, 140), -0.125f);
    EXPECT_EQ(At<int32_t>(p, 144), 987654);
    // The corrected flag is a single byte at 148, which leaves the int64 part time at the odd
    // offset 149.
    EXPECT_EQ(p[148], 1);
    EXPECT_EQ(At<int64_t>(p, 149), 1700000000123LL);

    // A negative metre truncates toward zero; no texts are zeros.
    v.metre = -0.5;
    // Null text pointers must zero both text fields, which span bytes 20 to 107, 88 bytes in all.
    v.wayName = nullptr;
    v.stationText = nullptr;
    v.corrected = false;
    WriteExchangePacket(p, v);
    EXPECT_EQ(At<int32_t>(p, 12), 0);
    EXPECT_EQ(Bytes(p, 20, 88), std::string(88, '\0'));
    EXPECT_EQ(p[148], 0);
}

TEST(ExchangePacket, TextsAreCutToTheFieldLessOneByte)
{
    // An 8-byte field keeps at most 7 characters plus a terminating zero. Nine characters are cut
    // to seven, an empty text gives eight zeros, and four Cyrillic letters give one byte each
    // followed by four zeros.
    struct Case {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"ABCDEFG", std::string("ABCDEFG") + '\0'},
        {L"ABCDEFGHI", std::string("ABCDEFG") + '\0'},
        {L"", std::string(8, '\0')},
        {L"Путь", WStringToCp1251(L"Путь") + std::string(4, '\0')},
    };
    VCp1251Field<8> field;
    for (const Case& c : cases) {
        const auto& bytes = field.For(c.text);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << WStringToUtf8(c.text);
    }
    VCp1251Field<80> station;
    // 100 characters in an 80-byte field become 79 characters and a final zero.
    const auto& bytes = station.For(std::wstring(100, L's'));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(79, 's') + '\0');
    // The same text again gives the kept bytes; a changed one new bytes.
    EXPECT_EQ(&field.For(L"AB"), &field.For(L"AB"));
    EXPECT_EQ(field.For(L"CD")[0], 'C');
}

// Builds a test way whose direction code is the case's text and whose way name is seven Cyrillic
// letters, exactly filling the 8-byte field with its zero.
VAprinfo WayWithDirCode(const std::wstring& code)
{
    VAprinfo a = testing_support::MakeWay(5, 2);
    a.dirCode = code;
    a.wayName = L"Главный";
    return a;
}

// The analyser's packet: the frame's values and the texts of its place; the
// direction code read with automatic base.
TEST(ExchangePacket, AnalyserBuildsFromItsFrameAndPlace)
{
    // With automatic base, "012" has a leading zero and reads as octal 10, and "0x1A" reads as hex
    // 26. "12a" stops at the first non-digit and gives 12, the empty text gives 0, and leading
    // spaces before a sign give -7.
    struct Case {
        std::wstring code;
        int32_t number;
    } cases[] = {{L"012", 10}, {L"0x1A", 26}, {L"12a", 12}, {L"", 0}, {L"  -7", -7}};
    for (const Case& c : cases) {
        const VAprinfo way = WayWithDirCode(c.code);
        VPositionAnalyser analyser;
        auto f = std::make_shared<VMvParameter>();
        // All three absolute coordinates are set equal, so 999.7 is expected at offset 108
        // whichever of them the packet takes.
        f->absCoord = f->boundAbsCoord = f->correctedAbsCoord = 999.7;
        f->wayCoord = VWayCoord(5, 999.7f);
        f->speed = 80.0f;
        f->kurs.value = 0.5f;
        f->width.value = 1522.0f;
        f->level.value = 4.0f;
        f->kren.value = 0.1f;
        f->tangage.value = 0.2f;
        f->dpp = 4242;
        f->corrected = true;
        analyser.SetFrame(f);
        analyser.ComputeDirections();
        analyser.UpdatePositionTexts(way);
        VCoordExchangePacket p{};
        // The second argument ends up as the part time at offset 149.
        analyser.BuildExchangePacket(p, 77);
        EXPECT_EQ(At<int32_t>(p, 16), c.number) << WStringToUtf8(c.code);
        EXPECT_EQ(At<int32_t>(p, 8), 5);
        EXPECT_EQ(At<int32_t>(p, 12), 999);
        EXPECT_EQ(At<float>(p, 116), 999.7f);
        EXPECT_EQ(At<double>(p, 108), 999.7);
        EXPECT_EQ(Bytes(p, 20, 8), WStringToCp1251(L"Главный") + std::string(1, '\0'));
        // The last byte of the way field must stay zero, because the seven-byte name plus its
        // terminator fill the field exactly.
        EXPECT_EQ(p[27], 0);
        // The expected station bytes are built from the analyser's own position text through the
        // same field conversion, so the check does not depend on which station the way yields.
        EXPECT_EQ(Bytes(p, 28, 80), [&] {
            VCp1251Field<80> s;
            const auto& b = s.For(analyser.GetPositionInfo().stationText);
            return std::string(b.begin(), b.end());
        }());
        EXPECT_EQ(At<float>(p, 120), 0.5f);
        EXPECT_EQ(At<float>(p, 124), 80.0f);
        EXPECT_EQ(At<float>(p, 128), 1522.0f);
        EXPECT_EQ(At<float>(p, 132), 4.0f);
        EXPECT_EQ(At<float>(p, 136), 0.1f);
        EXPECT_EQ(At<float>(p, 140), 0.2f);
        EXPECT_EQ(At<int32_t>(p, 144), 4242);
        EXPECT_EQ(p[148], 1);
        EXPECT_EQ(At<int64_t>(p, 149), 77);
    }
}

// Both platform calls only need to report success.
TEST(Sockets, StartAndReleaseAreNothingToDo)
{
    EXPECT_TRUE(platform::InitSockets());
    EXPECT_TRUE(platform::CleanupSockets());
}

// Only dotted numeric IPv4 is accepted. Host names, IPv6, a trailing space and an octet above 255
// are all rejected.
TEST(ExchangeSender, NumericIpv4AddressesOnly)
{
    EXPECT_TRUE(IsNumericIpv4Address(L"127.0.0.1"));
    EXPECT_TRUE(IsNumericIpv4Address(L"255.255.255.255"));
    for (const wchar_t* bad : {L"", L"not-an-address", L"localhost", L"::1", L"127.0.0.1 ", L"300.1.1.1"})
        EXPECT_FALSE(IsNumericIpv4Address(bad)) << WStringToUtf8(bad);
}

// One bad address never costs the others their packets: a name is left out
// when the ride starts, a refused send is logged once while it keeps failing.
TEST(ExchangeTransmitter, EveryGoodReceiverGetsEveryPacketInOrder)
{
    // The second catcher listens on the first one's port, because the transmitter is built with a
    // single port used for every receiver.
    UdpCatcher first("127.0.0.1");
    UdpCatcher second("127.0.0.2", first.Port());
    LogCapture log;
    VExchangeTransmitter transmitter(first.Port());
    // The name is dropped at Prepare with one level-1 log line, which leaves three receivers. The
    // broadcast address passes Prepare and only fails later, at send time.
    transmitter.Prepare({L"127.0.0.1", L"not-an-address", L"255.255.255.255", L"127.0.0.2"});
    EXPECT_EQ(log.Count(1, L"not-an-address"), 1u);
    EXPECT_TRUE(log.Has(L"RideControl: Осуществляется передача координаты 3 адресатам"));
    EXPECT_TRUE(log.Contains(4, L"3 адресатам"));

    const std::size_t frames = 20;
    for (std::size_t i = 0; i < frames; ++i) {
        VCoordExchangePacket p{};
        // The first byte carries the packet's index so each catcher can check arrival order.
        p[0] = static_cast<uint8_t>(i);
        // Odd packets are sent at full length (157) and even ones in short form (149), checked per
        // packet on arrival.
        transmitter.Send(p.data(), i % 2 ? kExchangePacketSize : kExchangePacketShortSize);
    }
    for (UdpCatcher* catcher : {&first, &second}) {
        const std::vector<std::string> got = catcher->WaitFor(frames, std::chrono::seconds(5));
        ASSERT_EQ(got.size(), frames);
        for (std::size_t i = 0; i < frames; ++i) {
            EXPECT_EQ(got[i].size(), i % 2 ? 157u : 149u);
            EXPECT_EQ(static_cast<uint8_t>(got[i][0]), i);
        }
    }
    // The broadcast address is refused by a socket without the broadcast
    // option: one line for the whole run of failures.
    EXPECT_EQ(log.Count(1, L"255.255.255.255"), 1u);
}

// A frame's packets go out in one call into the system; a receiver refused
// at the head or the tail of the list costs the others nothing.
TEST(ExchangeTransmitter, RefusedReceiverAtEitherEndOfTheList)
{
    // The refused broadcast receiver is put first in one pass and last in the other; in both, the
    // good receiver must get all five packets in order.
    for (const bool refusedFirst : {true, false}) {
        UdpCatcher catcher("127.0.0.1");
        LogCapture log;
        VExchangeTransmitter transmitter(catcher.Port());
        transmitter.Prepare(refusedFirst ? std::vector<std::wstring>{L"255.255.255.255", L"127.0.0.1"}
                                         : std::vector<std::wstring>{L"127.0.0.1", L"255.255.255.255"});
        for (std::size_t i = 0; i < 5; ++i) {
            VCoordExchangePacket p{};
            p[0] = static_cast<uint8_t>(i);
            transmitter.Send(p.data(), kExchangePacketSize);
        }
        const std::vector<std::string> got = catcher.WaitFor(5, std::chrono::seconds(5));
        ASSERT_EQ(got.size(), 5u) << refusedFirst;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(static_cast<uint8_t>(got[i][0]), i) << refusedFirst;
        // Five refused sends must produce exactly one log line.
        EXPECT_EQ(log.Count(1, L"RideControl: Передача координаты на 255.255.255.255 не удалась: "), 1u)
            << refusedFirst;
    }
}

TEST(ExchangeTransmitter, NoReceiversNoSends)
{
    LogCapture log;
    // The port is never used, because no receiver is ever set up.
    VExchangeTransmitter transmitter(1);
    transmitter.Prepare({});
    EXPECT_FALSE(transmitter.HasReceivers());
    EXPECT_TRUE(log.Has(L"RideControl: Нет адресов для передачи координаты"));
    const VCoordExchangePacket p{};
    transmitter.Send(p.data(), p.size());
    // Sending with no receivers must add no level-1 log line at all.
    EXPECT_EQ(log.Count(1, L""), 0u);
}

}  // namespace exchange_test
