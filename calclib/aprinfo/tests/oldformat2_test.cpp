// Version 2 of the older binary a-priori form: sub-block framing, the list
// reader, the headers and the finishing steps, from payloads of the test
// writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/oldformat.h"
#include "calclib/aprinfo/testing/oldformatwriter.h"
#include "vztlib/datablock.h"

namespace oldformat2_test {

using testing_support::FillOldFormatBlock;
using testing_support::LogCapture;
using testing_support::VOldAprinfoWriter;
namespace v2 = old_aprinfo::v2;

namespace {

// A kilometre of length 1000 from base. startM sets the offset that the pickets of that kilometre
// start from.
VAprinfoKmRecord Km(int32_t number, double base, float startM = 0.0f)
{
    VAprinfoKmRecord km;
    km.base = base;
    km.end = base + 1000;
    km.km = number;
    km.len = 1000;
    km.start_m = startM;
    return km;
}

VAprinfoBasicRecord Route(double base, double end)
{
    VAprinfoBasicRecord r;
    r.base = base;
    r.end = end;
    return r;
}

// Same bundle as in the version-1 tests. Position 12 is where the payload begins in the writer
// output, which has 12 leading bytes.
struct Loaded {
    VAprinfo aprinfo{1};
    bool result = false;
    uint64_t position = 12;
};

// Takes a Loaded by reference, so a test can preset the data set (a list, absCoordEnd) before
// loading. debugLines is passed on to LoadOldFormatV2.
void LoadInto(Loaded& out, const std::string& payload, bool debugLines = false)
{
    VDataBlock block;
    FillOldFormatBlock(block, payload);
    out.result = out.aprinfo.LoadOldFormatV2(block, out.position, debugLines);
}

Loaded LoadV2(const std::string& payload, bool debugLines = false)
{
    Loaded out;
    LoadInto(out, payload, debugLines);
    return out;
}

// True only when some captured text at exactly that level equals text in full.
bool Has(const LogCapture& log, int level, const std::wstring& text)
{
    for (const auto& t : log.TextsAtLevel(level))
        if (t == text)
            return true;
    return false;
}

}  // namespace

TEST(OldFormatV2, TypeWithoutReaderIsSkippedBySize)
{
    LogCapture log;
    VOldAprinfoWriter w(2);
    // Type 0x0AC7FF0D has no reader, so its 60 bytes are jumped by the head's size. An error names
    // the code in lowercase hex with 3 records and 60 bytes, and the route sub-block after it
    // still loads.
    w.V2Head(0x0AC7FF0D, 3, 60).Raw(std::string(60, '\x5A'));
    w.V2List(v2::Route, std::vector<VAprinfoBasicRecord>{Route(1, 2)}).V2End();
    const Loaded l = LoadV2(w.Bytes());
    ASSERT_TRUE(l.result);
    EXPECT_EQ(l.position, w.Size());
    EXPECT_TRUE(Has(log, VLOG_ERROR, L"Пропущен параметр с кодом ac7ff0d: 3 записей, 60 байт."));
    ASSERT_EQ(l.aprinfo.routeList.Size(), 1u);
    EXPECT_EQ(l.aprinfo.routeList.At(0).end, 2);
    EXPECT_FALSE(l.aprinfo.isLoaded);  // left to the caller
    // The message stays at its value for a fresh VAprinfo(1).
    EXPECT_EQ(l.aprinfo.message, VAprinfo(1).message);
}

TEST(OldFormatV2, CountOrSizeBeyondThePayloadStops)
{
    struct Case {
        const char* name;
        bool count;  // else the size
        uint32_t extra;
    };
    // Both a value just over the limit (total + 1) and very large values are tried, once for the
    // record count and once for the block size.
    for (const Case& c : {Case{"count", true, 1}, Case{"count", true, 0x7FFFFFFF}, Case{"size", false, 1},
                          Case{"size", false, 0xFFFFFF00u}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        VOldAprinfoWriter w(2);
        w.V2List(v2::Km, std::vector<VAprinfoKmRecord>{Km(1, 0)});
        // The limit is the size of the whole writer output: what is there now, plus this 12-byte
        // head and the 4-byte end marker.
        const size_t total = w.Size() + 12 + 4;  // this head and the end marker
        const uint32_t big = static_cast<uint32_t>(total) + c.extra;
        // Each case oversizes only one of count and size and writes 0 for the other.
        w.V2Head(v2::Route, c.count ? big : 0, c.count ? 0 : big).V2End();
        ASSERT_EQ(w.Size(), total);
        const Loaded l = LoadV2(w.Bytes());
        // Reading stops with false, yet the kilometre read before stays.
        EXPECT_FALSE(l.result);
        EXPECT_EQ(l.aprinfo.kmList.Size(), 1u);
        // The error names the field that was too big and gives it and the total in hex.
        const std::wstring field = c.count ? L": число записей (" : L": длина блока (";
        EXPECT_TRUE(Has(log, VLOG_ERROR,
                        L"Тип данных ac7ff13" + field + old_aprinfo::Hex(big) + L") превышает размер всех данных (" +
                            old_aprinfo::Hex(total) + L"). Чтение остановлено. "));
    }
    // Exactly the payload size is not beyond it: the list reader finds the end.
    VOldAprinfoWriter w(2);
    w.V2Head(v2::Route, 1, 0);
    // This count equals the writer's size plus this 12-byte head, with no end marker written,
    // which is exactly the payload size.
    w.V2Head(v2::Route, static_cast<uint32_t>(w.Size() + 12), 0);
    EXPECT_FALSE(LoadV2(w.Bytes()).result);
}

TEST(OldFormatV2, SizeThatDiffersFromTheRecordsRead)
{
    LogCapture log;
    VOldAprinfoWriter w(2);
    // The head claims 70 bytes for two records that take 64: the writer's size after them, minus
    // its 12 leading bytes and the 12-byte head.
    w.V2Head(v2::Km, 2, 70).V2Record(Km(1, 0)).V2Record(Km(2, 1000));
    const size_t after = w.Size();
    w.V2List(v2::Route, std::vector<VAprinfoBasicRecord>{Route(0, 2000)}).V2End();
    const Loaded l = LoadV2(w.Bytes());
    // The mismatch is logged together with the kilometre failure message, yet the load returns
    // true and keeps both records.
    ASSERT_TRUE(l.result);
    EXPECT_EQ(l.aprinfo.kmList.Size(), 2u);
    EXPECT_EQ(l.aprinfo.routeList.Size(), 1u);  // read from right after the two records
    EXPECT_EQ(after - 12 - 12, 64u);
    const auto errors = log.TextsAtLevel(VLOG_ERROR);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], L"Сбой при чтении параметра с кодом ac7ff01: размер данных 64 против ожидаемых 70");
    EXPECT_EQ(errors[1], L"Чтение списка километров не удалось.");
}

TEST(OldFormatV2, ForeignSignatureStopsTheList)
{
    LogCapture log;
    VAprinfoIndexRecord foreign;
    VOldAprinfoWriter w(2);
    // Three records are announced, but the second carries an index-record signature. The list
    // stops after the first, so the third kilometre is never read.
    w.V2Head(v2::Km, 3, 3 * 32).V2Record(Km(1, 0));
    const size_t second = w.Size();
    w.V2Record(foreign).V2Record(Km(3, 2000)).V2End();
    const Loaded l = LoadV2(w.Bytes());
    ASSERT_EQ(l.aprinfo.kmList.Size(), 1u);
    EXPECT_EQ(l.aprinfo.kmList.At(0).km, 1);
    EXPECT_TRUE(Has(log, VLOG_ERROR,
                    L"Не удалось чтение записи номер 1 блока данных типа ac7ff01 на позиции " + std::to_wstring(second)));
    EXPECT_TRUE(Has(log, VLOG_ERROR, L"Чтение списка километров не удалось."));
}

TEST(OldFormatV2, OlderKmAndSwitchRecords)
{
    VOldAprinfoWriter w(2);
    w.V2Head(v2::Km, 2, 56);
    // Each old-form kilometre record is a signature, two f64 bounds, an i32 number and an f32
    // length, 28 bytes in all, so two make the 56 in the head. With no start offset, start_m loads
    // as 0.
    for (int32_t k : {4, 5})
        w.U32(VAprinfoSignature::KmRecordOld).F64(1000.0 * k).F64(1000.0 * k + 900).I32(k).F32(900.0f);
    // A switch without its uid.
    VAprinfoSwitchRecord sw(1, -1, 4500, L"7", L"1/9", 12);
    VOldAprinfoWriter one(2);
    one.V2Record(sw);
    // The switch is written in the current form, then its 12 leading writer bytes are cut, its
    // signature is swapped for the old one, and its last 4 bytes are dropped.
    std::string bytes = one.Bytes().substr(12);
    const uint32_t old = VAprinfoSignature::SwitchRecordOld;
    bytes.replace(0, 4, reinterpret_cast<const char*>(&old), 4);
    bytes.resize(bytes.size() - 4);
    w.V2Head(v2::Switch, 1, static_cast<uint32_t>(bytes.size())).Raw(bytes).V2End();
    const Loaded l = LoadV2(w.Bytes());
    ASSERT_TRUE(l.result);
    ASSERT_EQ(l.aprinfo.kmList.Size(), 2u);
    EXPECT_EQ(l.aprinfo.kmList.At(1).km, 5);
    EXPECT_EQ(l.aprinfo.kmList.At(1).len, 900.0f);
    EXPECT_EQ(l.aprinfo.kmList.At(1).start_m, 0.0f);
    ASSERT_EQ(l.aprinfo.switchList.Size(), 1u);
    // The old form loads with uid 0xFFFFFFFF instead of the written 12.
    EXPECT_EQ(l.aprinfo.switchList.At(0).uid, 0xFFFFFFFFu);
    EXPECT_EQ(l.aprinfo.switchList.At(0).cross_mark, L"1/9");
}

TEST(OldFormatV2, EmptySubBlockEmptiesTheList)
{
    Loaded l;
    l.aprinfo.routeList.Add(Route(0, 1));
    l.aprinfo.routeList.isDefault = true;
    VOldAprinfoWriter w(2);
    // A head with count 0 and size 0 empties the preset route list.
    w.V2Head(v2::Route, 0, 0).V2End();
    LoadInto(l, w.Bytes());
    ASSERT_TRUE(l.result);
    EXPECT_EQ(l.aprinfo.routeList.Size(), 0u);
    EXPECT_TRUE(l.aprinfo.routeList.isDefault);  // left as it was: nothing appended

    // A later sub-block of a type replaces what an earlier one read.
    VOldAprinfoWriter twice(2);
    // Unlike version 1, a second sub-block of a type does not add to the first: only Route(5, 6)
    // remains.
    twice.V2List(v2::Route, std::vector<VAprinfoBasicRecord>{Route(0, 1), Route(1, 2)});
    twice.V2List(v2::Route, std::vector<VAprinfoBasicRecord>{Route(5, 6)}).V2End();
    const Loaded t = LoadV2(twice.Bytes());
    ASSERT_EQ(t.aprinfo.routeList.Size(), 1u);
    EXPECT_EQ(t.aprinfo.routeList.At(0).base, 5);
    EXPECT_FALSE(t.aprinfo.routeList.isDefault);
}

TEST(OldFormatV2, HeadersAndTheirTaggedFields)
{
    VTime date = VTime::Zero();
    date.year = 2016;
    date.month = 2;
    date.day = 29;
    const VWayRange section{20, VWayCoord(3, 100), VWayCoord(9, 50)};
    VOldAprinfoWriter good(2);
    // Each header carries coordinates, the section, the date and a run of tagged texts. The
    // expected way name and mode are those of the later station header.
    good.V2Header(v2::DirectionHeader, 3000, 9000, section, date, {L"11", L"Москва - Тверь", L"2", L"Контрольный"});
    good.V2Header(v2::StationHeader, 3500, 8000, section, date, {L"22", L"Лесная", L"Парк Б", L"5", L"Рабочий"});
    // A third direction header follows: its coordinates 1 and 2 replace 3000 and 9000. The tag
    // 0x12345678 in place of a time and the four tags without texts leave the date and the texts
    // from the earlier headers.
    good.U32(v2::DirectionHeader).F64(1).F64(2).Section(section).U32(0x12345678);  // not a time
    for (uint32_t tag : {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u})  // no texts
        good.U32(tag);
    good.V2End();
    const Loaded l = LoadV2(good.Bytes());
    ASSERT_TRUE(l.result);
    const VAprinfo& a = l.aprinfo;
    EXPECT_EQ(a.absCoordBase, 1);
    EXPECT_EQ(a.absCoordEnd, 2);
    EXPECT_EQ(a.section.begin, VWayCoord(3, 100));
    EXPECT_EQ(a.section.end, VWayCoord(9, 50));
    EXPECT_EQ(a.dateComp, date);
    EXPECT_EQ(a.dirCode, L"11");
    EXPECT_EQ(a.dirName, L"Москва - Тверь");
    EXPECT_EQ(a.stCode, L"22");
    EXPECT_EQ(a.stName, L"Лесная");
    EXPECT_EQ(a.parkName, L"Парк Б");
    EXPECT_EQ(a.wayName, L"5");
    EXPECT_EQ(a.mode, L"Рабочий");
}

TEST(OldFormatV2, PicketsGoToTheirKilometres)
{
    {
        // With no pickets sub-block, a warning is logged and the kilometres get no pickets.
        LogCapture log;
        VOldAprinfoWriter w(2);
        w.V2List(v2::Km, std::vector<VAprinfoKmRecord>{Km(5, 0)}).V2End();
        const Loaded l = LoadV2(w.Bytes());
        ASSERT_TRUE(l.result);
        EXPECT_TRUE(Has(log, VLOG_WARN, L"Таблицы пикетов на километрах заполнены значениями по умолчанию"));
        EXPECT_TRUE(l.aprinfo.kmList.At(0).pk.empty());
    }
    std::vector<VAprinfoPkRecord> pickets;
    // Pickets as (km, number, length): (5, 1, 100), (6, 2, 70), (5, 3, 250), (5, 4, 30.5).
    for (auto [km, len] : {std::pair{5, 100.0f}, std::pair{6, 70.0f}, std::pair{5, 250.0f}, std::pair{5, 30.5f}}) {
        VAprinfoPkRecord p;
        p.km = km;
        p.pk = static_cast<int32_t>(pickets.size()) + 1;
        p.len = len;
        pickets.push_back(p);
    }
    LogCapture log;
    VOldAprinfoWriter w(2);
    // This first pickets sub-block is replaced by the later one, so its picket is not added twice
    // to km 6.
    w.V2List(v2::Pickets, std::vector<VAprinfoPkRecord>{pickets[1]});  // replaced by the later sub-block
    w.V2List(v2::Km, std::vector<VAprinfoKmRecord>{Km(5, 0, 40.0f), Km(6, 1000), Km(5, 2000), Km(7, 3000)});
    w.V2List(v2::Pickets, pickets).V2End();
    const Loaded l = LoadV2(w.Bytes());
    ASSERT_TRUE(l.result);
    EXPECT_FALSE(log.Contains(L"Таблицы пикетов"));
    const auto& kms = l.aprinfo.kmList.records;
    // Both kilometres numbered 5 receive pickets 1, 3 and 4, and each picket starts where the one
    // before ends.
    for (size_t i : {size_t{0}, size_t{2}}) {
        ASSERT_EQ(kms[i].pk.size(), 3u) << i;
        EXPECT_EQ(kms[i].pk[0].pk, 1);
        EXPECT_EQ(kms[i].pk[1].pk, 3);
        EXPECT_EQ(kms[i].pk[2].pk, 4);
        EXPECT_EQ(kms[i].pk[0].start_m, kms[i].start_m);
        EXPECT_EQ(kms[i].pk[1].start_m, kms[i].start_m + 100.0f);
        EXPECT_EQ(kms[i].pk[2].start_m, kms[i].start_m + 100.0f + 250.0f);
    }
    // For the first km 5: 40, then 40 + 100 = 140, then 140 + 250 = 390.
    EXPECT_EQ(kms[0].pk[2].start_m, 390.0f);
    ASSERT_EQ(kms[1].pk.size(), 1u);
    EXPECT_EQ(kms[1].pk[0].len, 70.0f);
    // No picket names km 7, so its list stays empty without any warning.
    EXPECT_TRUE(kms[3].pk.empty());
}

TEST(OldFormatV2, PassportLevelCurvesLoseTheirEndValues)
{
    auto level = [](double base, std::vector<float> values, bool isThere) {
        VAprinfoLevelCurve c;
        c.base = base;
        c.end = base + 10.0 * (values.size() - 1);
        c.isThere = isThere;
        for (size_t i = 0; i < values.size(); ++i) {
            VAprinfoCrvLabel l;
            l.coord = base + 10.0 * i;
            l.value = values[i];
            c.labels.push_back(l);
        }
        return c;
    };
    // One curve with three labels and one with four, each with distinct end values.
    const std::vector<VAprinfoLevelCurve> curves = {level(100, {5, 60, 7}, true), level(200, {5, 60, 60, 7}, true)};
    VOldAprinfoWriter w(2);
    w.V2List(v2::PassportLevel, curves).V2List(v2::FactLevel, curves).V2End();
    Loaded l;
    l.aprinfo.absCoordEnd = 1000;
    LoadInto(l, w.Bytes());
    ASSERT_TRUE(l.result);
    // In both the passport and the fact set, the three-label curve keeps all its values, and the
    // four-label one has its first and last values set to 0.
    for (const VAprinfoCurveSet* set : {&l.aprinfo.crvPassport, &l.aprinfo.crvFact}) {
        std::vector<std::vector<float>> values;
        for (const auto& c : set->curveLevelList.records)
            if (c.isThere) {
                values.emplace_back();
                for (const auto& label : c.labels)
                    values.back().push_back(label.value);
            }
        EXPECT_EQ(values, (std::vector<std::vector<float>>{{5, 60, 7}, {0, 60, 60, 0}}));
        EXPECT_GT(set->zlLevelList.Size(), 0u);  // the level line is rebuilt
    }
}

TEST(OldFormatV2, CheckSectionsSplitAndReplaced)
{
    VAprinfoCheckSectionRecord check;
    check.base = 10;
    check.end = 20;
    check.isThere = true;
    check.mo_width = 1.5f;
    check.sko_width = 0.7f;
    check.mo_level = 2.0f;
    check.sko_level = 1.0f;
    VAprinfoControlAreaRecord area;
    area.base = 30;
    area.end = 40;
    area.mo = 9.0f;
    {
        VOldAprinfoWriter w(2);
        // One check-section record is split in two. mo_width and sko_width go to section 1, and
        // mo_level and sko_level go to section 0, both with the record's bounds and isThere.
        w.V2List(v2::CheckSections, std::vector<VAprinfoCheckSectionRecord>{check}).V2End();
        const Loaded l = LoadV2(w.Bytes());
        ASSERT_TRUE(l.result);
        const auto& sections = l.aprinfo.checkSections;
        ASSERT_EQ(sections.at(1).Size(), 1u);
        ASSERT_EQ(sections.at(0).Size(), 1u);
        EXPECT_EQ(sections.at(1).At(0).mo, 1.5f);
        EXPECT_EQ(sections.at(1).At(0).sko, 0.7f);
        EXPECT_EQ(sections.at(0).At(0).mo, 2.0f);
        EXPECT_EQ(sections.at(0).At(0).sko, 1.0f);
        EXPECT_EQ(sections.at(0).At(0).base, 10);
        EXPECT_EQ(sections.at(0).At(0).end, 20);
        EXPECT_TRUE(sections.at(0).At(0).isThere);
    }
    {
        VOldAprinfoWriter w(2);
        w.V2List(v2::CheckSections, std::vector<VAprinfoCheckSectionRecord>{check, check});
        w.V2List(0x0AC7FF36, std::vector<VAprinfoControlAreaRecord>{area});
        // Type 0x0AC7FF40 fills section 10 with its two areas.
        w.V2List(0x0AC7FF40, std::vector<VAprinfoControlAreaRecord>{area, area}).V2End();
        const Loaded l = LoadV2(w.Bytes());
        ASSERT_TRUE(l.result);
        const auto& sections = l.aprinfo.checkSections;
        ASSERT_EQ(sections.at(1).Size(), 1u);  // emptied by 0x0AC7FF36 first
        EXPECT_EQ(sections.at(1).At(0).mo, 9.0f);
        EXPECT_EQ(sections.at(0).Size(), 2u);  // the level records stay
        EXPECT_EQ(sections.at(10).Size(), 2u);
    }
}

TEST(OldFormatV2, FailureMessagesOfTheTypes)
{
    struct Case {
        uint32_t type;
        const wchar_t* message;
    };
    const Case cases[] = {
        {v2::Km, L"Чтение списка километров не удалось."},
        {v2::Route, L"Чтение участков маршрутов не удалось"},
        {v2::CheckSections, L"Чтение списка контрольных участков не удалось."},
        {v2::Pickets, L"Чтение пикетов не удалось."},
        {0x0AC7FF36, L"Чтение списка контрольных участков по ШК не удалось."},
        {0x0AC7FF37, L"Чтение списка контрольных участков по возвышению не удалось."},
        {0x0AC7FF40, L"Чтение списка контрольных участков по заполнению шпальных ящиков не удалось."},
        {v2::FactWidth, L"Чтение норм ШК и возвышения с учетом фактических кривых не удалось"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LogCapture log;
        VOldAprinfoWriter w(2);
        // A record with a signature no class accepts, then the next sub-block.
        w.V2Head(c.type, 1, 4).U32(0xDEADBEEF);
        w.V2List(v2::Bridge, std::vector<VAprinfoIndexRecord>{VAprinfoIndexRecord()}).V2End();
        const Loaded l = LoadV2(w.Bytes());
        // Each such failure is only logged: the load still returns true.
        EXPECT_TRUE(l.result);
        EXPECT_TRUE(Has(log, VLOG_ERROR, c.message));
        EXPECT_EQ(l.aprinfo.bridgeList.Size(), 1u);  // the reading went on
    }
}

TEST(OldFormatV2, DebugLines)
{
    VOldAprinfoWriter w(2);
    w.V2List(v2::Route, std::vector<VAprinfoBasicRecord>{Route(0, 1), Route(1, 2)}).V2End();
    for (bool on : {true, false}) {
        LogCapture log;
        ASSERT_TRUE(LoadV2(w.Bytes(), on).result);
        const auto debug = log.TextsAtLevel(VLOG_DEBUG);
        if (on) {
            // With debugLines on, the type, record count and byte size of each head are logged,
            // then the type of the end marker. The 28 is the size of the two route records.
            EXPECT_EQ(debug, (std::vector<std::wstring>{L"Тип данных: ac7ff13", L"Количество записей: 2",
                                                        L"Размер блока: 28", L"Тип данных: ab04cefa"}));
        } else {
            // With debugLines off, no debug text appears.
            EXPECT_TRUE(debug.empty());
        }
    }
}

TEST(OldFormatV2, TheFullPayloadReads)
{
    LogCapture log;
    const VOldAprinfoWriter w = testing_support::MakeFullOldV2();
    Loaded l;
    LoadInto(l, w.Bytes());
    ASSERT_TRUE(l.result);
    // The position reaching the writer's size shows the whole payload was read.
    EXPECT_EQ(l.position, w.Size());
    const VAprinfo& a = l.aprinfo;
    EXPECT_EQ(a.stName, L"Лесная");
    EXPECT_EQ(a.dirName, L"Ведущая - Конечная");
    EXPECT_EQ(a.kmList.Size(), 2u);
    // The pickets of the full payload all went to the first kilometre's table.
    EXPECT_EQ(a.kmList.At(0).pk.size(), 10u);
    EXPECT_EQ(a.switchList.At(0).uid, 77u);
    EXPECT_EQ(a.speedTmpList.Size(), 1u);
    EXPECT_EQ(a.spalaList.At(0).value_original, 2);
    EXPECT_EQ(a.gnssList.Size(), 1u);
    EXPECT_EQ(a.lineClassList.At(0).descr_line_class, L"2 класс");
    EXPECT_EQ(a.checkSections.at(10).Size(), 1u);
    EXPECT_EQ(a.railsType.At(0).descr, L"Р65");
    // Only the skipped type leaves an error.
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR), (std::vector<std::wstring>{L"Пропущен параметр с кодом ac7ff0d: 1 записей, 8 байт."}));
}

}  // namespace oldformat2_test
