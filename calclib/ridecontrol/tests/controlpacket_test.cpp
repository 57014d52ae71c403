// Reading control packets of the registration system into a ride
// description: the XML fields, the JSON members, the form check and the
// decision, with every log record the reading leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/ridecontrol/controlpacket.h"
#include "calclib/ridecontrol/testing/controlpackets.h"

namespace controlpacket_test {

using testing_support::CompleteXmlStart;
using testing_support::JsonPacket;
using testing_support::JsonRouteSection;
using testing_support::MakeJsonPacket;
using testing_support::MakeXmlPacket;
using testing_support::With;
using testing_support::Without;

// Tests for reading registration control packets, in XML or JSON, into a VControlPacket and its
// ride description. Each test builds packet text with the testing_support helpers, or builds a
// VDataTree by hand, and passes it through ParseControlPacket or ReadControlTree. It then checks
// the decision, the command, the identifiers, the ride's route and settings, and the exact log
// records. The last tests check two things: the caller's VMvConfig is left unchanged, and
// SettingsForPreparedRide takes the start settings from the ride and everything else from the
// program. kCurrent is the current instruction passed to every parse; its text is the instruction
// logged for JSON Instr "5", where the packet's instruction stays unset.
const std::wstring kCurrent = L"ЦП-617";

// Parses with kCurrent as the current instruction; with no config given, it uses a
// default-constructed VMvConfig.
VControlPacket Parse(const std::wstring& text, const VMvConfig& config = VMvConfig())
{
    return ParseControlPacket(text, config, kCurrent);
}

// Linear scan of the log for a record whose level and text both match exactly; used where other
// records may come before or after.
bool HasLine(const VControlPacket& p, int level, const std::wstring& text)
{
    for (const auto& line : p.log)
        if (line.level == level && line.text == text)
            return true;
    return false;
}

// Ignores the level. compare(0, n, head) takes at most the line's own length, so a line shorter
// than head never matches. An empty head matches every line.
bool HasLineStarting(const VControlPacket& p, const std::wstring& head)
{
    for (const auto& line : p.log)
        if (line.text.compare(0, head.size(), head) == 0)
            return true;
    return false;
}

// Renders each record as "level text" on its own line, so a failed expectation prints the whole
// log.
std::wstring Dump(const VControlPacket& p)
{
    std::wstring out;
    for (const auto& line : p.log)
        out += std::to_wstring(line.level) + L" " + line.text + L"\n";
    return out;
}

// Kilometres are compared exactly; metres are compared as floats within a few ULPs, because they
// are stored as float.
void ExpectCoord(const VWayCoord& c, int km, float m)
{
    EXPECT_EQ(c.km, km);
    EXPECT_FLOAT_EQ(c.m, m);
}

// ---------------------------------------------------------------------------
// XML

TEST(XmlControlPacket, CompleteStartAsElementsOrAttributes)
{
    // The same packet is parsed twice, first with its fields as child elements and then as
    // attributes. Both forms must give identical results and an identical log.
    for (const bool attributes : {false, true}) {
        SCOPED_TRACE(attributes);
        const VControlPacket p = Parse(MakeXmlPacket(CompleteXmlStart(), attributes));
        EXPECT_EQ(p.decision, VControlDecision::kStart) << Dump(p);
        EXPECT_TRUE(p.complete);
        EXPECT_EQ(p.command, 1);
        EXPECT_EQ(p.databaseId, L"base-2");
        EXPECT_EQ(p.rideId.guid, L"guid-1");
        EXPECT_EQ(p.rideId.fragment, L"frag-1");
        // The host identifier is not in the packet; the reader fills it from GetAdapterHostId.
        EXPECT_EQ(p.rideId.hostId, GetAdapterHostId());
        EXPECT_EQ(p.instruction, std::optional<std::wstring>(L"ЦП-617"));
        EXPECT_EQ(p.passport, std::optional<std::wstring>(L"кривые ЕКАСУИ"));

        // A start always carries a ride, so it is dereferenced without a check.
        const VMvRideDescr& ride = *p.ride;
        EXPECT_EQ(ride.formText, L"xml");
        EXPECT_EQ(ride.dataSource, kDataSourceNetwork);
        EXPECT_EQ(ride.typeOfTrail, 1);
        EXPECT_EQ(ride.kmDirection, 1);
        EXPECT_EQ(ride.chief, L"Иванов");
        EXPECT_EQ(ride.dfxFileName, L"/dfx/ride.dfx");
        ExpectCoord(ride.startPoint, 120, 300);
        // ASSERT leaves the whole test function, not just this iteration, so the route is never
        // indexed when it is empty.
        ASSERT_EQ(ride.route.size(), 1u);
        const VRouteItem& s = ride.route[0];
        EXPECT_EQ(s.dirWay->dirCode, L"12001");
        EXPECT_EQ(s.dirWay->wayCode, L"1");
        EXPECT_EQ(s.dirWay->range.recSize, 20);
        ExpectCoord(s.dirWay->range.begin, 120, 300);
        // The range begins and ends at the start point, 120 km 300 m. With increasing kilometres
        // the section's end point is one km on, at 121 km 300 m.
        ExpectCoord(s.dirWay->range.end, 120, 300);
        ExpectCoord(s.startPoint->coord, 120, 300);
        ExpectCoord(s.endPoint->coord, 121, 300);
        EXPECT_EQ(s.startPoint->kind, 7);
        EXPECT_EQ(s.host.guid, L"guid-1");
        EXPECT_EQ(s.host.fragment, L"frag-1");

        // startType "1": the start from the button with the kilometre post,
        // confirmed; no coordinate from the sensor.
        const VMvConfig& c = ride.config;
        EXPECT_TRUE(c.StartFromButton.value);
        EXPECT_TRUE(c.StartKMS.value);
        EXPECT_TRUE(c.ConfirmCoord.value);
        EXPECT_FALSE(c.SensorCoord.value);
        EXPECT_FALSE(c.ExtraChrouteKeepGoing.value);
        EXPECT_FALSE(c.StartStation.value || c.StartSwitch.value || c.StartPicket.value || c.StartBridge.value);

        // The whole log is compared, so any extra, missing or reordered record fails. Metres are
        // logged with two decimals (300 gives "300.00"), and "/dfx/ride.dfx" is logged as a folder
        // line and a file line.
        const std::vector<VControlLogLine> expected = {
            {4, L"Направление 12001"},
            {4, L"Путь 1"},
            {4, L"Точка старта, км: 120"},
            {4, L"Точка старта, м: 300.00"},
            {4, L"Подтверждение точки старта: да"},
            {4, L"Приращение координаты: на нарастание"},
            {4, L"Инструкция: ЦП-617"},
            {4, L"Нулевая линия: кривые ЕКАСУИ"},
            {4, L"Тип проезда: Контрольный"},
            {4, L"Управление проездом: старт"},
            {4, L"ID базы: base-2"},
            {4, L"ID сеанса: guid-1"},
            {4, L"ID фрагмента: frag-1"},
            {4, L"Начальник смены: Иванов"},
            {4, L"Папка DFX: /dfx"},
            {4, L"Файл DFX: ride.dfx"},
        };
        EXPECT_EQ(p.log, expected) << Dump(p);
    }
}

TEST(XmlControlPacket, StartPointAndDirection)
{
    // Without metres: 0 m and still complete.
    VControlPacket p = Parse(MakeXmlPacket(Without(CompleteXmlStart(), L"startCOORD_M")));
    EXPECT_EQ(p.decision, VControlDecision::kStart);
    ExpectCoord(p.ride->startPoint, 120, 0);
    EXPECT_FALSE(HasLineStarting(p, L"Точка старта, м"));

    // Decreasing kilometres: the end point one km back, the range on the start.
    p = Parse(MakeXmlPacket(With(CompleteXmlStart(), L"kmChange", L"0")));
    EXPECT_EQ(p.ride->kmDirection, -1);
    const VRouteItem& s = p.ride->route[0];
    ExpectCoord(s.startPoint->coord, 120, 300);
    ExpectCoord(s.endPoint->coord, 119, 300);
    ExpectCoord(s.dirWay->range.begin, 120, 300);
    ExpectCoord(s.dirWay->range.end, 120, 300);
    EXPECT_TRUE(HasLine(p, 4, L"Приращение координаты: на убывание"));

    // startType other than "1": the coordinate from the sensor.
    p = Parse(MakeXmlPacket(With(CompleteXmlStart(), L"startType", L"true")));
    EXPECT_FALSE(p.ride->config.StartFromButton.value);
    EXPECT_FALSE(p.ride->config.StartKMS.value);
    EXPECT_TRUE(p.ride->config.SensorCoord.value);
    EXPECT_TRUE(HasLine(p, 4, L"Подтверждение точки старта: нет"));
}

// Numbers in the XML fields read as their leading integer. Leading blanks are skipped and one sign
// is taken. Digits are read up to the first non-digit, for example "12abc" gives 12. No digits
// gives 0, and a value outside int gives 0 rather than being clamped, for example "2147483648"
// gives 0.
TEST(XmlControlPacket, NumbersReadAsTheirLeadingInteger)
{
    struct Case {
        const wchar_t* text;
        int value;
    };
    const Case cases[] = {{L" 129", 129}, {L"07", 7},      {L"9", 9},   {L"12abc", 12}, {L"abc", 0},
                          {L"-3", -3},    {L"+5", 5},      {L"", 0},    {L"-", 0},      {L"99999999999", 0},
                          {L"\t-0", 0},   {L"2147483648", 0}, {L"2147483647", 2147483647}, {L"-2147483648", -2147483647 - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // The same text goes into both km and metres, so the int path and the float path are
        // checked against one value.
        const VControlPacket p = Parse(MakeXmlPacket(With(With(CompleteXmlStart(), L"startCOORD_KM", c.text),
                                                          L"startCOORD_M", c.text)));
        EXPECT_EQ(p.ride->startPoint.km, c.value);
        EXPECT_FLOAT_EQ(p.ride->startPoint.m, static_cast<float>(c.value));
    }
    // Metres go through the same integer reading, so "300.9" is truncated to 300, not rounded.
    EXPECT_FLOAT_EQ(Parse(MakeXmlPacket(With(CompleteXmlStart(), L"startCOORD_M", L"300.9"))).ride->startPoint.m, 300);
    // The end point one km on never leaves the integer's range.
    EXPECT_EQ(Parse(MakeXmlPacket(With(CompleteXmlStart(), L"startCOORD_KM", L"2147483647")))
                  .ride->route[0].endPoint->coord.km,
              2147483647);
    // Going one km back from INT_MIN also stays at the limit instead of wrapping.
    EXPECT_EQ(Parse(MakeXmlPacket(With(With(CompleteXmlStart(), L"startCOORD_KM", L"-2147483648"), L"kmChange", L"0")))
                  .ride->route[0].endPoint->coord.km,
              -2147483647 - 1);
}

// Maps coded XML values to the logged text and the stored value. Unknown and missing Zero_line
// values fall back to the same record as "7". A missing rideType writes no record at all.
TEST(XmlControlPacket, ChoiceTables)
{
    struct Case {
        const wchar_t* field;
        const wchar_t* value;  // nullptr: the field left out
        const wchar_t* line;   // expected record; nullptr: none starting with the field's prefix
    };
    const Case cases[] = {
        {L"Inst_num", L"1", L"Инструкция: ЦДИ-436/р"},
        {L"Inst_num", L"0", L"Инструкция: ЦП-515"},
        {L"Inst_num", L"2", L"Инструкция: ЦП-617"},
        {L"Inst_num", L"3", L"Инструкция: ЦДИ-436/р"},
        {L"Zero_line", L"0", L"Нулевая линия: кривые ДИ"},
        {L"Zero_line", L"1", L"Нулевая линия: кривые ЕКАСУИ"},
        {L"Zero_line", L"2", L"Нулевая линия: кривые ЗАЛВИР"},
        {L"Zero_line", L"3", L"Нулевая линия: автоматический выбор"},
        {L"Zero_line", L"7", L"Нулевая линия: факт"},
        {L"Zero_line", L"4", L"Нулевая линия: факт"},
        {L"Zero_line", L"-1", L"Нулевая линия: факт"},
        {L"Zero_line", nullptr, L"Нулевая линия: факт"},
        {L"rideType", L"0", L"Тип проезда: Рабочий"},
        {L"rideType", L"3", L"Тип проезда: Дополнительный"},
        {L"rideType", L"4", L"Тип проезда: Отладочный"},
        {L"rideType", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // With replaces or adds a field in the complete start; Without removes it. Every case
        // stays a complete start, so only the chosen line varies.
        const auto fields = c.value ? With(CompleteXmlStart(), c.field, c.value) : Without(CompleteXmlStart(), c.field);
        const VControlPacket p = Parse(MakeXmlPacket(fields));
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.field) + L"=" + (c.value ? c.value : L"(none)")));
        EXPECT_EQ(p.decision, VControlDecision::kStart) << Dump(p);
        // The only case with no expected line is the missing rideType, which must leave no record
        // of the ride type.
        if (c.line) {
            EXPECT_TRUE(HasLine(p, 4, c.line)) << Dump(p);
        } else {
            EXPECT_FALSE(HasLineStarting(p, L"Тип проезда")) << Dump(p);
        }
    }
    // The values behind the lines.
    EXPECT_EQ(Parse(MakeXmlPacket(With(CompleteXmlStart(), L"Inst_num", L"0"))).instruction, L"ЦП-515");
    EXPECT_EQ(Parse(MakeXmlPacket(With(CompleteXmlStart(), L"Zero_line", L"7"))).passport, L"факт");
    EXPECT_EQ(Parse(MakeXmlPacket(With(CompleteXmlStart(), L"rideType", L"3"))).ride->typeOfTrail, 3);
    EXPECT_EQ(Parse(MakeXmlPacket(With(CompleteXmlStart(), L"rideType", L"4"))).ride->typeOfTrail, 4);
    // Even with no record written, a missing rideType stores typeOfTrail 4, the same value as
    // rideType "4".
    EXPECT_EQ(Parse(MakeXmlPacket(Without(CompleteXmlStart(), L"rideType"))).ride->typeOfTrail, 4);
}

TEST(XmlControlPacket, MissingFields)
{
    // Every mandatory field gets its own error, even when an earlier one is
    // missing too; the optional ones change nothing.
    const wchar_t* const mandatory[] = {L"direction", L"putNumber", L"startCOORD_KM", L"startType", L"kmChange",
                                        L"Inst_num",  L"RegStart",  L"seansID",       L"seansFragID"};
    // All nine mandatory fields are removed at once. The reader must report each one instead of
    // stopping at the first.
    auto fields = CompleteXmlStart();
    for (const wchar_t* name : mandatory)
        fields = Without(fields, name);
    VControlPacket p = Parse(MakeXmlPacket(fields));
    EXPECT_EQ(p.decision, VControlDecision::kIncomplete);
    for (const wchar_t* name : mandatory)
        EXPECT_TRUE(HasLine(p, 1, std::wstring(L"В управляющем файле XML не найдено поле: registrationStart/") + name))
            << testing::PrintToString(std::wstring(name));
    // The summary refusal is always the last record, after every per-field error.
    EXPECT_EQ(p.log.back(), (VControlLogLine{1, L"Недостаточно данных для старта поездки"}));
    // An incomplete packet stores no instruction, even though the Inst_num field itself is missing
    // here.
    EXPECT_FALSE(p.instruction);

    // One at a time: refused.
    for (const wchar_t* name : mandatory) {
        // The absence of any single mandatory field is enough to refuse the packet.
        p = Parse(MakeXmlPacket(Without(CompleteXmlStart(), name)));
        EXPECT_EQ(p.decision, VControlDecision::kIncomplete) << testing::PrintToString(std::wstring(name));
    }

    // A stop without direction is refused too: nothing is stopped.
    p = Parse(MakeXmlPacket(Without(With(CompleteXmlStart(), L"RegStart", L"0"), L"direction")));
    EXPECT_EQ(p.decision, VControlDecision::kIncomplete);
    EXPECT_EQ(p.command, 0);
    EXPECT_TRUE(HasLine(p, 1, L"В управляющем файле XML не найдено поле: registrationStart/direction"));
    EXPECT_TRUE(HasLine(p, 1, L"Недостаточно данных для старта поездки"));

    // No database identifier: a warning, still complete.
    p = Parse(MakeXmlPacket(Without(CompleteXmlStart(), L"roadBaseID")));
    EXPECT_EQ(p.decision, VControlDecision::kStart);
    EXPECT_TRUE(p.databaseId.empty());
    EXPECT_TRUE(HasLine(p, 2, L"В управляющем файле XML не найдено поле: registrationStart/roadBaseID"));

    // Without chief and DFX file nothing is said and nothing set.
    p = Parse(MakeXmlPacket(Without(Without(Without(CompleteXmlStart(), L"chief"), L"dfxPath"), L"dfxFilename")));
    EXPECT_EQ(p.decision, VControlDecision::kStart);
    EXPECT_TRUE(p.ride->dfxFileName.empty());
    EXPECT_TRUE(p.ride->chief.empty());
}

// Unlike the leading-integer fields, RegStart must be a whole integer after trimming blanks. "0"
// and "-0" stop; any other integer, including -1, starts. Trailing text, decimals, a lone sign or
// an int overflow are refused with command -1. The decision, not the command, separates a real -1
// from a refusal.
TEST(XmlControlPacket, CommandMustBeAWholeNumber)
{
    struct Case {
        const wchar_t* text;
        VControlDecision decision;
        int command;
    };
    const Case cases[] = {
        {L"0", VControlDecision::kStop, 0},       {L" 0 ", VControlDecision::kStop, 0},
        {L"-0", VControlDecision::kStop, 0},      {L"1", VControlDecision::kStart, 1},
        {L" 7\t", VControlDecision::kStart, 7},   {L"-1", VControlDecision::kStart, -1},
        {L"abc", VControlDecision::kIncomplete, -1}, {L"0abc", VControlDecision::kIncomplete, -1},
        {L"1.0", VControlDecision::kIncomplete, -1}, {L"-", VControlDecision::kIncomplete, -1},
        {L"99999999999", VControlDecision::kIncomplete, -1},
        {L"2147483647", VControlDecision::kStart, 2147483647},
        {L"9", VControlDecision::kStart, 9},      {L"19", VControlDecision::kStart, 19},
        {L"00000000001", VControlDecision::kStart, 1},
        {L"2147483648", VControlDecision::kIncomplete, -1},
    };
    for (const Case& c : cases) {
        // Compare with the leading-integer case table: "12abc" reads as 12 there, while "0abc" is
        // refused here.
        const VControlPacket p = Parse(MakeXmlPacket(With(CompleteXmlStart(), L"RegStart", c.text)));
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(p.decision, c.decision) << Dump(p);
        EXPECT_EQ(p.command, c.command);
        if (c.decision == VControlDecision::kIncomplete) {
            // The error quotes the field's path and its untrimmed text inside square brackets.
            EXPECT_TRUE(HasLine(p, 1, L"Команда старт/стоп не является целым числом [registrationStart/RegStart=" +
                                          std::wstring(c.text) + L"]"))
                << Dump(p);
        }
    }
}

TEST(ControlPacket, CommandInATreeMayHaveBlanksAround)
{
    // The import trims values; a tree made otherwise still reads a command
    // with blanks around it, and nothing else.
    struct Case {
        const wchar_t* text;
        std::optional<int> command;
    };
    const Case cases[] = {{L" 0 ", 0}, {L"0 ", 0}, {L"\t7\n", 7}, {L"- 1", std::nullopt}, {L"0 x", std::nullopt},
                          {L"  ", std::nullopt}, {L"", std::nullopt}, {L" -12 ", -12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        VDataTree tree;
        // A minimal tree is built directly, with only a guid and a command, so ImportJson's own
        // trimming is bypassed.
        tree.SetString(L"<formatImported>", L"json");
        tree.SetString(L"common/guid", L"g");
        tree.SetString(L"common/regStatus", c.text);
        const VControlPacket p = ReadControlTree(tree, VMvConfig(), kCurrent);
        // An accepted value leaves no command record at all. Blanks inside the number ("- 1", "0
        // x"), blanks alone and an empty text are refused.
        if (c.command) {
            EXPECT_EQ(p.command, *c.command);
            EXPECT_FALSE(HasLineStarting(p, L"Команда старт/стоп")) << Dump(p);
        } else {
            EXPECT_EQ(p.decision, VControlDecision::kIncomplete);
            EXPECT_TRUE(HasLineStarting(p, L"Команда старт/стоп не является целым числом")) << Dump(p);
        }
    }
}

// Leading spaces, CR, LF and tab are skipped, and the next character picks the form: '<' for XML,
// '{' for JSON.
TEST(ControlPacketForm, FirstCharacterDecides)
{
    const std::wstring xml = MakeXmlPacket(CompleteXmlStart());
    EXPECT_EQ(Parse(L" \r\n\t" + xml).decision, VControlDecision::kStart);
    EXPECT_EQ(Parse(L"\n  " + MakeJsonPacket(JsonPacket())).decision, VControlDecision::kStart);
    // Empty text, blanks only, any other first character, a JSON array, or a byte-order mark
    // before '{' give kUnknownForm. The log then holds a single record, and the packet is not
    // accepted.
    for (const std::wstring text : {L"", L"   \n\t ", L"x<registrationStart/>", L"[{}]", L"\uFEFF{}"}) {
        const VControlPacket p = Parse(text);
        EXPECT_EQ(p.decision, VControlDecision::kUnknownForm) << testing::PrintToString(text);
        EXPECT_EQ(p.log, (std::vector<VControlLogLine>{{1, L"Не опознанный формат посылки"}}));
        EXPECT_FALSE(p.IsAccepted());
    }
    // A document that cannot be read is dropped with its reason.
    for (const std::wstring text : {L"<registrationStart><a>", L"{\"common\": ", L"<<<", L"{]"}) {
        const VControlPacket p = Parse(text);
        EXPECT_EQ(p.decision, VControlDecision::kIncomplete) << testing::PrintToString(text);
        ASSERT_EQ(p.log.size(), 1u);
        EXPECT_EQ(p.log[0].level, 1);
        EXPECT_TRUE(HasLineStarting(p, L"Не удалось прочитать управляющую посылку: "));
    }
}

// ---------------------------------------------------------------------------
// JSON

TEST(JsonControlPacket, StopNeedsGuidAndStatusOnly)
{
    // A JSON stop needs only the guid and regStatus "0". The route and the livetra block are
    // dropped entirely.
    JsonPacket stop;
    stop.regStatus = L"0";
    stop.route.clear();
    stop.withLivetra = false;
    VControlPacket p = Parse(MakeJsonPacket(stop));
    EXPECT_EQ(p.decision, VControlDecision::kStop) << Dump(p);
    EXPECT_EQ(p.databaseId, L"default");
    EXPECT_EQ(p.ride->formText, L"json");
    // Exactly two records: the guid and the stop. A stop reads no instruction or zero line.
    EXPECT_EQ(p.log, (std::vector<VControlLogLine>{{4, L"GUID: guid-1"}, {4, L"Управление проездом: остановка"}}));
    EXPECT_TRUE(p.ride->route.empty());
    EXPECT_FALSE(p.instruction);
    EXPECT_FALSE(p.passport);

    // No guid: refused, even as a stop.
    stop.guid.reset();
    p = Parse(MakeJsonPacket(stop));
    EXPECT_EQ(p.decision, VControlDecision::kIncomplete);
    EXPECT_TRUE(HasLine(p, 1, L"В управляющей посылке не указан GUID"));
    EXPECT_TRUE(HasLine(p, 1, L"Недостаточно данных для старта поездки"));

    // No command: nothing more is read.
    JsonPacket noCommand;
    // A missing command stops the reading at that point. The route is never read, and the log
    // holds exactly three records.
    noCommand.regStatus.reset();
    p = Parse(MakeJsonPacket(noCommand));
    EXPECT_EQ(p.decision, VControlDecision::kIncomplete);
    EXPECT_EQ(p.log, (std::vector<VControlLogLine>{{4, L"GUID: guid-1"},
                                                   {1, L"В управляющей посылке не найдена команда старт/стоп"},
                                                   {1, L"Недостаточно данных для старта поездки"}}));
    EXPECT_TRUE(p.ride->route.empty());

    // A command that is not a number is no stop.
    JsonPacket malformed;
    // A non-integer command is refused in the same way as in XML, quoting the JSON path
    // common/regStatus.
    malformed.regStatus = L"abc";
    p = Parse(MakeJsonPacket(malformed));
    EXPECT_EQ(p.decision, VControlDecision::kIncomplete);
    EXPECT_TRUE(HasLine(p, 1, L"Команда старт/стоп не является целым числом [common/regStatus=abc]"));
    EXPECT_TRUE(p.ride->route.empty());

    // Only XML has attributes: a JSON member named with a dot is no field.
    p = Parse(L"{\"common\": {\"guid\": \"g\"}, \"common.regStatus\": \"0\"}");
    EXPECT_EQ(p.decision, VControlDecision::kIncomplete);

    // A number in the document (not a string) reads the same.
    p = Parse(L"{\"common\": {\"guid\": \"g\", \"regStatus\": 0}}");
    EXPECT_EQ(p.decision, VControlDecision::kStop);
}

TEST(JsonControlPacket, CompleteStartWithThreeSections)
{
    JsonPacket start;
    // The first section runs from 125 km 500 m down to 120 km 0 m; the next two run upwards.
    start.route = {JsonRouteSection(125, 500, 120, 0, L"12001", L"1"), JsonRouteSection(10, 0, 12, 0, L"13002", L"2"),
                   JsonRouteSection(30, 0, 31, 0, L"14003", L"3")};
    const VControlPacket p = Parse(MakeJsonPacket(start));
    EXPECT_EQ(p.decision, VControlDecision::kStart) << Dump(p);
    EXPECT_EQ(p.instruction, L"ЦП-617");
    EXPECT_EQ(p.passport, L"кривые ЕКАСУИ");
    const VMvRideDescr& ride = *p.ride;
    EXPECT_EQ(ride.typeOfTrail, 1);
    ASSERT_EQ(ride.route.size(), 3u);
    // The first section sets the ride's start and its decreasing kilometres.
    ExpectCoord(ride.startPoint, 125, 500);
    EXPECT_EQ(ride.kmDirection, -1);
    const wchar_t* const codes[] = {L"12001", L"13002", L"14003"};
    for (size_t i = 0; i < 3; ++i) {
        const VRouteItem& s = ride.route[i];
        EXPECT_EQ(s.dirWay->dirCode, codes[i]);
        EXPECT_EQ(s.dirWay->wayCode, std::to_wstring(i + 1));
        EXPECT_EQ(s.dirWay->siteCode, L"17");
        EXPECT_EQ(s.dirWay->range.recSize, 20);
        EXPECT_EQ(s.startPoint->kind, 4);
        EXPECT_EQ(s.endPoint->kind, 6);
        EXPECT_EQ(s.host.guid, L"guid-1");
    }
    // Each section's range and points are its bounds as given, even for the decreasing first
    // section.
    ExpectCoord(ride.route[1].dirWay->range.begin, 10, 0);
    ExpectCoord(ride.route[1].dirWay->range.end, 12, 0);
    ExpectCoord(ride.route[0].startPoint->coord, 125, 500);
    ExpectCoord(ride.route[0].endPoint->coord, 120, 0);
    ExpectCoord(ride.route[2].startPoint->coord, 30, 0);
    ExpectCoord(ride.route[2].endPoint->coord, 31, 0);

    // JSON logs in a different order from XML, starting with the guid and the command.
    const std::vector<VControlLogLine> expected = {
        {4, L"GUID: guid-1"},
        {4, L"Управление проездом: старт"},
        {4, L"Тип проезда: Контрольный"},
        {4, L"Старт от кнопки: да"},
        {4, L"Кнопка точки съезда: 2"},
        {4, L"Инструкция: ЦП-617"},
        {4, L"Нулевая линия: кривые ЕКАСУИ"},
    };
    EXPECT_EQ(p.log, expected) << Dump(p);

    // The first section's direction: km first, then metres.
    struct Bounds {
        int startKm, startM, endKm, endM, direction;
    };
    const Bounds bounds[] = {{10, 0, 10, 1, 1},    {10, 5, 10, 5, 1},  {10, 500, 10, 100, -1},
                             {10, 100, 11, 50, 1}, {11, 50, 10, 100, -1}};
    for (const Bounds& b : bounds) {
        JsonPacket one;
        one.route = {JsonRouteSection(b.startKm, b.startM, b.endKm, b.endM)};
        EXPECT_EQ(Parse(MakeJsonPacket(one)).ride->kmDirection, b.direction)
            << b.startKm << " " << b.startM << " " << b.endKm << " " << b.endM;
    }

    // The point kinds: a switch for "1", else an arbitrary point.
    JsonPacket kinds;
    // start_type "0" gives kind 6 and end_type "1" gives kind 4, matching the default helper
    // section's kinds 4 and 6.
    kinds.route = {With(With(JsonRouteSection(1, 0, 2, 0), L"start_type", L"0"), L"end_type", L"1")};
    const VControlPacket k = Parse(MakeJsonPacket(kinds));
    EXPECT_EQ(k.ride->route[0].startPoint->kind, 6);
    EXPECT_EQ(k.ride->route[0].endPoint->kind, 4);
}

TEST(JsonControlPacket, RouteFormsAndMissingMembers)
{
    // One section as an object.
    JsonPacket object;
    // A route given as a single object, not an array, reads as one section, with no level-2
    // warning anywhere in the log.
    object.routeAsObject = true;
    VControlPacket p = Parse(MakeJsonPacket(object));
    EXPECT_EQ(p.decision, VControlDecision::kStart) << Dump(p);
    ASSERT_EQ(p.ride->route.size(), 1u);
    EXPECT_EQ(p.ride->route[0].dirWay->dirCode, L"12001");
    for (const auto& line : p.log)
        EXPECT_NE(line.level, 2) << WStringToUtf8(line.text);

    // No route at all: one section with every member missing.
    JsonPacket none;
    // Without a route, one section is still made with every member missing. That yields the member
    // errors and kIncomplete.
    none.route.clear();
    p = Parse(MakeJsonPacket(none));
    EXPECT_EQ(p.decision, VControlDecision::kIncomplete);
    EXPECT_EQ(p.ride->route.size(), 1u);

    struct Case {
        const wchar_t* member;
        const wchar_t* error;
    };
    const Case cases[] = {
        {L"start_km", L"В управляющей посылке не указаны границы участка (start_km, start_m, end_km, end_m)"},
        {L"end_m", L"В управляющей посылке не указаны границы участка (start_km, start_m, end_km, end_m)"},
        {L"siteid", L"В управляющей посылке не указан номер дороги (siteid)"},
        {L"upnom", L"В управляющей посылке не указан код направления (upnom)"},
        {L"putnom", L"В управляющей посылке не указан номер пути (putnom)"},
        {L"start_type", L"В управляющей посылке не указан тип точки начала участка (start_type)"},
        {L"end_type", L"В управляющей посылке не указан тип точки конца участка (end_type)"},
    };
    for (const Case& c : cases) {
        JsonPacket packet;
        // The first section is complete; the second lacks one member. start_km and end_m share the
        // same bounds error.
        packet.route = {JsonRouteSection(1, 0, 2, 0), Without(JsonRouteSection(2, 0, 3, 0, L"13002"), c.member)};
        p = Parse(MakeJsonPacket(packet));
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.member)));
        EXPECT_EQ(p.decision, VControlDecision::kIncomplete);
        EXPECT_TRUE(HasLine(p, 1, c.error)) << Dump(p);
        // The section stays in the route.
        ASSERT_EQ(p.ride->route.size(), 2u);
        // The faulty section is kept. Its direction code is empty only when upnom itself was
        // removed.
        EXPECT_EQ(p.ride->route[1].dirWay->dirCode, std::wstring(c.member) == L"upnom" ? L"" : L"13002");
    }

    // No start description.
    JsonPacket noStart;
    // Removing livetra/start is its own level-1 error.
    noStart.livetra = Without(noStart.livetra, L"start");
    p = Parse(MakeJsonPacket(noStart));
    EXPECT_EQ(p.decision, VControlDecision::kIncomplete);
    EXPECT_TRUE(HasLine(p, 1, L"В управляющей посылке не найдено описание точки старта"));
}

TEST(JsonControlPacket, LivetraChoices)
{
    struct Case {
        const wchar_t* member;
        const wchar_t* value;  // nullptr: left out
        int level;
        const wchar_t* line;
    };
    // All livetra values are optional, so every case stays kStart. repway 0 to 4 names a button.
    // Values outside that range, or a missing repway, log a leave without a button. "abc" reads as
    // 0 and names button 0.
    const Case cases[] = {
        {L"repway", L"4", 4, L"Кнопка точки съезда: 4"},
        {L"repway", L"0", 4, L"Кнопка точки съезда: 0"},
        {L"repway", L"5", 4, L"Съезд без кнопки [livetra/repway=5]"},
        {L"repway", L"-1", 4, L"Съезд без кнопки [livetra/repway=-1]"},
        {L"repway", L"abc", 4, L"Кнопка точки съезда: 0"},
        {L"repway", nullptr, 4, L"Съезд без кнопки [отсутствует параметр livetra/repway]"},
        {L"Instr", L"0", 4, L"Инструкция: ЦП-515"},
        {L"Instr", L"1", 4, L"Инструкция: ЦДИ-436/р"},
        {L"Instr", L"5", 4, L"Инструкция: ЦП-617"},
        {L"Instr", nullptr, 2, L"В управляющей посылке не указана инструкция (по умолчанию 436)"},
        {L"zeroLiner", L"0", 4, L"Нулевая линия: кривые ДИ"},
        {L"zeroLiner", L"7", 4, L"Нулевая линия: факт"},
        {L"zeroLiner", L"4", 4, L"Нулевая линия: факт"},
        {L"zeroLiner", nullptr, 4, L"Нулевая линия: факт"},
        {L"ride", L"0", 4, L"Тип проезда: Рабочий"},
        {L"ride", L"x", 4, L"Тип проезда: Отладочный"},
        {L"ride", nullptr, 4, L"Тип проезда: Отладочный"},
        {L"start", L"0", 4, L"Старт от кнопки: нет"},
    };
    for (const Case& c : cases) {
        JsonPacket packet;
        packet.livetra = c.value ? With(packet.livetra, c.member, c.value) : Without(packet.livetra, c.member);
        const VControlPacket p = Parse(MakeJsonPacket(packet));
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.member) + L"=" + (c.value ? c.value : L"(none)")));
        EXPECT_EQ(p.decision, VControlDecision::kStart) << Dump(p);
        EXPECT_TRUE(HasLine(p, c.level, c.line)) << Dump(p);
    }

    // Builds the default JSON start with one livetra member set or removed, for the value checks
    // below.
    auto parseWith = [](const wchar_t* member, const wchar_t* value) {
        JsonPacket packet;
        packet.livetra = value ? With(packet.livetra, member, value) : Without(packet.livetra, member);
        return Parse(MakeJsonPacket(packet));
    };
    VControlPacket p = parseWith(L"repway", L"4");
    EXPECT_EQ(p.ride->config.ChrouteButton.value, 4);
    EXPECT_FALSE(p.ride->config.ImmediateChroute.value);
    p = parseWith(L"repway", L"abc");
    EXPECT_EQ(p.ride->config.ChrouteButton.value, 0);
    EXPECT_FALSE(p.ride->config.ImmediateChroute.value);
    // Without a valid button, ImmediateChroute is set, and ChrouteButton keeps the configured
    // value, which is 1 in a default VMvConfig.
    for (const wchar_t* value : {L"5", L"-1", static_cast<const wchar_t*>(nullptr)}) {
        p = parseWith(L"repway", value);
        EXPECT_TRUE(p.ride->config.ImmediateChroute.value);
        EXPECT_EQ(p.ride->config.ChrouteButton.value, 1);  // as configured
    }
    // Instr "5" leaves the instruction; without Instr it is 436.
    EXPECT_FALSE(parseWith(L"Instr", L"5").instruction);
    EXPECT_FALSE(HasLineStarting(parseWith(L"Instr", nullptr), L"Инструкция"));
    EXPECT_EQ(parseWith(L"Instr", nullptr).instruction, L"ЦДИ-436/р");
    EXPECT_EQ(parseWith(L"zeroLiner", L"7").passport, L"факт");
    EXPECT_EQ(parseWith(L"ride", nullptr).ride->typeOfTrail, 4);
    // start "0": the coordinate from the sensor.
    p = parseWith(L"start", L"0");
    EXPECT_FALSE(p.ride->config.StartFromButton.value);
    EXPECT_TRUE(p.ride->config.SensorCoord.value);
    EXPECT_TRUE(p.ride->config.ExtraChrouteKeepGoing.value);
    p = parseWith(L"start", L"1");
    EXPECT_TRUE(p.ride->config.StartFromButton.value);
    EXPECT_FALSE(p.ride->config.SensorCoord.value);
}

TEST(JsonControlPacket, BindingButtons)
{
    // The configured baseline has the kilometre-post and bridge buttons set. The lambda captures
    // config by reference, so the later changes apply to later calls.
    VMvConfig config;
    config.StartKMS = true;
    config.StartBridge = true;
    auto buttons = [&config](const std::wstring& bindpk) {
        JsonPacket packet;
        packet.bindpk = bindpk;
        const VControlPacket p = Parse(MakeJsonPacket(packet), config);
        const VMvConfig& c = p.ride->config;
        // Flags are taken in the order of button indices 0 to 4: KMS, Station, Switch, Picket,
        // Bridge.
        return std::make_pair(std::vector<bool>{c.StartKMS, c.StartStation, c.StartSwitch, c.StartPicket, c.StartBridge},
                              p);
    };
    // A list sets what it names and leaves the rest as configured.
    auto [list, p] = buttons(L"[{\"button\": \"1\"}, {\"button\": \"3\"}]");
    EXPECT_EQ(list, (std::vector<bool>{true, true, false, true, true}));
    EXPECT_TRUE(HasLine(p, 4, L"buttonCount 2"));
    EXPECT_TRUE(HasLine(p, 4, L"Кнопка привязки координат [1/2]: 1"));
    EXPECT_TRUE(HasLine(p, 4, L"Кнопка привязки координат [2/2]: 3"));
    // One element, a list of one, or a plain value: exactly that button.
    for (const std::wstring one : {L"{\"button\": \"2\"}", L"[{\"button\": \"2\"}]", L"\"2\""}) {
        auto [set, q] = buttons(one);
        EXPECT_EQ(set, (std::vector<bool>{false, false, true, false, false})) << testing::PrintToString(one);
        EXPECT_TRUE(HasLine(q, 4, L"Кнопка привязки координат: 2"));
    }
    // None: as configured.
    EXPECT_EQ(buttons(L"").first, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(buttons(L"\"9\"").first, (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(buttons(L"\"5\"").first, (std::vector<bool>{false, false, false, false, false}));
    // From nothing set, a list names the first and the last button; a button
    // beyond them names none; one line per element.
    config.StartKMS = false;
    config.StartBridge = false;
    // Starting from no flags, list [0, 4] sets exactly KMS and Bridge, and each element gets one
    // indexed record.
    auto [ends, q] = buttons(L"[{\"button\": \"0\"}, {\"button\": \"4\"}]");
    EXPECT_EQ(ends, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(std::count_if(q.log.begin(), q.log.end(),
                            [](const VControlLogLine& l) { return l.text.starts_with(L"Кнопка привязки координат ["); }),
              2);
    // A list of values outside 0 to 4 sets nothing, and with no flags configured all five stay
    // false.
    EXPECT_EQ(buttons(L"[{\"button\": \"5\"}, {\"button\": \"-1\"}]").first,
              (std::vector<bool>{false, false, false, false, false}));
}

TEST(JsonControlPacket, CountsAreBoundedByTheElementsHeld)
{
    // The same tree an import of twelve sections gives, with a count of a
    // million, and a name whose digits stand where an index would.
    VDataTree tree;
    ASSERT_TRUE(tree.ImportJson(MakeJsonPacket([] {
        JsonPacket p;
        p.route.clear();
        for (int i = 0; i < 12; ++i)
            p.route.push_back(JsonRouteSection(i, 0, i + 1, 0, std::to_wstring(100 + i)));
        p.bindpk = L"[{\"button\": \"1\"}, {\"button\": \"3\"}]";
        return p;
    }())));
    // A count of a million is written into both arrays, far above the 12 sections and 2 buttons
    // actually held. Neither the stray member nor "route#300x", whose index is not all digits,
    // adds an element.
    tree.SetInt64(L"common/route/<recCount>", 1000000);
    tree.SetInt64(L"livetra/bindpk/<recCount>", 1000000);
    tree.SetString(L"common/zzzzzz99", L"x");
    tree.SetString(L"common/route#300x/upnom", L"x");
    VControlPacket p = ReadControlTree(tree, VMvConfig(), kCurrent);
    EXPECT_EQ(p.decision, VControlDecision::kStart) << Dump(p);
    ASSERT_EQ(p.ride->route.size(), 12u);
    EXPECT_EQ(p.ride->route[11].dirWay->dirCode, L"111");
    EXPECT_TRUE(HasLine(p, 4, L"buttonCount 2"));
    // The reader stops at the elements present and warns with both numbers; the last section is
    // 100 + 11 = 111.
    EXPECT_TRUE(HasLine(p, 2, L"Число элементов common/route (1000000) больше переданных, прочитано 12"));

    // The highest index held bounds the count, whatever its digits.
    VDataTree more = tree;
    // A held element #109 raises the bound to 110. Indices 12 to 108 have no data, but they are
    // still read as sections.
    more.SetString(L"common/route#109/upnom", L"x");
    EXPECT_EQ(ReadControlTree(more, VMvConfig(), kCurrent).ride->route.size(), 110u);

    // A count of one reads the first element by its index.
    tree.SetInt64(L"common/route/<recCount>", 1);
    p = ReadControlTree(tree, VMvConfig(), kCurrent);
    ASSERT_EQ(p.ride->route.size(), 1u);
    EXPECT_EQ(p.ride->route[0].dirWay->dirCode, L"100");

    // A count over a route given as one object: that object.
    VDataTree object;
    ASSERT_TRUE(object.ImportJson(MakeJsonPacket([] {
        JsonPacket p;
        p.routeAsObject = true;
        return p;
    }())));
    // On a route held as one object, a count above one still yields just that object.
    object.SetInt64(L"common/route/<recCount>", 5);
    p = ReadControlTree(object, VMvConfig(), kCurrent);
    EXPECT_EQ(p.decision, VControlDecision::kStart) << Dump(p);
    ASSERT_EQ(p.ride->route.size(), 1u);
    EXPECT_EQ(p.ride->route[0].dirWay->dirCode, L"12001");

    // Below zero reads as zero: the route as one object.
    tree.SetInt64(L"common/route/<recCount>", -5);
    p = ReadControlTree(tree, VMvConfig(), kCurrent);
    EXPECT_EQ(p.ride->route.size(), 1u);
    EXPECT_EQ(p.decision, VControlDecision::kIncomplete);
}

TEST(ControlPacket, ProgramSettingsUntouched)
{
    VMvConfig config;
    const VMvConfig before = config;
    JsonPacket packet;
    packet.livetra = With(packet.livetra, L"repway", L"4");
    packet.bindpk = L"\"2\"";
    // Both packets would change settings in the ride: JSON through repway and bindpk, XML through
    // startType. The ride must get its own copy of the settings.
    for (const std::wstring& text : {MakeJsonPacket(packet), MakeXmlPacket(CompleteXmlStart())}) {
        const VControlPacket p = ParseControlPacket(text, config, kCurrent);
        EXPECT_EQ(p.decision, VControlDecision::kStart);
        EXPECT_NE(&p.ride->config, &config);
// MV_CONFIG_ITEMS expands the given macro once per setting, passing name, type, default and a key
// flag. Only the name is used here, to compare the caller's config with the snapshot taken before
// parsing.
#define MV_CHECK_SAME(NAME, TYPE, DEFAULT, KEYED) EXPECT_EQ(config.NAME.value, before.NAME.value) << #NAME;
        MV_CONFIG_ITEMS(MV_CHECK_SAME)
#undef MV_CHECK_SAME
    }
}

// Every setting other than the one given: the program's settings as the
// operator changed them after the packet came.
bool Changed(bool v) { return !v; }
// Each overload returns a value that differs from its input: bool flips, int adds one, text
// appends "x". Every setting then shows which config it came from.
int32_t Changed(int32_t v) { return v + 1; }
std::wstring Changed(const std::wstring& v) { return v + L"x"; }

// Copies the config, then overwrites every MV_CONFIG_ITEMS setting with its changed value.
VMvConfig ChangedFrom(const VMvConfig& config)
{
    VMvConfig changed = config;
#define MV_CHANGE(NAME, TYPE, DEFAULT, KEYED) changed.NAME = Changed(config.NAME.value);
    MV_CONFIG_ITEMS(MV_CHANGE)
#undef MV_CHANGE
    return changed;
}

// A ride a packet started keeps, when it is prepared, what the packet set
// for its start and the automatic-start flag; everything else, and all of a
// ride from the dialog, is as the program's settings are by then.
TEST(ControlPacket, PreparedRideKeepsThePacketsStartSettings)
{
    // The twelve settings a packet-started ride keeps from its own copy. Every other setting must
    // come from the program's settings.
    const std::set<std::string> packetOwn = {"StartFromButton", "StartKMS",        "StartStation",
                                             "StartSwitch",     "StartPicket",     "StartBridge",
                                             "ConfirmCoord",    "SensorCoord",     "ExtraChrouteKeepGoing",
                                             "ImmediateChroute", "ChrouteButton",  "AutoStart"};
    JsonPacket json;
    json.livetra = With(With(json.livetra, L"start", L"0"), L"repway", L"3");
    json.bindpk = L"\"2\"";
    // Three packets: an XML button start, an XML sensor start, and a JSON sensor start with repway
    // 3 and binding button 2.
    for (const std::wstring& text :
         {MakeXmlPacket(CompleteXmlStart()), MakeXmlPacket(With(CompleteXmlStart(), L"startType", L"0")),
          MakeJsonPacket(json)}) {
        VControlPacket p = Parse(text);
        ASSERT_EQ(p.decision, VControlDecision::kStart) << Dump(p);
        // As the automatic start marks the ride's copy.
        p.ride->config.AutoStart = true;
        const VMvConfig own = p.ride->config;
        VMvConfig program = ChangedFrom(own);
        // currentDatabaseText is changed separately and checked after the loop. It must come from
        // the program.
        program.currentDatabaseText = own.currentDatabaseText.value + L"x";
        const VMvConfig packetRide = SettingsForPreparedRide(program, *p.ride);
        // Clearing formText makes the same ride count as one from the dialog, which takes every
        // setting from the program.
        p.ride->formText.clear();
        const VMvConfig dialogRide = SettingsForPreparedRide(program, *p.ride);
// For each setting, the packet ride must match its own copy when the name is in packetOwn and the
// program otherwise; the dialog ride must always match the program.
#define MV_CHECK_TAKEN(NAME, TYPE, DEFAULT, KEYED)                                                             \
    EXPECT_EQ(packetRide.NAME.value, (packetOwn.count(#NAME) ? own : program).NAME.value) << #NAME << " of " \
                                                                                          << WStringToUtf8(text); \
    EXPECT_EQ(dialogRide.NAME.value, program.NAME.value) << #NAME;
        MV_CONFIG_ITEMS(MV_CHECK_TAKEN)
#undef MV_CHECK_TAKEN
        EXPECT_EQ(packetRide.currentDatabaseText.value, program.currentDatabaseText.value);
    }
}

}  // namespace controlpacket_test
