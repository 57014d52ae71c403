/*
 * Drives a live command_thread over loopback UDP and checks, datagram by datagram, what it writes
 * to the log and what it posts to a fake sink. Each Receiver test builds, in member order, a
 * LogCapture, a FakeControlSink, the receiver on a system-chosen port, and a sender aimed at that
 * port. Run sends one Step and waits until its event is posted or its skip line is logged, then
 * compares the debug lines, the error lines and the events. The steps of one test share a single
 * receiver, so repeat detection depends on their order. Separate tests cover the log limits under
 * a flood, a taken port, and teardown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/ridecontrol/commandthread.h"
#include "calclib/ridecontrol/testing/coordclient.h"
#include "calclib/ridecontrol/testing/fakecontrolsink.h"

namespace commandthread_test {

namespace {

using namespace testing_support;

// Prefix of the error line written for each absent key; Missing builds the expected lines from it
// and keeps the order of the keys.
const std::wstring kMissing = L"В управляющей посылке отсутствует необходимый параметр: ";
// Text of the Info event the receiver posts once it has started, so in every Receiver test the
// sink already holds one event before any datagram is sent.
const std::wstring kStarted = L"Успешно запущен Приёмник управляющей информации";

// Port 0 lets the system pick a free port, which GetPort then reports, so no fixed port is needed.
VCommandThreadSettings Loopback()
{
    VCommandThreadSettings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    return settings;
}

std::vector<std::wstring> Missing(const std::vector<std::wstring>& keys)
{
    std::vector<std::wstring> lines;
    for (const auto& key : keys)
        lines.push_back(kMissing + key);
    return lines;
}

// Carries every key the receiver demands, so it passes as a packet. The other packets are cut from
// it by text replacement, so JsonWith and the lambdas below depend on its exact spelling.
const std::string kValidJson =
    R"({"common": {"regStatus": "1", "route": {"upnom": "1", "putnom": "2", "start_km": "10", "start_m": "5",)"
    R"( "end_km": "20", "end_m": "0"}}, "livetra": {"start": "1", "ride": "2"}})";

// The valid packet with one text replaced.
std::string JsonWith(const std::string& from, const std::string& to)
{
    std::string text = kValidJson;
    // The text must be present: npos as the position makes replace throw std::out_of_range, and
    // that fails the test.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// The same registrationStart values are written once as attributes and once, below, as child
// elements, and both forms must pass.
const std::string kXmlAttributes =
    R"(<registrationStart direction="1" putNumber="2" startCOORD_KM="10" startCOORD_M="5" startType="1")"
    R"( kmChange="0" rideType="1"/>)";
const std::string kXmlChildren =
    "<registrationStart><direction>1</direction><putNumber>2</putNumber><startCOORD_KM>10</startCOORD_KM>"
    "<startCOORD_M>5</startCOORD_M><startType>1</startType><kmChange>0</kmChange><rideType>1</rideType>"
    "</registrationStart>";

// One datagram and what it must cause: the receive or skip line, the error
// lines in order, and the one event (none for a skip).
struct Step {
    // Label handed to SCOPED_TRACE, so a failure names its step.
    const char* what;
    std::string datagram;
    // Expected second debug line: either "Received: ..." or "Skipped: ...".
    std::wstring debugLine;
    std::vector<std::wstring> errors;
    // Empty for a skip; Run then waits for the skip line instead of a new event.
    std::optional<ControlEvent> event;
};

}  // namespace

}  // namespace commandthread_test

namespace testing_support {

// Lives in testing_support beside ControlEvent so gtest can find it by argument-dependent lookup
// and print a failing event as its kind and its UTF-8 text.
void PrintTo(const ControlEvent& event, std::ostream* out)
{
    *out << (event.kind == ControlEvent::Info ? "info " : event.kind == ControlEvent::Error ? "error " : "packet ")
         << WStringToUtf8(event.text);
}

}  // namespace testing_support

namespace commandthread_test {

namespace {

// An accepted datagram is posted as a Packet carrying its whole text, widened from UTF-8.
ControlEvent Packet(const std::string& text)
{
    return {ControlEvent::Packet, Utf8ToWString(text)};
}

// A rejected datagram is posted as an Error holding this fixed prefix followed by its text.
ControlEvent Rejected(const std::string& text)
{
    return {ControlEvent::Error, L"data is not valid: " + Utf8ToWString(text)};
}

std::wstring ReceivedLine(const std::string& text)
{
    const std::wstring wide = Utf8ToWString(text);
    // The length counts UTF-16 code units, not wchar_t elements, so it comes out the same however
    // wide wchar_t is. For example, U+1D11E becomes two units and the line ends in "(2 symbols)".
    return L"Received: " + wide + L" (" + std::to_wstring(WStringToUtf16(wide).size()) + L" symbols)";
}

class Receiver : public ::testing::Test {
protected:
    // Sends the datagram and waits until it has been dealt with: its event
    // posted, or its skip line written.
    void Run(const Step& step)
    {
        SCOPED_TRACE(step.what);
        // Clears earlier lines so that only this datagram's lines are compared.
        log.Restart();
        // Counted before sending; the wait below looks for growth beyond this count.
        const size_t before = sink.GetCount();
        sender.Send(step.datagram);
        // When an event is expected, any new event ends the wait. A skip posts nothing, so its
        // Skipped line is the only sign that the datagram has been handled.
        ASSERT_TRUE(WaitUntil([&] {
            return step.event ? sink.GetCount() > before : log.Contains(VLOG_DEBUG, L"Skipped: ");
        }));
        const std::vector<std::wstring> debug = log.TextsAtLevel(VLOG_DEBUG);
        // Exactly two debug lines per datagram: the incoming-connection line, then the Received or
        // Skipped line.
        ASSERT_EQ(debug.size(), 2u);
        EXPECT_EQ(debug[0], L"Приёмник управляющей информации: Входящее соединение");
        EXPECT_EQ(debug[1], step.debugLine);
        EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR), step.errors);
        const std::vector<ControlEvent> events = sink.GetEvents();
        // A skip must add nothing. For example, with before = 3, a skip expects 3 events, and a
        // rejection expects 4 with the Error last.
        ASSERT_EQ(events.size(), before + (step.event ? 1 : 0));
        if (step.event) {
            EXPECT_EQ(events.back(), *step.event);
        }
    }

    // Declared first, so it is capturing before the receiver is constructed and catches its
    // startup lines.
    LogCapture log;
    FakeControlSink sink;
    command_thread receiver{sink, Loopback()};
    // Members are initialized in declaration order, so the receiver is already bound when its port
    // is read here.
    ControlDatagramSender sender{receiver.GetPort()};
};

TEST_F(Receiver, StartsOnceAndReportsIt)
{
    // Only the startup Info event is present, posted during construction.
    EXPECT_EQ(sink.GetEvents(), (std::vector<ControlEvent>{{ControlEvent::Info, kStarted}}));
    EXPECT_EQ(log.Count(VLOG_INFO, L"Запуск Приёмника управляющей информации: код возврата 0"), 1u);
    // GetPort reports the port actually bound, not the 0 that was asked for.
    EXPECT_NE(receiver.GetPort(), 0);
}

// Repeats, lengths and the short form, on one receiver in this order.
TEST_F(Receiver, RepeatsAreSkippedWithTheirShortForm)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::vector<std::wstring> unknown = {L"Неопознанный формат управляющей посылки"};
    // Skip lines show a text of up to 10 characters whole, and a longer one as its first five
    // characters, "...", and its last five, with the full length, as in "ABCDE...VWXYZ (26
    // symbols)". The first empty datagram is skipped because the remembered last text starts out
    // empty; an empty datagram that follows a text is received and rejected as empty.
    const Step steps[] = {
        {"an empty first datagram repeats the empty last text", "", L"Skipped:  (0 symbols)", {}, {}},
        {"26 capitals", letters, ReceivedLine(letters), unknown, Rejected(letters)},
        {"the rejected text again", letters, L"Skipped: ABCDE...VWXYZ (26 symbols)", {}, {}},
        {"empty after a text", "", L"Received:  (0 symbols)", {L"Пустая управляющая посылка"}, Rejected("")},
        {"10 characters", "0123456789", ReceivedLine("0123456789"), unknown, Rejected("0123456789")},
        {"shown whole", "0123456789", L"Skipped: 0123456789 (10 symbols)", {}, {}},
        {"11 characters", "0123456789A", ReceivedLine("0123456789A"), unknown, Rejected("0123456789A")},
        {"shortened", "0123456789A", L"Skipped: 01234...6789A (11 symbols)", {}, {}},
        // Lengths count UTF-16 code units: a character beyond 16 bits is two.
        {"a clef", "\xF0\x9D\x84\x9E", L"Received: \U0001D11E (2 symbols)", unknown, Rejected("\xF0\x9D\x84\x9E")},
        {"Cyrillic", "ЖЖЖЖЖЖЖЖЖЖЖЖ", L"Received: ЖЖЖЖЖЖЖЖЖЖЖЖ (12 symbols)", unknown, Rejected("ЖЖЖЖЖЖЖЖЖЖЖЖ")},
        {"Cyrillic again", "ЖЖЖЖЖЖЖЖЖЖЖЖ", L"Skipped: ЖЖЖЖЖ...ЖЖЖЖЖ (12 symbols)", {}, {}},
        // No UTF-8: replacement characters, and the text is checked as any.
        {"invalid UTF-8", "\xFF\xFE{", L"Received: \uFFFD\uFFFD{ (3 symbols)", unknown, Rejected("\xFF\xFE{")},
    };
    // Run in order: each skip step relies on the previous step's text being the last one received.
    for (const Step& step : steps)
        Run(step);
}

TEST_F(Receiver, PacketsAreCheckedForTheirKeys)
{
    // A regStatus of 0, as a number or as a text, marks a stop packet that needs no other keys. A
    // value of 0.0 does not count as a stop, so every route key is then demanded.
    const std::string stopNumber = R"({"common": {"regStatus": 0}})";
    const std::string stopText = R"({"common": {"regStatus": "0"}})";
    const std::string stopReal = R"({"common": {"regStatus": 0.0}})";
    // Only the first item of a route list is checked, and its keys are reported under "route#0".
    const std::string listOfTwo =
        R"({"common": {"regStatus": "1", "route": [{"putnom": "2", "start_km": "10", "start_m": "5", "end_km": "20",)"
        R"( "end_m": "0"}, {"upnom": "1"}]}, "livetra": {"start": "1", "ride": "2"}})";
    // The route as a list of one item.
    const auto asList = [](std::string t) {
        // The lengths 10 and 2 are those of the found texts, so "{" becomes "[{" and the route's
        // closing brace gains a "]".
        t.replace(t.find(R"("route": {)"), 10, R"("route": [{)");
        t.replace(t.find(R"(}}, "livetra")"), 2, "}]}");
        return t;
    };
    const std::string listOfOne = asList(kValidJson);
    const std::string listOne = asList(JsonWith(R"("putnom": "2", )", ""));
    // Whether end_km or end_m is the one left out, both cases are reported as common/route/end_km.
    const std::string endKmOnly = JsonWith(R"(, "end_m": "0")", "");
    const std::string endMOnly = JsonWith(R"("end_km": "20", )", "");
    const std::string emptyUpnom = JsonWith(R"("upnom": "1")", R"("upnom": "")");
    // A missing livetra/start is reported under the key common/route/start_type.
    const std::string noStart = JsonWith(R"("start": "1", )", "");
    const std::string otherRoot = "<registration direction=\"1\"/>";
    const std::string xmlEmptyElement = [&] {
        std::string t = kXmlChildren;
        // 22 is the length of "<kmChange>0</kmChange>".
        t.replace(t.find("<kmChange>0</kmChange>"), 22, "<kmChange></kmChange>");
        return t;
    }();
    // The first 40 bytes stop partway through the route object, so the document is not well-formed
    // JSON.
    const std::string cut = kValidJson.substr(0, 40);
    // What a non-stop packet holding only regStatus lacks, in the order the receiver reports it.
    const std::vector<std::wstring> plainAll = Missing({L"common/route/upnom", L"common/route/putnom",
                                                        L"common/route/start_km", L"common/route/start_m",
                                                        L"common/route/start_type", L"common/route/end_km",
                                                        L"livetra/ride"});
    // Neither a byte-order mark nor a leading blank is accepted before the document: both give the
    // unknown-format finding.
    const Step steps[] = {
        {"valid JSON", kValidJson, ReceivedLine(kValidJson), {}, Packet(kValidJson)},
        {"stop as a number", stopNumber, ReceivedLine(stopNumber), {}, Packet(stopNumber)},
        {"stop as a text", stopText, ReceivedLine(stopText), {}, Packet(stopText)},
        {"0.0 is no stop", stopReal, ReceivedLine(stopReal), plainAll, Rejected(stopReal)},
        {"a list of two: its first item", listOfTwo, ReceivedLine(listOfTwo), Missing({L"common/route#0/upnom"}),
         Rejected(listOfTwo)},
        {"a list of one reads as an object", listOfOne, ReceivedLine(listOfOne), {}, Packet(listOfOne)},
        {"a list of one without putnom", listOne, ReceivedLine(listOne), Missing({L"common/route/putnom"}),
         Rejected(listOne)},
        {"end_km without end_m", endKmOnly, ReceivedLine(endKmOnly), Missing({L"common/route/end_km"}),
         Rejected(endKmOnly)},
        {"end_m without end_km", endMOnly, ReceivedLine(endMOnly), Missing({L"common/route/end_km"}),
         Rejected(endMOnly)},
        {"an empty value is missing", emptyUpnom, ReceivedLine(emptyUpnom), Missing({L"common/route/upnom"}),
         Rejected(emptyUpnom)},
        {"no livetra/start", noStart, ReceivedLine(noStart), Missing({L"common/route/start_type"}),
         Rejected(noStart)},
        {"XML attributes", kXmlAttributes, ReceivedLine(kXmlAttributes), {}, Packet(kXmlAttributes)},
        {"XML children", kXmlChildren, ReceivedLine(kXmlChildren), {}, Packet(kXmlChildren)},
        {"XML of another root", otherRoot, ReceivedLine(otherRoot),
         Missing({L"direction", L"putNumber", L"startCOORD_KM", L"startCOORD_M", L"startType", L"kmChange",
                  L"rideType"}),
         Rejected(otherRoot)},
        {"an empty XML element is missing", xmlEmptyElement, ReceivedLine(xmlEmptyElement), Missing({L"kmChange"}),
         Rejected(xmlEmptyElement)},
        {"a byte-order mark", "\xEF\xBB\xBF" + kXmlChildren, ReceivedLine("\xEF\xBB\xBF" + kXmlChildren),
         {L"Неопознанный формат управляющей посылки"}, Rejected("\xEF\xBB\xBF" + kXmlChildren)},
        {"a leading blank", " " + kValidJson, ReceivedLine(" " + kValidJson),
         {L"Неопознанный формат управляющей посылки"}, Rejected(" " + kValidJson)},
    };
    for (const Step& step : steps)
        Run(step);

    // A document that is not well-formed fails with the import's message.
    const auto importError = [](const std::string& text, bool xml) {
        VDataTree tree;
        // The expected error line comes from running the same VDataTree import, so it matches the
        // importer's own <errorMessage> text.
        EXPECT_FALSE(xml ? tree.ImportXml(Utf8ToWString(text)) : tree.ImportJson(Utf8ToWString(text)));
        const std::wstring message = tree.GetString(L"<errorMessage>", L"");
        // A non-empty message keeps two empty texts from matching trivially.
        EXPECT_FALSE(message.empty());
        return message;
    };
    const std::string openXml = "<registrationStart><direction>1</direction>";
    const Step broken[] = {
        {"JSON cut short", cut, ReceivedLine(cut), {importError(cut, false)}, Rejected(cut)},
        {"XML not closed", openXml, ReceivedLine(openXml), {importError(openXml, true)}, Rejected(openXml)},
    };
    for (const Step& step : broken)
        Run(step);
}

TEST_F(Receiver, ALongDatagramIsCutTo4096Bytes)
{
    // A packet padded to the size: its closing brace is its last byte.
    const auto padded = [](size_t size) {
        std::string text = kValidJson;
        // Adds an empty "pad" value just before the final brace.
        text.insert(text.size() - 1, ", \"pad\": \"\"");
        // Inserts the filler before the last two characters, that is inside the pad quotes, so the
        // total is exactly size bytes and the closing brace is still the last byte.
        text.insert(text.size() - 2, std::string(size - text.size(), 'x'));
        return text;
    };
    const std::string whole = padded(4096);
    // 4097 bytes are cut to 4096, which loses the closing brace, so the packet is rejected as the
    // cut text.
    const std::string over = padded(4097);
    const std::string big = padded(5000);
    // Confirms the padding arithmetic for the largest case.
    ASSERT_EQ(big.size(), 5000u);
    const std::vector<ControlEvent> expected = {
        {ControlEvent::Info, kStarted}, Packet(whole), Rejected(over.substr(0, 4096)), Rejected(big.substr(0, 4096))};
    for (const std::string* datagram : {&whole, &over, &big}) {
        const size_t before = sink.GetCount();
        sender.Send(*datagram);
        ASSERT_TRUE(WaitUntil([&] { return sink.GetCount() > before; }));
    }
    EXPECT_EQ(sink.GetEvents(), expected);
    // The Received line also shows the text after the cut.
    EXPECT_TRUE(log.Has(ReceivedLine(big.substr(0, 4096))));
    // Still receiving.
    sender.Send(kValidJson);
    // Five events: the startup event, the three above, and this packet.
    ASSERT_TRUE(WaitUntil([&] { return sink.GetCount() == 5; }));
    EXPECT_EQ(sink.GetEvents().back(), Packet(kValidJson));
}

// A fault behind the sink escapes the datagram's handling: it is logged,
// posted as an error, and the next datagram is received.
TEST_F(Receiver, AnErrorOfTheLoopIsReportedAndReceivingGoesOn)
{
    // The fake sink throws when it is handed this packet's text; "the sink failed" is the fake's
    // message.
    sink.ThrowOnPacket(Utf8ToWString(kXmlChildren));
    log.Restart();
    sender.Send(kXmlChildren);
    const std::wstring text = L"Приёмник управляющей информации: the sink failed";
    // The failing packet adds no event, so a count of 2 means the startup event plus the error
    // event.
    ASSERT_TRUE(WaitUntil([&] { return sink.GetCount() == 2; }));
    EXPECT_EQ(sink.GetEvents().back(), (ControlEvent{ControlEvent::Error, text}));
    // The only error line is the receiver-prefixed message; no parse findings appear.
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR), std::vector<std::wstring>{text});
    sender.Send(kValidJson);
    ASSERT_TRUE(WaitUntil([&] { return sink.GetCount() == 3; }));
    EXPECT_EQ(sink.GetEvents().back(), Packet(kValidJson));
}

// The sum of the counts in the lines that begin with the text.
uint64_t CountedLeftOut(const LogCapture& log, const std::wstring& countText)
{
    uint64_t sum = 0;
    for (const std::wstring& text : log.Texts())
        if (text.rfind(countText, 0) == 0)
            sum += std::stoull(text.substr(countText.size()));
    return sum;
}

// A flood of datagrams of each kind (a rejected packet, its repeat, a
// packet that passes; every one handled before the next is sent): each
// kind is logged in a burst and then a few times a second, what is left out
// is told in a line of its kind with its count, within a second of the
// flood's end, and every packet that passes is posted all the same; a
// rejected packet left out of the log posts no error event.
TEST(ReceiverFlood, KindsAreLoggedAFewTimesASecondWithTheirCount)
{
    const std::wstring kPrefix = L"Приёмник управляющей информации: ";
    const std::wstring skippedCount = kPrefix + L"повторов не записано в журнал: ";
    const std::wstring acceptedCount = kPrefix + L"посылок не записано в журнал: ";
    const std::wstring rejectedCount = kPrefix + L"отклонённых посылок не записано в журнал: ";
    // Rounds of three datagrams each; every kind therefore occurs exactly this many times.
    constexpr uint64_t kFlood = 400;
    LogCapture log;
    FakeControlSink sink;
    // Taken before the receiver starts, so the measured time covers the whole flood and the
    // allowance below errs on the generous side.
    const auto started = std::chrono::steady_clock::now();
    command_thread receiver(sink, Loopback());
    ControlDatagramSender sender(receiver.GetPort());
    for (uint64_t i = 0; i < kFlood; ++i) {
        const std::string junk = "junk " + std::to_string(i);
        sender.Send(junk);
        sender.Send(junk);
        sender.Send(JsonWith(R"("regStatus": "1")", R"("regStatus": "1", "n": ")" + std::to_string(i) + "\""));
        // Waiting for this round's own packet keeps the rounds from overlapping.
        ASSERT_TRUE(WaitUntil([&] { return sink.GetEvents().back().kind == ControlEvent::Packet &&
                                           sink.GetEvents().back().text.find(L"\"n\": \"" + std::to_wstring(i) +
                                                                             L"\"") != std::wstring::npos; }))
            << i;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Every line left out is told within a second or so, without another
    // datagram.
    const auto told = [&](const std::wstring& lines, const std::wstring& countText) {
        // Lines logged plus lines reported as left out must add up to kFlood for each kind.
        return log.Count(VLOG_DEBUG, lines) + CountedLeftOut(log, countText);
    };
    EXPECT_TRUE(WaitUntil([&] {
        return told(L"Received: junk", rejectedCount) == kFlood && told(L"Skipped: junk", skippedCount) == kFlood &&
               told(L"Received: {", acceptedCount) == kFlood;
    }));
    // A burst of 20 lines, then 5 per second, plus 1. For example, a flood of 3.2 s allows 20 + 16
    // + 1 = 37 lines.
    const size_t allowed = 20 + static_cast<size_t>(5 * seconds) + 1;
    const size_t rejected = log.Count(VLOG_DEBUG, L"Received: junk");
    EXPECT_GE(rejected, 20u);
    EXPECT_LE(rejected, allowed);
    EXPECT_LE(log.Count(VLOG_DEBUG, L"Skipped: junk"), allowed);
    EXPECT_LE(log.Count(VLOG_DEBUG, L"Received: {"), allowed);
    // The bound proves something only when it stays well below the number of datagrams sent.
    EXPECT_LT(allowed, kFlood / 2) << "the flood took too long to show the bound";
    // One finding and one error event per rejected packet logged.
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Неопознанный формат управляющей посылки"), rejected);
    const std::vector<ControlEvent> events = sink.GetEvents();
    // Error events match the logged rejections exactly, so a rejection left out of the log posted
    // no event.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const ControlEvent& e) { return e.kind == ControlEvent::Error; }),
              static_cast<std::ptrdiff_t>(rejected));
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const ControlEvent& e) { return e.kind == ControlEvent::Packet; }),
              static_cast<std::ptrdiff_t>(kFlood));
    // The incoming-connection line appears only for datagrams whose Received or Skipped line is
    // logged.
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"Входящее соединение"),
              rejected + log.Count(VLOG_DEBUG, L"Skipped: junk") + log.Count(VLOG_DEBUG, L"Received: {"));
    // The count of rejected packets left out is written at error level at least once.
    EXPECT_GE(log.Count(VLOG_ERROR, rejectedCount), 1u);
}

TEST(ReceiverLife, ATakenPortThrowsNamingBind)
{
    // Holds the port, so the receiver's bind to it fails.
    BoundUdpPort taken;
    FakeControlSink sink;
    VCommandThreadSettings settings = Loopback();
    settings.port = taken.GetPort();
    LogCapture log;
    try {
        command_thread receiver(sink, settings);
        // Reached only if the constructor did not throw.
        ADD_FAILURE() << "bound";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("bind"), std::string::npos) << e.what();
    }
    EXPECT_EQ(sink.GetCount(), 0u);
    // A failed start posts nothing and writes no start line.
    EXPECT_FALSE(log.Contains(L"Запуск Приёмника"));
}

TEST(ReceiverLife, NothingIsPostedAfterTheReceiverIsGone)
{
    FakeControlSink sink;
    uint16_t port = 0;
    {
        command_thread receiver(sink, Loopback());
        port = receiver.GetPort();
        ControlDatagramSender sender(port);
        sender.Send(kValidJson);
        // Two events: the startup event and the packet.
        ASSERT_TRUE(WaitUntil([&] { return sink.GetCount() == 2; }));
    }
    ControlDatagramSender late(port);
    // Differs from the last text, so a receiver that was still running would receive it rather
    // than skip it as a repeat.
    late.Send(kValidJson + " ");
    // Gives a late delivery time to show before the count is checked.
    SleepMs(50);
    EXPECT_EQ(sink.GetCount(), 2u);
}

}  // namespace

}  // namespace commandthread_test
