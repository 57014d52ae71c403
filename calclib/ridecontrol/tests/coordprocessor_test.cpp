/*
 * Tests VCoordRequestProcessor by publishing a test ride into VCoordPublishedValues, sending
 * requests of the three kinds and reading fields out of the answer at fixed byte offsets.
 * ProcessRequest fills either the 313-byte old answer or the 1024-byte new one, and its return
 * value tells which. The fixture pre-fills both buffers so that bytes the processor leaves alone
 * can be told from written zeros. The cases cover positions from the point pair and offsets, the
 * current published answer, resets, no-data texts and the log lines at each verbose level.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/version.h"
#include "calclib/ridecontrol/coordprocessor.h"
#include "calclib/ridecontrol/testing/coordpublisher.h"

namespace coordprocessor_test {

namespace {

using testing_support::LogCapture;

// Copies the bytes out with memcpy, so a field at an odd offset such as 13 is read without an
// unaligned access.
template <class V>
V At(const uint8_t* answer, size_t offset)
{
    V value;
    std::memcpy(&value, answer + offset, sizeof value);
    return value;
}

// Reads up to the first NUL byte, so a terminator must lie inside the answer.
std::string TextAt(const uint8_t* answer, size_t offset) { return reinterpret_cast<const char*>(answer + offset); }

// One request and what its answer must hold.
struct Case {
    const char* name;
    VCoordRequestKind kind;
    uint32_t dpp;
    float offset;
    int32_t selector;
    bool newForm;
    const char* signature;
    uint32_t answerDpp;
    uint8_t valid;
    double absCoord;
    int32_t km;
    float metre;
    const char* dirName;  // the direction name or the no-data text
};

class Processor : public ::testing::Test {
protected:
    // Built at verbose level 0; the log tests build their own processors at levels 1 and 2.
    Processor() : processor(values, 0) {}

    // The answer of the request in the form it is sent, as bytes.
    std::string Answer(const VCoordRequest& r, bool* newForm = nullptr)
    {
        // 0xAA in every byte means an expected run of zeros proves the processor wrote each of
        // those bytes.
        old.fill(0xAA);
        ex.fill(0xAA);
        const bool n = processor.ProcessRequest(r, old, ex, L"127.0.0.1");
        if (newForm)
            *newForm = n;
        return n ? std::string(reinterpret_cast<const char*>(ex.data()), ex.size())
                 : std::string(reinterpret_cast<const char*>(old.data()), old.size());
    }

    void Check(const Case& c)
    {
        bool newForm = false;
        const std::string a = Answer(VCoordRequest{c.kind, c.dpp, c.offset, c.selector}, &newForm);
        const auto* b = reinterpret_cast<const uint8_t*>(a.data());
        SCOPED_TRACE(c.name);
        EXPECT_EQ(newForm, c.newForm);
        EXPECT_EQ(a.size(), c.newForm ? 1024u : 313u);
        EXPECT_EQ(a.substr(0, 8), c.signature);
        // Answer layout as checked here: DPP as uint32 at 8, valid flag at 12, absolute coordinate
        // as double at 13, km as int32 at 21, metre as float at 25. The text is at 41 in the old
        // form and 45 in the new.
        EXPECT_EQ(At<uint32_t>(b, 8), c.answerDpp);
        EXPECT_EQ(b[12], c.valid);
        EXPECT_DOUBLE_EQ(At<double>(b, 13), c.absCoord);
        EXPECT_EQ(At<int32_t>(b, 21), c.km);
        EXPECT_FLOAT_EQ(At<float>(b, 25), c.metre);
        // The expected text is written in UTF-8 and converted to CP1251, the encoding the answer
        // carries.
        EXPECT_EQ(TextAt(b, c.newForm ? 45 : 41), WStringToCp1251(Utf8ToWString(c.dirName)));
    }

    VCoordPublishedValues values;
    VCoordRequestProcessor processor;
    testing_support::VPublishedRide ride = testing_support::MakePublishedRide();
    CoordAnswer old{};
    CoordAnswerEx ex{};
};

// Short names that match the request letters I, J and 2 used in the case names.
constexpr VCoordRequestKind I = VCoordRequestKind::Old;
constexpr VCoordRequestKind J = VCoordRequestKind::New;
constexpr VCoordRequestKind Q2 = VCoordRequestKind::Selected;

// During a ride: points (0, 0) and (2000, 500), DPP d at d/4 m; the km
// list starts at km 100 at 0 m; the current answers hold DPP 1000.
TEST_F(Processor, RequestedPositionsDuringARide)
{
    testing_support::PublishRide(values, ride);
    // DPP d lies at d/4 m. So DPP 1000 is 250 m (km 100, 250 m), and J with DPP 0 starts from the
    // current DPP 1000, giving 250 + 10 = 260 m. Going back 300 m gives -50 m, which is km 99, 950
    // m; DPP 9000 plus 1 m gives 2251 m, which is km 102, 251 m. Only selector 1 gives the new
    // form. A NaN or infinite offset gives valid 0 and NO DATA, and the new-form answer then still
    // carries the CXANSWER signature.
    const Case cases[] = {
        {"I at DPP 1000", I, 1000, 0.0f, 0, false, "CXANSWER", 1000, 1, 250.0, 100, 250.0f, "Южная - Северная"},
        {"J from the current DPP plus 10 m", J, 0, 10.0f, 0, true, "CXANSWRX", 0, 1, 260.0, 100, 260.0f,
         "Южная - Северная"},
        {"J back 300 m", J, 0, -300.0f, 0, true, "CXANSWRX", 0, 1, -50.0, 99, 950.0f, "Южная - Северная"},
        {"J at DPP 9000 plus 1 m", J, 9000, 1.0f, 0, true, "CXANSWRX", 9000, 1, 2251.0, 102, 251.0f,
         "Южная - Северная"},
        {"2 selector 0", Q2, 4000, 0.0f, 0, false, "CXANSWER", 4000, 1, 1000.0, 101, 0.0f, "Южная - Северная"},
        {"2 selector 1", Q2, 4000, 0.0f, 1, true, "CXANSWRX", 4000, 1, 1000.0, 101, 0.0f, "Южная - Северная"},
        {"2 selector -1", Q2, 4000, 0.0f, -1, false, "CXANSWER", 4000, 1, 1000.0, 101, 0.0f, "Южная - Северная"},
        {"an offset that is no number", J, 1000, std::numeric_limits<float>::quiet_NaN(), 0, true, "CXANSWER", 1000,
         0, 0.0, 0, 0.0f, "NO DATA"},
        {"an infinite offset", I, 0, std::numeric_limits<float>::infinity(), 0, false, "CXANSWER", 0, 0, 0.0, 0,
         0.0f, "NO DATA"},
    };
    for (const Case& c : cases)
        Check(c);
}

// DPP 0 and offset 0: the current answers byte for byte, the new one with
// the working car texts at 445 and 477.
TEST_F(Processor, CurrentPositionIsTheLastPublishedAnswer)
{
    testing_support::PublishRide(values, ride);
    EXPECT_EQ(Answer(VCoordRequest{I, 0, 0.0f, 0}),
              std::string(reinterpret_cast<const char*>(ride.current.data()), 313));
    EXPECT_EQ(Answer(VCoordRequest{Q2, 0, 0.0f, 0}),
              std::string(reinterpret_cast<const char*>(ride.current.data()), 313));

    testing_support::SetCurrentPosition(ride, 1200, 40.0f);
    values.current.set(ride.current);
    CoordAnswerEx published = ride.currentEx;
    // Zeroes bytes 445 to 508, the two 32-byte car fields, so the car texts in the answer can only
    // come from the processor.
    std::memset(published.data() + 445, 0, 64);
    values.currentEx.set(published);
    values.car.set(VMvCarPair{L"ВПС-9 с очень длинным названием вагона", std::wstring(40, L'7')});
    // A negative zero offset is still treated as no offset.
    const std::string a = Answer(VCoordRequest{J, 0, -0.0f, 0});
    const auto* b = reinterpret_cast<const uint8_t*>(a.data());
    EXPECT_EQ(At<uint32_t>(b, 8), 1200u);
    // Cut to the fields' size less one byte.
    EXPECT_EQ(TextAt(b, 445), WStringToCp1251(L"ВПС-9 с очень длинным названием"));
    EXPECT_EQ(TextAt(b, 477), std::string(31, '7'));
    // Everything outside the two car fields matches the published answer byte for byte.
    EXPECT_EQ(a.substr(509), std::string(reinterpret_cast<const char*>(published.data()) + 509, 1024 - 509));
    EXPECT_EQ(a.substr(0, 445), std::string(reinterpret_cast<const char*>(published.data()), 445));
    // The old-form answer follows the newly set current position too.
    EXPECT_EQ(At<uint32_t>(reinterpret_cast<const uint8_t*>(Answer(VCoordRequest{I, 0, 0.0f, 0}).data()), 8), 1200u);
}

// Before the first ride and after Reset: no points, no a-priori data.
TEST_F(Processor, AfterResetNothingOfTheRideIsServed)
{
    testing_support::PublishRide(values, ride);
    // A request before the reset lets the processor take up the ride's values, so the cases check
    // that Reset drops them.
    Answer(VCoordRequest{I, 1000, 0.0f, 0});
    values.Reset();
    // With neither points nor a-priori data, both flags are joined in one text. J still answers in
    // the 1024-byte buffer but with the CXANSWER signature.
    const Case cases[] = {
        {"I at DPP 5", I, 5, 0.0f, 0, false, "CXANSWER", 5, 0, 0.0, 0, 0.0f, "NO DPP|NO APRINFO"},
        {"J at DPP 5", J, 5, 0.0f, 0, true, "CXANSWER", 5, 0, 0.0, 0, 0.0f, "NO DPP|NO APRINFO"},
        {"J offset only", J, 0, 3.0f, 0, true, "CXANSWER", 0, 0, 0.0, 0, 0.0f, "NO DPP|NO APRINFO"},
    };
    for (const Case& c : cases)
        Check(c);
    bool newForm = false;
    const std::string ex5 = Answer(VCoordRequest{J, 5, 0.0f, 0}, &newForm);
    // The no-data new-form answer holds the full version string at 541, terminated by NUL.
    EXPECT_EQ(ex5.substr(541, GetFullVersionA().size() + 1), GetFullVersionA() + std::string(1, '\0'));
    // After Reset the current answers come back as all zeros in every form.
    EXPECT_EQ(Answer(VCoordRequest{I, 0, 0.0f, 0}), std::string(313, '\0'));
    EXPECT_EQ(Answer(VCoordRequest{J, 0, 0.0f, 0}), std::string(1024, '\0'));
    EXPECT_EQ(Answer(VCoordRequest{Q2, 0, 0.0f, 1}), std::string(1024, '\0'));
}

// A reset that lands while a request is served: the car texts were picked
// up before it, the current answer read after it. The answer is the reset's
// zero bytes, not a nameless answer holding the old car.
TEST_F(Processor, ResetBetweenPickUpAndReadServesTheZeroAnswer)
{
    testing_support::PublishRide(values, ride);
    // Sets the zero answers directly after the car was taken up, standing in for a reset that
    // lands mid-request.
    Answer(VCoordRequest{J, 0, 0.0f, 0});  // the car is picked up
    values.currentEx.set(CoordAnswerEx{});
    values.current.set(CoordAnswer{});
    EXPECT_EQ(Answer(VCoordRequest{J, 0, 0.0f, 0}), std::string(1024, '\0'));
    EXPECT_EQ(Answer(VCoordRequest{I, 0, 0.0f, 0}), std::string(313, '\0'));
    // A published answer gets them as before.
    values.currentEx.set(ride.currentEx);
    const std::string current = Answer(VCoordRequest{J, 0, 0.0f, 0});
    EXPECT_EQ(current.substr(0, 8), "CXANSWRX");
    EXPECT_EQ(current.substr(445, 5), WStringToCp1251(L"ВПС-1"));
}

// The two flags apart, and pairs of points that define no line.
TEST_F(Processor, NoDataAnswersByWhatIsMissing)
{
    struct PairCase {
        VMvCoordPointPair points;
        bool aprinfo;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // VAprinfo(1) is used where a case has no a-priori data, as the NO APRINFO texts show. Equal
    // DPPs, NaN or infinite values give NO DPP, with valid 0 and coordinate 0.
    const PairCase cases[] = {
        {{1000.0, 10.0, 1000.0, 20.0}, true, "NO DPP"},  // equal DPPs: no line, never a division by 0
        {{1000.0, 10.0, 1000.0, 10.0}, true, "NO DPP"},
        {{0.0, 0.0, 0.0, 0.0}, false, "NO DPP|NO APRINFO"},
        {{nan, 0.0, 2000.0, 500.0}, true, "NO DPP"},
        {{0.0, nan, 2000.0, 500.0}, true, "NO DPP"},
        {{0.0, 0.0, std::numeric_limits<double>::infinity(), 500.0}, true, "NO DPP"},
        {{0.0, 0.0, 2000.0, -nan}, true, "NO DPP"},
        {{0.0, 0.0, 2000.0, 500.0}, false, "NO APRINFO"},
        {{0.0, 0.0, 2000.0, 500.0}, true, nullptr},
        {{0.0, 7.0, 2000.0, 7.0}, true, nullptr},  // level: abs1 everywhere
    };
    for (const PairCase& c : cases) {
        values.points.set(c.points);
        values.aprinfo.set(c.aprinfo ? ride.aprinfo : VAprinfo(1));
        const std::string a = Answer(VCoordRequest{I, 1000, 0.0f, 0});
        const auto* b = reinterpret_cast<const uint8_t*>(a.data());
        if (c.text) {
            EXPECT_EQ(b[12], 0);
            EXPECT_EQ(TextAt(b, 41), c.text);
            EXPECT_EQ(At<double>(b, 13), 0.0);
        } else {
            EXPECT_EQ(b[12], 1);
            EXPECT_TRUE(std::isfinite(At<double>(b, 13)));
        }
    }
    // A DPP difference of one ULP is rejected, while a difference of 1e-9 is accepted.
    EXPECT_FALSE(IsCoordPointPairValid({5.0, 1.0, std::nextafter(5.0, 6.0), 2.0}));
    EXPECT_TRUE(IsCoordPointPairValid({5.0, 1.0, 5.0 + 1e-9, 2.0}));
    // A level pair gives abs1 at any DPP.
    EXPECT_DOUBLE_EQ(CoordAtDpp({0.0, 7.0, 2000.0, 7.0}, 1234.0), 7.0);
}

// A value set between two requests is taken at the next; one set is taken
// once, with its line at verbose 1.
TEST_F(Processor, ChangedValuesArePickedUpOnceWithTheirLines)
{
    VCoordRequestProcessor verbose(values, 1);
    LogCapture log;
    testing_support::PublishRide(values, ride);
    verbose.ProcessRequest(VCoordRequest{I, 1000, 0.0f, 0}, old, ex, L"127.0.0.1");
    // A second identical request must not log the values again, as each line below is counted
    // once.
    verbose.ProcessRequest(VCoordRequest{I, 1000, 0.0f, 0}, old, ex, L"127.0.0.1");
    const wchar_t* lines[] = {
        L"Сообщение Сервера Координат: априорная информация 17001-1 (Южная - Северная) ",
        L"Сообщение Сервера Координат: пара точек  dpp1=0 abs1=0 dpp2=2000 abs2=500",
        L"Сообщение Сервера Координат: время поездки ",
        L"Сообщение Сервера Координат: направление поездки 1",
        L"Сообщение Сервера Координат: ID ",
        L"Сообщение Сервера Координат: ВПС ВПС-1 (ЕКАСУИ 77001)",
    };
    for (const wchar_t* line : lines)
        EXPECT_EQ(log.Count(VLOG_INFO, line), 1u) << WStringToUtf8(line);
    EXPECT_EQ(verbose.GetPoints(), ride.points);
    EXPECT_EQ(verbose.GetContext().fragment, L"frag-1");
    // At verbose 1 no line for the incoming request is written.
    EXPECT_FALSE(log.Contains(L"входящий запрос"));

    values.points.set(VMvCoordPointPair{0.0, 100.0, 2000.0, 600.0});
    verbose.ProcessRequest(VCoordRequest{I, 1000, 0.0f, 0}, old, ex, L"127.0.0.1");
    // New pair (0, 100) and (2000, 600) has a slope of 0.25, so DPP 1000 gives 100 + 250 = 350.
    EXPECT_DOUBLE_EQ(At<double>(old.data(), 13), 350.0);
    // Only the changed pair is logged again; the unchanged a-priori data is not.
    EXPECT_EQ(log.Count(VLOG_INFO, L"пара точек"), 2u);
    EXPECT_EQ(log.Count(VLOG_INFO, L"априорная информация"), 1u);
}

TEST_F(Processor, RequestAndAnswerLinesAtVerboseTwo)
{
    VCoordRequestProcessor verbose(values, 2);
    LogCapture log;
    // With nothing published, the answer holds no data and the no-data lines appear.
    verbose.ProcessRequest(VCoordRequest{J, 7, 1.5f, 0}, old, ex, L"127.0.0.2");
    verbose.LogAnswer(7, true, old, ex);
    EXPECT_TRUE(log.Has(L"Сообщение Сервера Координат: входящий запрос: DPP=7; IP=127.0.0.2; смещение 1.50; "
                        L"новый формат ответа"));
    EXPECT_TRUE(log.Has(L"Сообщение Сервера Координат: нулевой DPP"));
    EXPECT_TRUE(log.Has(L"Сообщение Сервера Координат: отсутствует Априорная информаци"));
    EXPECT_TRUE(log.Has(L"Сообщение Сервера Координат: DPP=7; координата 0km0m (0); новый формат ответа"));

    // Verbose 1 logs only what it picks up.
    VCoordRequestProcessor quiet(values, 1);
    log.Restart();
    quiet.ProcessRequest(VCoordRequest{J, 7, 1.5f, 0}, old, ex, L"127.0.0.2");
    quiet.LogAnswer(7, true, old, ex);
    // At verbose 1, with no new values to take up, nothing at all is logged.
    EXPECT_TRUE(log.Records().empty());

    testing_support::PublishRide(values, ride);
    log.Restart();
    verbose.ProcessRequest(VCoordRequest{I, 4999, 0.0f, 0}, old, ex, L"127.0.0.2");
    verbose.LogAnswer(4999, false, old, ex);
    // DPP 4999 is 1249.75 m, logged as 1249 m, which from km 100 at 0 m is km 101, 249 m.
    EXPECT_TRUE(log.Has(L"Сообщение Сервера Координат: DPP=4999; координата 101km249m (1249)"));
    EXPECT_FALSE(log.Contains(L"нулевой DPP"));
}

}  // namespace

}  // namespace coordprocessor_test
