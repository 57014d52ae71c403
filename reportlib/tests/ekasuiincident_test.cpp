/*
 * Tests VEkasuiIncident: the XML document it writes, its status texts, file name, way label and
 * position. MakeData, MakeWay, MakeIncident and MakeOptions build one fixed incident and its
 * options, which each test varies one field at a time. ParsedAttr reads an attribute back with
 * libxml2, so the checks see values as an XML parser does. Tests that format times hold a UtcZone
 * for their whole body.
 */
#include "reportlib/ekasuiincident.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/scopedenv.h"
#include "baselib/testing/times.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep.h"

namespace ekasuiincident_test {

using testing_support::MakeTime;

// The package id is fixed with the time zone UTC.
struct UtcZone {
    testing_support::ScopedEnv tz{"TZ", "UTC"};
};

VOverstepData MakeData()
{
    // The fixed deviation: value -31.5 against norm 26 gives Absolute 31.5 and Amplitude 5.5 in
    // the golden text, and way coordinate 123 km 456.7 m is written as startKM 123, startM 456.
    VOverstepData d;
    d.wayCoord = VWayCoord(123, 456.7f);
    d.type = 1;
    d.degree = 4;
    d.value = -31.5;
    d.norm = 26;
    d.length = 12.25;
    d.prkSpeeds = VSpeeds(VSpeed(120), VSpeed(80), VSpeed(80));
    // Category 0 is left unset (-1), so the lowest set restriction, 40 in category 2, is the
    // expected SpeedLimit.
    d.restrictedSpeeds.SetSpeed(0, VSpeed(-1));
    d.restrictedSpeeds.SetSpeed(1, VSpeed(60));
    d.restrictedSpeeds.SetSpeed(2, VSpeed(40));
    return d;
}

VEkasuiWay MakeWay()
{
    // The golden text takes pathText from the third field, SiteID from the fourth and pathID from
    // the last.
    return VEkasuiWay{L"Северный ход", L"", L"1", L"17", L"", L"100200300"};
}

VEkasuiIncident MakeIncident(const VOverstepData& data, const VEkasuiPosition& position = {0.5, 1.0, 0, 1, 1},
                             int32_t specialization = 1, int32_t wayType = 1, const VEkasuiWay& way = MakeWay())
{
    return VEkasuiIncident(way, std::make_shared<VBasicOverstep>(data), MakeTime(2026, 3, 4, 0, 0, 0, 0), position, 7,
                           specialization, wayType, MakeTime(2026, 3, 5, 14, 7, 9, 12));
}

VDetectOptions MakeOptions(const std::wstring& vendor)
{
    VDetectOptions options;
    options.GetOption(L"VPS_VENDOR").SetValue(vendor);
    // VPS_EKASUI fills carID and decodePlaceID, and CHIEF fills decoder.
    options.GetOption(L"VPS_EKASUI").SetValue(L"ВК-07");
    options.GetOption(L"CHIEF").SetValue(L"Иванов И.И.");
    return options;
}

// decodeDate is written from this moment, while runDate and nsiver follow the run time passed to
// MakeIncident.
const VTime kToday = MakeTime(2026, 3, 6, 9, 0, 0, 0);

// The attribute of the first element of the name, as libxml2 reads the
// document back; "(none)" when the attribute is missing.
std::wstring ParsedAttr(const std::wstring& xml, const char* element, const char* name)
{
    const std::string bytes = WStringToUtf8(xml);
    // XML_PARSE_NONET keeps the parser off the network and the other two flags silence libxml2's
    // messages; a parse failure yields "(malformed)", which no expected value equals.
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return L"(malformed)";
    std::wstring result = L"(none)";
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // Only children of the root are searched, and the search stops at the first element of that
    // name whether or not it has the attribute.
    for (xmlNodePtr n = root ? root->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || xmlStrcmp(n->name, BAD_CAST element) != 0)
            continue;
        if (xmlChar* v = xmlGetProp(n, BAD_CAST name)) {
            result = Utf8ToWString(reinterpret_cast<const char*>(v));
            xmlFree(v);
        }
        break;
    }
    xmlFreeDoc(doc);
    return result;
}

TEST(EkasuiIncident, DocumentMatchesTheGoldenText)
{
    UtcZone utc;
    const VEkasuiIncident incident = MakeIncident(MakeData());
    // Every clock-dependent attribute comes from fixed times, so the whole document can be
    // compared as text.
    const std::wstring expected =
        L"<?xml version=\"1.0\"?>\n"
        L"<OutFile nsiver=\"04.03.2026\">\n"
        L"<header Manufacture=\"5\"\n"
        L"\tPackageID=\"a13a58609627\"\n"
        L"\tPackageNum=\"7\"\n"
        L"\tSiteID=\"17\"\n"
        L"\tcarID=\"ВК-07\"\n"
        L"\tsoft=\"ПО Мирвал\"\n"
        L"\trunDate=\"04.03.2026\"\n"
        L"\tdecodeDate=\"06.03.2026\"\n"
        L"\tdecoder=\"Иванов И.И.\"\n"
        L"\tdecodePlaceID=\"ВК-07\"\n"
        L"\tpathType=\"1\"\n"
        L"\tpathID=\"100200300\"\n"
        L"\tpathText=\"1\">\n"
        L"</header>\n"
        L"\n"
        L"<Incident recID=\"202603051407090012\"\n"
        L"\ttime=\"05.03.2026 14:07:09\"\n"
        L"\tstartKM=\"123\"\n"
        L"\tstartM=\"456\"\n"
        L"\tspan=\"0\"\n"
        L"\tdefectID=\"090004012176\"\n"
        L"\tDegree=\"4\"\n"
        L"\tSpeedLimit=\"40\"\n"
        L"\tLength=\"12.25\"\n"
        L"\tAmplitude=\"5.5\"\n"
        L"\tAbsolute=\"31.5\"\n"
        L"\tCount=\"1\"\n"
        L"\tIgnore=\"0\"\n"
        L"\tSpecialization=\"1\"\n"
        L"\tLat=\"28.647890\"\n"
        L"\tLon=\"57.295780\"\n"
        L"\tBase64=\"\">\n"
        L"</Incident>\n"
        L"</OutFile>\n";
    EXPECT_EQ(incident.ToXml(MakeOptions(L"ОРБЕЛИСК"), kToday), expected);
}

TEST(EkasuiIncident, AttributesFollowTheirRules)
{
    UtcZone utc;
    const VDetectOptions options = MakeOptions(L"ВЕЛБРА");
    auto attr = [&](const VEkasuiIncident& i, const char* element, const char* name) {
        return ParsedAttr(i.ToXml(options, kToday), element, name);
    };
    // Vendor: only the exact word gives 5.
    EXPECT_EQ(ParsedAttr(MakeIncident(MakeData()).ToXml(MakeOptions(L"орбелиск"), kToday), "header", "Manufacture"),
              L"1");
    EXPECT_EQ(attr(MakeIncident(MakeData()), "header", "Manufacture"), L"1");

    VOverstepData d = MakeData();
    d.degree = 0;
    // Degree 0 leaves the attribute present but empty.
    EXPECT_EQ(attr(MakeIncident(d), "Incident", "Degree"), L"");
    d = MakeData();
    d.restrictedSpeeds = VSpeeds();
    // With no restriction set, SpeedLimit is written empty rather than left out.
    EXPECT_EQ(attr(MakeIncident(d), "Incident", "SpeedLimit"), L"");
    d = MakeData();
    d.prkSpeeds.SetSpeed(3, VSpeed(100));
    d.restrictedSpeeds = VSpeeds();
    d.restrictedSpeeds.SetSpeed(1, VSpeed(-1));
    d.restrictedSpeeds.SetSpeed(2, VSpeed(-1));
    d.restrictedSpeeds.SetSpeed(3, VSpeed(90));
    // Category 3 counts too: with categories 1 and 2 unset, its 90 is the limit.
    EXPECT_EQ(attr(MakeIncident(d), "Incident", "SpeedLimit"), L"90");
    d = MakeData();
    d.type = 0;
    // Type 0 leaves defectID out altogether, unlike the empty value below.
    EXPECT_EQ(attr(MakeIncident(d), "Incident", "defectID"), L"(none)");
    d.type = 7;  // a type without a classifier code
    EXPECT_EQ(attr(MakeIncident(d), "Incident", "defectID"), L"");

    // A zero fifth position field removes Lat, and a zero fourth removes Lon.
    EXPECT_EQ(attr(MakeIncident(MakeData(), {0.5, 1.0, 0, 1, 0}), "Incident", "Lat"), L"(none)");
    EXPECT_EQ(attr(MakeIncident(MakeData(), {0.5, 1.0, 0, 0, 1}), "Incident", "Lon"), L"(none)");
    // 0.01 rad is 0.572958 degrees; the positive value carries a leading space where the negative
    // one has its minus sign.
    EXPECT_EQ(attr(MakeIncident(MakeData(), {0.01, -0.01, 0, 1, 1}), "Incident", "Lat"), L" 0.572958");
    EXPECT_EQ(attr(MakeIncident(MakeData(), {0.01, -0.01, 0, 1, 1}), "Incident", "Lon"), L"-0.572958");

    // Specialization keeps 0, 1 and 2 and turns any other value, such as -1 or 7, into 2.
    for (const auto& [spec, text] : {std::pair{0, L"0"}, {1, L"1"}, {2, L"2"}, {-1, L"2"}, {7, L"2"}})
        EXPECT_EQ(attr(MakeIncident(MakeData(), {}, spec), "Incident", "Specialization"), text) << spec;
    // wayType 2 gives pathType 0; each other value tried gives 1.
    for (const auto& [type, text] : {std::pair{2, L"0"}, {1, L"1"}, {3, L"1"}, {0, L"1"}})
        EXPECT_EQ(attr(MakeIncident(MakeData(), {}, 0, type), "header", "pathType"), text) << type;

    // An excluded deviation is marked Ignore 1; very large and very small numbers switch to
    // exponent form, 1.5e7 to "1.5e+07" and 0.000012 to "1.2e-05".
    d = MakeData();
    d.excluded = true;
    d.length = 1.5e7;
    d.value = 0.000012;
    d.norm = 0;
    EXPECT_EQ(attr(MakeIncident(d), "Incident", "Ignore"), L"1");
    EXPECT_EQ(attr(MakeIncident(d), "Incident", "Length"), L"1.5e+07");
    EXPECT_EQ(attr(MakeIncident(d), "Incident", "Absolute"), L"1.2e-05");
}

// The speed limit is the lowest restriction set, wherever it stands among
// the categories.
TEST(EkasuiIncident, SpeedLimitIsTheLowestRestrictionSet)
{
    UtcZone utc;
    const VDetectOptions options = MakeOptions(L"");
    struct Case {
        std::vector<std::pair<int, int32_t>> speeds;  // category, restriction (-1: not set)
        const wchar_t* limit;
    };
    // The third case leaves category 0 unset and expects 50, the lowest of 70, 50 and 60.
    const Case cases[] = {
        {{{1, 40}, {2, 60}}, L"40"},
        {{{1, 60}, {2, 40}}, L"40"},
        {{{0, -1}, {1, 70}, {2, 50}, {3, 60}}, L"50"},
        {{{1, 60}, {2, 60}}, L"60"},
        {{{0, -1}, {1, 25}}, L"25"},
        {{{1, 70}, {2, 50}, {3, 30}}, L"30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToUtf8(c.limit));
        VOverstepData d = MakeData();
        // Starting from empty restrictions keeps MakeData's 60 and 40 out of each case.
        d.restrictedSpeeds = VSpeeds();
        for (const auto& [category, speed] : c.speeds)
            d.restrictedSpeeds.SetSpeed(category, VSpeed(speed));
        EXPECT_EQ(ParsedAttr(MakeIncident(d).ToXml(options, kToday), "Incident", "SpeedLimit"), c.limit);
    }
}

// Texts with markup characters are escaped; the document stays well formed
// and reads back to the texts given.
TEST(EkasuiIncident, TextsWithMarkupAreEscaped)
{
    UtcZone utc;
    VEkasuiWay way = MakeWay();
    // Each header text here holds a markup or control character; reading it back through libxml2
    // shows it was escaped, not dropped.
    way.wayText = L"A&B <1>";
    way.siteId = L"\"17\"";
    // A literal tab or newline in an attribute would be read back as a space by attribute-value
    // normalisation; only character references keep them.
    way.ekasuiCode = L"a\tb\nc";
    VDetectOptions options = MakeOptions(L"<Р&Д>");
    options.GetOption(L"CHIEF").SetValue(L"\"Петров\" & сын");
    // U+0001 is not allowed in XML 1.0, so it comes back as U+FFFD.
    options.GetOption(L"VPS_EKASUI").SetValue(std::wstring(L"x") + wchar_t(1) + L"y");
    const std::wstring xml = MakeIncident(MakeData(), {}, 0, 1, way).ToXml(options, kToday);
    EXPECT_EQ(ParsedAttr(xml, "header", "pathText"), L"A&B <1>");
    EXPECT_EQ(ParsedAttr(xml, "header", "SiteID"), L"\"17\"");
    EXPECT_EQ(ParsedAttr(xml, "header", "pathID"), L"a\tb\nc");
    EXPECT_EQ(ParsedAttr(xml, "header", "decoder"), L"\"Петров\" & сын");
    EXPECT_EQ(ParsedAttr(xml, "header", "carID"), L"x\xFFFDy");
    // The raw text also shows > written as &gt;, which the parsed value cannot reveal.
    EXPECT_NE(xml.find(L"\tpathText=\"A&amp;B &lt;1&gt;\">\n"), std::wstring::npos) << xml;
}

// A text whose only markup is one character: each is escaped on its own,
// and reads back as given.
TEST(EkasuiIncident, EachMarkupCharacterAloneIsEscaped)
{
    UtcZone utc;
    // The doubled & checks that each occurrence is escaped, not only the first.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"&", L"&amp;"}, {L"<", L"&lt;"}, {L">", L"&gt;"},    {L"\"", L"&quot;"},
        {L"\t", L"&#9;"}, {L"\n", L"&#10;"}, {L"\r", L"&#13;"}, {L"&&", L"&amp;&amp;"}};
    for (const auto& [text, escaped] : cases) {
        SCOPED_TRACE(WStringToUtf8(escaped));
        VEkasuiWay way = MakeWay();
        way.wayText = text;
        const std::wstring xml = MakeIncident(MakeData(), {}, 0, 1, way).ToXml(MakeOptions(L""), kToday);
        EXPECT_NE(xml.find(L"\tpathText=\"" + std::wstring(escaped) + L"\">\n"), std::wstring::npos) << WStringToUtf8(xml);
        EXPECT_EQ(ParsedAttr(xml, "header", "pathText"), text);
    }
}

// The edges of the character ranges XML 1.0 carries: a character just inside
// goes in as it is, one just outside becomes U+FFFD.
TEST(EkasuiIncident, CharactersAtTheEdgesOfTheXmlRanges)
{
    UtcZone utc;
    struct Case {
        uint32_t code;
        bool carried;
    };
    // Nothing below 0x20 or in the surrogate block is carried, nor 0xFFFE, 0xFFFF or anything past
    // 0x10FFFF; tab, LF and CR are covered by the escaping test above.
    const Case cases[] = {{0x08, false},   {0x1F, false},    {0x20, true},    {0xD7FF, true},   {0xD800, false},
                          {0xDFFF, false}, {0xE000, true},   {0xFFFD, true},  {0xFFFE, false},  {0xFFFF, false},
                          {0x10000, true}, {0x10FFFF, true}, {0x110000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Code points above 0xFFFF fit in one wchar_t only where it is 32 bits wide.
        const std::wstring text = L"a" + std::wstring(1, static_cast<wchar_t>(c.code)) + L"b";
        VEkasuiWay way = MakeWay();
        way.wayText = text;
        const std::wstring xml = MakeIncident(MakeData(), {}, 0, 1, way).ToXml(MakeOptions(L""), kToday);
        const std::wstring expected = c.carried ? text : L"a\xFFFD" L"b";
        EXPECT_NE(xml.find(L"\tpathText=\"" + expected + L"\">\n"), std::wstring::npos);
        EXPECT_EQ(ParsedAttr(xml, "header", "pathText"), expected);
    }
}

TEST(EkasuiIncident, CreationTimeIsTheIncidentsOwnMoment)
{
    // before and after bracket the constructor, which is given no creation time and so takes the
    // moment it runs.
    const VTime before;
    const VEkasuiIncident incident(MakeWay(), std::make_shared<VBasicOverstep>(MakeData()), VTime::Zero(), {}, 0, 0, 0);
    const VTime after;
    EXPECT_FALSE(incident.GetCreated().IsEmpty());
    EXPECT_GE(incident.GetCreated().ToSeconds(), before.ToSeconds());
    EXPECT_LE(incident.GetCreated().ToSeconds(), after.ToSeconds());
    EXPECT_EQ(incident.GetStatus(), EXPORT_NONE);
    const std::wstring recId = ParsedAttr(incident.ToXml(MakeOptions(L""), kToday), "Incident", "recID");
    // recID still has its full 18 characters when the moment comes from the clock.
    EXPECT_NE(recId, std::wstring(18, L'0'));
    EXPECT_EQ(recId.size(), 18u);
}

TEST(EkasuiIncident, StatusTexts)
{
    const wchar_t* texts[] = {L"Не экспортировалось", L"Экспортируется",       L"Сбой",
                              L"Экспортировано (web)", L"Экспортировано (ftp)", L"Загрузка отключена"};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(VEkasuiIncident::GetStatusText(s), texts[s]) << s;
    // Codes outside 0 to 5 give an empty text.
    EXPECT_EQ(VEkasuiIncident::GetStatusText(6), L"");
    EXPECT_EQ(VEkasuiIncident::GetStatusText(-1), L"");
    VEkasuiIncident incident = MakeIncident(MakeData());
    incident.SetStatus(EXPORT_FTP);
    EXPECT_EQ(incident.GetStatusText(), L"Экспортировано (ftp)");
}

TEST(EkasuiIncident, FileNameAndWayLabel)
{
    const VEkasuiIncident incident = MakeIncident(MakeData());
    // The label joins the first and third way fields with a hyphen.
    EXPECT_EQ(incident.GetWayLabel(), L"Северный ход-1");
    // 31.5 is the absolute value and 12.25 the length; the time part uses dots, not colons.
    EXPECT_EQ(incident.GetFileName(), L"Северный ход-1 123KM 456M Уш  4 31.5 12.25 2026-03-05 14.07.09.xml");

    VEkasuiWay way = MakeWay();
    way.dirText = L"../a/b";
    way.wayText = L"2\r\nDELE x";
    const std::wstring name = MakeIncident(MakeData(), {}, 0, 1, way).GetFileName();
    // Each / and each of CR and LF becomes _: "../a/b" gives ".._a_b" and "2\r\nDELE x" gives
    // "2__DELE x".
    EXPECT_EQ(name, L".._a_b-2__DELE x 123KM 456M Уш  4 31.5 12.25 2026-03-05 14.07.09.xml");
    // The control characters and DEL go, the characters beside them stay.
    way.wayText = std::wstring(L"\x1F") + L"\x20" + L"\x7E" + L"\x7F" + L"\x80";
    // dirText is still "../a/b" from above; 0x1F and 0x7F become _, while space, ~ and 0x80 stay.
    EXPECT_EQ(MakeIncident(MakeData(), {}, 0, 1, way).GetFileName(),
              L".._a_b-_ ~_\x80 123KM 456M Уш  4 31.5 12.25 2026-03-05 14.07.09.xml");
}

TEST(EkasuiIncident, LatitudeAndLongitudeAreDegrees)
{
    const VEkasuiIncident incident = MakeIncident(MakeData(), {0.5, -1.0, 0, 1, 1});
    // 0.5 rad and -1 rad are compared with their degree values; HasPosition is true with the
    // fourth and fifth fields at 1.
    EXPECT_DOUBLE_EQ(incident.GetLatitude(), 0.5 * 180 / 3.141592653589793);
    EXPECT_DOUBLE_EQ(incident.GetLongitude(), -180 / 3.141592653589793);
    EXPECT_TRUE(incident.HasPosition());
}

}  // namespace ekasuiincident_test
