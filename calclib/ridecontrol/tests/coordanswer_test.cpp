/*
 * Checks the coordinate answers and requests byte for byte: the old 313-byte and new 1024-byte
 * answers built from a ride context and a way, the no-data answers, the two layout tables behind
 * them, the reading of code numbers, and the parsing of the three request signatures. Golden lays
 * the expected bytes at literal offsets into a zeroed buffer, and ExpectBytes compares the
 * builders' output with it, stopping at the first differing offset. Other tests write over-long
 * texts through WriteCoordAnswer straight from the layout tables and count where those bytes land.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/version.h"
#include "calclib/ridecontrol/coordanswer.h"
#include "calclib/ridecontrol/coordrequest.h"
#include "calclib/ridecontrol/testing/coordway.h"

namespace coordanswer_test {

namespace {

// The expected answer, put together at the literal offsets of the wire
// format, independently of the layout tables under test.
class Golden {
public:
    // Starts all zero, so every offset a test does not set is expected to be zero in the answer as
    // well.
    explicit Golden(size_t size) : bytes_(size, 0) {}

    // Copies the characters without their terminating zero; the zero comes from the buffer's
    // initial fill.
    void Chars(size_t at, const char* text) { std::memcpy(bytes_.data() + at, text, std::strlen(text)); }
    // Copies the bytes as they are, with no bound check, so the caller must keep each text within
    // its field.
    void Text(size_t at, const std::string& cp1251) { std::memcpy(bytes_.data() + at, cp1251.data(), cp1251.size()); }
    // Converted to CP1251 first, so the expected texts are in the same code page the answers
    // carry.
    void Text(size_t at, const std::wstring& text) { Text(at, WStringToCp1251(text)); }
    template <class V>
    void Num(size_t at, V value)
    {
        // Copies the value's native bytes at V's exact width, for example four bytes for
        // Num<int32_t>, so the golden uses the host's byte order.
        std::memcpy(bytes_.data() + at, &value, sizeof value);
    }
    void Byte(size_t at, uint8_t value) { bytes_[at] = value; }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Copies any answer type that has begin and end into a byte vector, so both forms compare the same
// way.
template <class A>
std::vector<uint8_t> Of(const A& answer)
{
    return std::vector<uint8_t>(answer.begin(), answer.end());
}

// The first differing offset, for a readable failure.
template <class A>
void ExpectBytes(const A& answer, const Golden& golden)
{
    const std::vector<uint8_t> got = Of(answer);
    // A size mismatch stops the test before the loop, so the loop never reads past either vector.
    ASSERT_EQ(got.size(), golden.Bytes().size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(int(got[i]), int(golden.Bytes()[i])) << "offset " << i;
}

// Shared ride context: the direction -1 lands as an int32 at 293 in the old form and at 301 in the
// new one. The host id and fragment go out only in the new form, at 581 and 613.
VCoordAnswerContext Context()
{
    VCoordAnswerContext c;
    c.rideTime = 1767225600;
    c.direction = -1;
    c.carName = L"ВПС-2";
    c.carCode = L"77001";
    c.hostId = L"3k9x1a";
    c.fragment = L"frag-5";
    return c;
}

TEST(CoordAnswer, OldFormGoldenBytesAtAPositionInTheDirection)
{
    const VAprinfo way = testing_support::MakeCoordWay();
    const CoordAnswer answer = BuildCoordAnswer(1000, 1250.5, Context(), way);

    // Each offset is the previous one plus its width: the 8-byte signature, the dpp at 8, one byte
    // at 12, the double at 13, then 13 + 8 = 21 for the km and 21 + 4 = 25 for the metres. Here
    // 1250.5 lands in km 101 at 250.5.
    Golden g(313);
    g.Chars(0, "CXANSWER");
    g.Num<uint32_t>(8, 1000);
    // This byte is 1 in a built answer and 0 in the no-data answers.
    g.Byte(12, 1);
    g.Num<double>(13, 1250.5);
    g.Num<int32_t>(21, 101);
    g.Num<float>(25, 250.5f);
    g.Num<int32_t>(29, 17001);
    g.Text(33, "1");
    g.Text(41, L"Южная - Северная");
    g.Text(121, L"Станция 1");  // a stretch, named for direction 1
    g.Num<int32_t>(201, 7);
    g.Text(205, L"Южная дистанция");
    g.Text(269, L"ПЧ-7");
    g.Num<int64_t>(285, 1767225600);
    g.Num<int32_t>(293, -1);
    g.Text(297, "17001");
    ExpectBytes(answer, g);
    // The code page the other programs read: "Ю" is 0xDE in CP1251.
    EXPECT_EQ(answer[41], 0xDE);
}

TEST(CoordAnswer, NewFormGoldenBytesWithEveryField)
{
    const VAprinfo way = testing_support::MakeCoordWay();
    const CoordAnswerEx answer = BuildCoordAnswerEx(77, 2150.0, Context(), way);

    // The new form has its own signature and wider text fields. The bytes this golden leaves zero
    // must be zero in the answer too.
    Golden g(1024);
    g.Chars(0, "CXANSWRX");
    g.Num<uint32_t>(8, 77);
    g.Byte(12, 1);
    g.Num<double>(13, 2150.0);
    g.Num<int32_t>(21, 102);
    g.Num<float>(25, 150.0f);
    g.Text(29, "17001");
    g.Text(45, L"Южная - Северная");
    g.Text(125, "1");
    g.Text(133, L"Ст. Станция 2");
    g.Text(213, L"ПЧ-7");
    g.Text(229, L"Южная дистанция");
    g.Num<int64_t>(293, 1767225600);
    g.Num<int32_t>(301, -1);
    g.Text(337, "17");
    g.Text(353, L"Северная");
    g.Text(445, L"ВПС-2");
    g.Text(477, "77001");
    g.Text(509, "100200300");
    g.Text(541, GetFullVersionA());
    g.Num<int32_t>(573, 2);  // the third picket of km 102
    g.Num<int32_t>(577, 0);
    g.Text(581, "3k9x1a");
    g.Text(613, "frag-5");
    ExpectBytes(answer, g);
}

// Beyond the direction the look-ups' own texts go out, and the km list is
// extrapolated with 1000 m kilometres.
TEST(CoordAnswer, OutsideTheDirectionCarriesTheLookUpTexts)
{
    const VAprinfo way = testing_support::MakeCoordWay();
    const CoordAnswerEx answer = BuildCoordAnswerEx(5, 10000.0, Context(), way);
    // 10000 m lies beyond the way, and the 1000 m extrapolation puts it in km 110.
    const std::string outside = WStringToCp1251(L"Выход за пределы направления");
    int32_t km = 0;
    std::memcpy(&km, answer.data() + 21, 4);
    EXPECT_EQ(km, 110);
    // Reading the field as a C string relies on the zero that the size-less-one cut always leaves
    // at the field's end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.data() + 133)), outside);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.data() + 213)), WStringToCp1251(L"ПЧ-0"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.data() + 353)), outside);
}

// A text is cut to the field's size less one byte, whole characters in
// CP1251, a character the code page lacks as '?', the rest zero.
TEST(CoordAnswer, TextFieldsAreCutToTheirSizeLessOne)
{
    struct Case {
        std::wstring wayName;
        std::string bytes;  // the field at 33 of the old form, 8 bytes
    };
    // The cases cover a text cut in the middle, exactly seven characters filling the field to its
    // size less one, a shorter text padded with zeros, an unrepresentable character written as
    // '?', and an empty text leaving all zeros. Each Cyrillic letter is one CP1251 byte, so the
    // cut counts bytes.
    const Case cases[] = {
        {L"Путь12345", std::string("\xCF\xF3\xF2\xFC" "123\0", 8)},
        {L"ABCDEFGHI", std::string("ABCDEFG\0", 8)},
        {L"ABCDEFG", std::string("ABCDEFG\0", 8)},
        {L"ABCDEF", std::string("ABCDEF\0\0", 8)},
        {L"A\u4E2DB", std::string("A?B\0\0\0\0\0", 8)},
        {L"", std::string(8, '\0')},
    };
    for (const Case& c : cases) {
        VAprinfo way = testing_support::MakeCoordWay();
        way.wayName = c.wayName;
        const CoordAnswer old = BuildCoordAnswer(1, 10.0, Context(), way);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(old.data() + 33), 8), c.bytes);
        // The next field begins untouched.
        EXPECT_EQ(old[41], 0xDE);
        const CoordAnswerEx ex = BuildCoordAnswerEx(1, 10.0, Context(), way);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ex.data() + 125), 8), c.bytes);
    }
}

// Every text field of both forms takes a long text up to its own size less
// one byte, with the version's ASCII alike; numbers take exactly their
// width.
TEST(CoordAnswer, EveryTextFieldIsCutAtItsOwnSize)
{
    struct Field {
        size_t offset;
        size_t size;
    };
    const Field oldTexts[] = {{33, 8}, {41, 80}, {121, 80}, {205, 60}, {269, 16}, {297, 16}};
    const Field newTexts[] = {{29, 16},  {45, 80},  {125, 8},  {133, 80}, {213, 16}, {229, 60}, {337, 16},
                              {353, 80}, {445, 32}, {477, 32}, {509, 32}, {541, 32}, {581, 32}, {613, 32}};
    const std::wstring longText(100, L'Ж');  // 0xC6 in CP1251
    VCoordAnswerValues v;
    // Every text field gets 100 characters, which is longer than the widest field of 80.
    for (std::wstring* text : {&v.dirCodeText, &v.wayName, &v.dirName, &v.stationText, &v.pchName, &v.pchText,
                               &v.roadCode, &v.roadName, &v.carName, &v.carCode, &v.ekasuiRoadCode, &v.hostId,
                               &v.fragment})
        *text = longText;
    // The version is a narrow string, so its bytes are set directly rather than converted.
    v.version = std::string(100, '\xC6');
    struct Form {
        std::span<const VCoordFieldSpec> layout;
        std::vector<Field> texts;
        size_t size;
    };
    const Form forms[] = {{CoordAnswerLayout(), {std::begin(oldTexts), std::end(oldTexts)}, 313},
                          {CoordAnswerExLayout(), {std::begin(newTexts), std::end(newTexts)}, 1024}};
    for (const Form& form : forms) {
        // The buffer is filled with 0xAA rather than zero, so the final zero of each field must be
        // written by WriteCoordAnswer and cannot come from the buffer.
        std::vector<uint8_t> answer(form.size, 0xAA);
        // The same signature is used for both forms; only the layout decides where each text goes.
        WriteCoordAnswer(answer, form.layout, "CXANSWER", v);
        size_t texts = 0;
        for (const Field& f : form.texts) {
            for (size_t i = 0; i + 1 < f.size; ++i)
                ASSERT_EQ(answer[f.offset + i], 0xC6) << f.offset << "+" << i;
            EXPECT_EQ(answer[f.offset + f.size - 1], 0) << f.offset;
            texts += f.size - 1;
        }
        // No other byte carries the text.
        EXPECT_EQ(static_cast<size_t>(std::count(answer.begin(), answer.end(), 0xC6)), texts);
    }
    // Numeric and Chars fields must have exactly their type's width; text fields fall to the
    // default branch.
    for (std::span<const VCoordFieldSpec> layout : {CoordAnswerLayout(), CoordAnswerExLayout()}) {
        for (const VCoordFieldSpec& spec : layout) {
            switch (spec.type) {
            case VCoordFieldType::U8:
                EXPECT_EQ(spec.size, 1u);
                break;
            case VCoordFieldType::U32:
            case VCoordFieldType::I32:
            case VCoordFieldType::F32:
                EXPECT_EQ(spec.size, 4u) << spec.offset;
                break;
            case VCoordFieldType::I64:
            case VCoordFieldType::F64:
            case VCoordFieldType::Chars:
                EXPECT_EQ(spec.size, 8u) << spec.offset;
                break;
            default:
                break;
            }
        }
    }
    EXPECT_EQ(FindCoordField(CoordAnswerExLayout(), VCoordField::RideValues).size, 32u);
    EXPECT_EQ(FindCoordField(CoordAnswerExLayout(), VCoordField::RideInts).size, 8u);
}

TEST(CoordAnswer, NoDataAnswersGoldenBytes)
{
    // The old no-data answer carries only the signature, the dpp, the status text at 41 and "0" at
    // 269 and 297; byte 12 stays 0.
    const CoordAnswer old = BuildNoDataAnswer(5, false, false);
    Golden g(313);
    g.Chars(0, "CXANSWER");
    g.Num<uint32_t>(8, 5);
    g.Text(41, "NO DPP|NO APRINFO");
    g.Text(269, "0");
    g.Text(297, "0");
    ExpectBytes(old, g);

    // The new no-data answer keeps the old signature "CXANSWER", carries the largest uint32 dpp
    // unchanged, and still writes the version.
    const CoordAnswerEx ex = BuildNoDataAnswerEx(0xFFFFFFFFu, true, true);
    Golden gx(1024);
    gx.Chars(0, "CXANSWER");
    gx.Num<uint32_t>(8, 0xFFFFFFFFu);
    gx.Text(29, "0");
    gx.Text(45, "NO DATA");
    gx.Text(541, GetFullVersionA());
    ExpectBytes(ex, gx);
}

TEST(CoordAnswer, NoDataTextByTheTwoFlags)
{
    struct Case {
        bool points;
        bool aprinfo;
        const char* text;
    };
    // Each missing source is named, and the two names are joined by '|' when both are missing.
    const Case cases[] = {
        {true, true, "NO DATA"},
        {true, false, "NO APRINFO"},
        {false, true, "NO DPP"},
        {false, false, "NO DPP|NO APRINFO"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WStringToUtf8(CoordNoDataText(c.points, c.aprinfo)), c.text);
        const CoordAnswer old = BuildNoDataAnswer(1, c.points, c.aprinfo);
        EXPECT_STREQ(reinterpret_cast<const char*>(old.data() + 41), c.text);
        EXPECT_EQ(old[12], 0);
        const CoordAnswerEx ex = BuildNoDataAnswerEx(1, c.points, c.aprinfo);
        EXPECT_STREQ(reinterpret_cast<const char*>(ex.data() + 45), c.text);
        // The dpp is read back from the no-data answer of the new form.
        EXPECT_EQ(ReadCoordAnswerDpp(ex), 1u);
    }
}

TEST(CoordAnswer, CodeNumbersAreReadWithAutomaticBase)
{
    struct Case {
        const wchar_t* text;
        int32_t value;
    };
    // The cases follow automatic-base parsing. A 0x prefix means hex and a leading 0 means octal.
    // A leading space is skipped, and reading stops at the first invalid character. A text with no
    // leading digits gives 0, and values out of range are clamped to the int32 limits.
    const Case cases[] = {
        {L"0x1F", 31},
        {L"017", 15},
        {L"abc", 0},
        {L"17001", 17001},
        {L"", 0},
        {L" 42", 42},
        {L"-5", -5},
        {L"0", 0},
        {L"08", 0},  // octal stops at the 8
        {L"12abc", 12},
        {L"ПЧ-7", 0},
        {L"99999999999", std::numeric_limits<int32_t>::max()},
        {L"-99999999999", std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadCoordCodeNumber(c.text), c.value) << WStringToUtf8(c.text);
}

// The two layout tables: in the order of their offsets, without overlap,
// within the answer, and the places the ride side fills left zero by the
// builders.
TEST(CoordAnswer, LayoutsAreOrderedAndFitTheirAnswers)
{
    struct Case {
        std::span<const VCoordFieldSpec> layout;
        size_t size;
        size_t covered;
    };
    // The old form's fields cover all 313 bytes. The new form's fields end at 653, which leaves
    // the last 1024 - 653 = 371 bytes zero.
    const Case cases[] = {{CoordAnswerLayout(), 313, 313}, {CoordAnswerExLayout(), 1024, 653}};
    for (const Case& c : cases) {
        size_t end = 0;
        for (const VCoordFieldSpec& spec : c.layout) {
            // Using >= lets fields touch but not overlap, and it also requires each table to be
            // sorted by offset.
            EXPECT_EQ(spec.offset >= end, true) << spec.offset;
            end = spec.offset + spec.size;
        }
        EXPECT_LE(end, c.size);
        EXPECT_EQ(end, c.covered);
    }
    const CoordAnswerEx ex = BuildCoordAnswerEx(1, 10.0, Context(), testing_support::MakeCoordWay());
    // These are the gaps between fields of the new form; the builders must leave them zero.
    for (size_t i = 305; i < 337; ++i)
        EXPECT_EQ(ex[i], 0) << i;
    for (size_t i = 433; i < 445; ++i)
        EXPECT_EQ(ex[i], 0) << i;
    for (size_t i = 645; i < 1024; ++i)
        ASSERT_EQ(ex[i], 0) << i;
    EXPECT_EQ(FindCoordField(CoordAnswerLayout(), VCoordField::Speed).offset, 265u);
    // The old layout has no version field, so looking it up throws.
    EXPECT_THROW(FindCoordField(CoordAnswerLayout(), VCoordField::Version), std::out_of_range);
}

// The body holds the dpp at 0, the offset float at 4 and the selector at 8, each written only if
// the size reaches it. The rest is filled with 0x55 so the parse cannot depend on a zeroed tail.
std::string Body(uint32_t dpp, float offset, int32_t selector, size_t size)
{
    std::string body(size, '\x55');
    std::memcpy(body.data(), &dpp, 4);
    if (size >= 8)
        std::memcpy(body.data() + 4, &offset, 4);
    if (size >= 12)
        std::memcpy(body.data() + 8, &selector, 4);
    return body;
}

TEST(CoordRequest, TheThreeRequestsAndTheirForms)
{
    struct Case {
        const char* signature;
        std::string body;
        VCoordRequestKind kind;
        uint32_t dpp;
        float offset;
        int32_t selector;
        bool newForm;
    };
    // The old body is 4 bytes, the new one 8 and the selected one 56. For CXQUEST2 only selector 1
    // gives the new form; 0 and -1 give the old one.
    const Case cases[] = {
        {"CXQUESTI", Body(1000, 0, 0, 4), VCoordRequestKind::Old, 1000, 0.0f, 0, false},
        {"CXQUESTJ", Body(7, 10.5f, 0, 8), VCoordRequestKind::New, 7, 10.5f, 0, true},
        {"CXQUEST2", Body(9, -2.0f, 0, 56), VCoordRequestKind::Selected, 9, -2.0f, 0, false},
        {"CXQUEST2", Body(9, 0, 1, 56), VCoordRequestKind::Selected, 9, 0.0f, 1, true},
        {"CXQUEST2", Body(9, 0, -1, 56), VCoordRequestKind::Selected, 9, 0.0f, -1, false},
    };
    for (const Case& c : cases) {
        const auto r = ParseCoordRequest(reinterpret_cast<const uint8_t*>(c.signature),
                                         reinterpret_cast<const uint8_t*>(c.body.data()), c.body.size());
        ASSERT_TRUE(r.has_value()) << c.signature;
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_EQ(r->dpp, c.dpp);
        EXPECT_EQ(r->offset, c.offset);
        EXPECT_EQ(r->selector, c.selector);
        EXPECT_EQ(IsNewFormRequest(*r), c.newForm) << c.signature << " " << c.selector;
    }
}

TEST(CoordRequest, UnknownSignaturesAndWrongBodiesGiveNoRequest)
{
    const std::string body = Body(1, 0, 0, 56);
    const auto* b = reinterpret_cast<const uint8_t*>(body.data());
    // Signatures are matched case-sensitively over all eight bytes; the last one differs only by a
    // zero byte at the end.
    for (const char* s : {"CXQUESTX", "cxquesti", "CXANSWER", "CXQUEST\0"})
        EXPECT_FALSE(MatchCoordSignature(reinterpret_cast<const uint8_t*>(s)).has_value()) << s;
    // A body is refused when it is longer or shorter than the size its kind requires.
    EXPECT_FALSE(ParseCoordRequest(reinterpret_cast<const uint8_t*>("CXQUESTI"), b, 8).has_value());
    EXPECT_FALSE(ParseCoordRequest(reinterpret_cast<const uint8_t*>("CXQUESTJ"), b, 4).has_value());
    EXPECT_FALSE(ParseCoordRequest(reinterpret_cast<const uint8_t*>("CXQUEST2"), b, 55).has_value());
    EXPECT_EQ(CoordRequestBodySize(VCoordRequestKind::Old), 4u);
    EXPECT_EQ(CoordRequestBodySize(VCoordRequestKind::New), 8u);
    EXPECT_EQ(CoordRequestBodySize(VCoordRequestKind::Selected), 56u);
}

}  // namespace

}  // namespace coordanswer_test
