// The HTML report of the a-priori data: what the car believes about the way
// before a ride's results are trusted. Texts are written as stored; numbers
// in the stream's general format unless a column says otherwise, and a
// column that sets its own precision puts the stream back afterwards, so no
// table inherits another's format.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <string>
#include <vector>

#include "baselib/html.h"
#include "baselib/speeds.h"
#include "baselib/strlib.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfo.h"

namespace {

// Used both as the page title given to WriteHtmlHeader and as the report's top heading.
constexpr const wchar_t* kTitle = L"Информация об априорных данных";

// Texts of one section: anchor is the link target shared by the contents list and the section
// heading, contents the link text.
struct SectionInfo {
    const wchar_t* anchor;
    const wchar_t* contents;
    const wchar_t* heading;  // nullptr: the contents text
};

// The sections in the order of the contents and of the report.
enum Section {
    // kCtrlLast = kCtrlFirst + 10 spans eleven control-area sections, one per entry of
    // kControlAreaTypes. kSections and the presence flags are indexed by these values, so their
    // rows must follow this order exactly.
    kNstKm, kNormW, kNormL, kStations, kPch, kDivision, kSpdPrk, kSpdTmp, kWayCat, kWayClass, kLineClass,
    kBridges, kTonnels, kProfMarks, kCrossings, kSwitches, kRich, kWobL, kWobR, kHoles, kSpala,
    kCrvPlan, kCrvLevel, kCrvNorm, kRepair,
    kCtrlFirst, kCtrlLast = kCtrlFirst + 10,
    kTestrun, kChamJ, kInsJoint, kChroute, kTraffic, kRfid, kSubgrade, kGnss, kSectionCount
};

// One row per enum value; the report writes the contents and the sections by looping over indexes
// 0 to kSectionCount - 1.
const SectionInfo kSections[kSectionCount] = {
    {L"nstkm", L"Нестандартные километры", nullptr},
    {L"normaw", L"Нормы ШК в прямых", nullptr},
    {L"normal", L"Нормы возвышения в прямых", nullptr},
    {L"stations", L"Станции", nullptr},
    {L"pch", L"Административное деление", nullptr},
    {L"division", L"Подразделения", nullptr},
    {L"spdprk", L"Скорости по приказу", nullptr},
    {L"spdtmp", L"Временные ограничения скорости", nullptr},
    {L"waycat", L"Категории пути", nullptr},
    {L"wayclass", L"Классы пути", nullptr},
    {L"lineclass", L"Классы линии", nullptr},
    {L"bridges", L"Мосты", nullptr},
    {L"tonnels", L"Тоннели", nullptr},
    {L"profmarks", L"Опорные отметки профиля", nullptr},
    {L"crossings", L"Переезды", nullptr},
    {L"switches", L"Стрелки", nullptr},
    {L"rich", L"Рихтовочная нить в прямых", nullptr},
    {L"wobl", L"Плети на левой нити", nullptr},
    {L"wobr", L"Плети на правой нити", nullptr},
    {L"holes", L"Диаметр отверстий в рельсах", nullptr},
    {L"spala", L"Тип шпал", nullptr},
    {L"crvpplan", L"Априорные кривые - паспорт", nullptr},
    {L"crvplevel", L"Возвышения - паспорт", nullptr},
    {L"crvpnorm", L"Нормы ШК и износа с учетом паспортных кривых", nullptr},
    {L"repair", L"Ремонты", nullptr},
    {L"ctrlareaswidth", L"Контрольные участки по ШК", nullptr},
    {L"ctrlareaslevel", L"Контрольные участки по возвышению", nullptr},
    {L"ctrlareascl", L"Контрольные участки по левому наклону головки рельса",
     L"Контрольные участки по наклону левого рельса"},
    {L"ctrlareascr", L"Контрольные участки по правому наклону головки рельса",
     L"Контрольные участки по наклону правого рельса"},
    {L"ctrlareasrwl", L"Контрольные участки по ширине головки левого рельса", nullptr},
    {L"ctrlareasrwr", L"Контрольные участки по ширине головки правого рельса", nullptr},
    {L"ctrlareaswxl", L"Контрольные участки по наружнему износу левого рельса", nullptr},
    {L"ctrlareaswxr", L"Контрольные участки по наружнему износу правого рельса", nullptr},
    {L"ctrlareasbal", L"Контрольные участки по плечу балластной призмы, левому",
     L"Контрольные участки по плечу балластной призмы, левой"},
    {L"ctrlareasbar", L"Контрольные участки по плечу балластной призмы, правому",
     L"Контрольные участки по плечу балластной призмы, правой"},
    {L"ctrlareasbd", L"Контрольные участки по заполнению балластных ящиков", nullptr},
    {L"testrun", L"Участки обкатки", nullptr},
    {L"chamj", L"Уравнительные приборы", nullptr},
    {L"insjoint", L"Изолирующие стыки", nullptr},
    {L"chroute", L"Точки съезда", nullptr},
    {L"traffic", L"Грузонапряженность", nullptr},
    {L"rfid", L"Метки RFID", nullptr},
    {L"subgrade", L"Деформация земляного полотна", nullptr},
    {L"gnss", L"Метки ГНСС", nullptr},
};

// The control-area type of each control-area section, in section order.
const int kControlAreaTypes[] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Falls back to the contents text when a row gives no separate heading, as most rows do.
std::wstring Heading(const SectionInfo& info) { return info.heading ? info.heading : info.contents; }

// A value truncated toward zero; a value beyond any integer (damaged data)
// is written whole rather than converted.
std::wstring Truncated(double value)
{
    // Example: 1234.9 gives 1234 and -0.7 gives 0. The limit 9.0e18 stays under the largest
    // int64_t, about 9.22e18, so the cast in this branch is defined; larger or non-finite values
    // go through swprintf with no decimals.
    const double t = std::trunc(value);
    if (std::isfinite(t) && std::fabs(t) < 9.0e18)
        return std::to_wstring(static_cast<int64_t>(t));
    wchar_t text[64];
    std::swprintf(text, 64, L"%.0f", t);
    return text;
}

template <class List>
bool ListRule(const List& list, bool showDefaults)
{
    // A list is shown only when it has records, and a list flagged isDefault, such as the width
    // and thread lists BuildPlanLine flags when no curve is in range, only when showDefaults is
    // set.
    return list.Size() > 0 && (showDefaults || !list.isDefault);
}

// Writes the report's tables into a buffer it does not own; both references must outlive the
// writer. Its helpers fix the row shape: range rows open with two left-aligned coordinate cells.
class ReportWriter {
public:
    ReportWriter(const VAprinfo& aprinfo, VUtf8TextBuffer& out) : a_(aprinfo), out_(out) {}

    // Absolute coordinates go through the aprinfo's GetRealCoord before formatting, so every
    // coordinate cell shows railway form.
    std::wstring Coord(double x) const { return FormatWayCoord(a_.GetRealCoord(x)); }
    void CoordCell(double x) { out_ << MakeHtmlCellStart(L"left") << Coord(x) << WriteHtmlCellEnd(); }
    void RangeCells(const VAprinfoBasicRecord& r)
    {
        CoordCell(r.base);
        CoordCell(r.end);
    }
    void RowEnd() { out_ << WriteHtmlRowEnd() << L"\n"; }
    void SectionHead(const SectionInfo& info)
    {
        // The heading's link returns to the top anchor that MakeHtmlReport writes before the
        // contents.
        out_ << L"<h4>[<a name=" << info.anchor << L" href=\"#top\">&uArr;</a>] " << Heading(info) << L"</h4>\n";
    }
    void SectionEnd() { out_ << L"</tbody></table>\n\n"; }
    // "<table><thead><tr><th>Начало</th><th>Конец</th>" + heads + "</tr></thead><tbody>\n"
    void RangeTableStart(const wchar_t* heads)
    {
        out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th>" << heads << L"</tr></thead><tbody>\n";
    }
    // A range table with one value cell per record that passes.
    template <class List, class Pass, class Cells>
    void RangeTable(const SectionInfo& info, const List& list, const wchar_t* heads, Pass pass, Cells cells)
    {
        // pass filters the records and cells writes the value cells after the two coordinate
        // cells; cells must write as many cells as heads names, or the columns shift.
        SectionHead(info);
        RangeTableStart(heads);
        for (const auto& r : list.records) {
            if (!pass(r))
                continue;
            out_ << WriteHtmlRowStart();
            RangeCells(r);
            cells(r);
            RowEnd();
        }
        SectionEnd();
    }

    void WriteKilometres();
    void WriteStations();
    void WritePch();
    void WriteDivisions();
    void WriteOrderSpeeds();
    void WriteTempSpeeds();
    void WriteSection(int section);
    void WriteProfMarks();
    void WriteCrossings();
    void WriteSwitches();
    void WriteWob(const SectionInfo& info, const VAprinfoParameter<VAprinfoWobRecord>& list);
    void WriteRepairs();
    void WriteTestruns();
    void WriteChamJoints();
    void WriteInsJoints();
    void WriteChroutes();
    void WriteTraffic();
    void WriteRfid();
    void WriteSubgrade();
    void WriteGnss();

    const VAprinfo& a_;
    VUtf8TextBuffer& out_;
};

void ReportWriter::WriteKilometres()
{
    // Only kilometres that IsRegular rejects are listed.
    SectionHead(kSections[kNstKm]);
    out_ << L"<table><thead><tr><th>Номер км</th><th>Длина</th><th>Нест. пикеты</th><th>Начало абс.</th>"
            L"<th>Конец абс.</th></tr></thead><tbody>\n";
    for (const VAprinfoKmRecord& km : a_.kmList.records) {
        if (km.IsRegular())
            continue;
        out_ << WriteHtmlRowStart() << MakeHtmlCell(std::to_wstring(km.km)) << MakeHtmlCell(Truncated(km.len));
        out_ << MakeHtmlCellStart(L"left");
        // The middle cell lists what is non-standard: a zero-length kilometre shows a blank, a
        // non-zero start offset is written first, then each picket whose length is neither 100 nor
        // -100.
        if (km.len == 0.0f)
            out_ << L"&nbsp;";
        else if (km.start_m != 0.0f)
            out_ << L"Начало: " << Truncated(km.start_m) << L" м<br>";
        // A kilometre with a length but no pickets is flagged in italics; a zero-length one with
        // none shows just the blank.
        if (km.len != 0.0f && km.pk.empty()) {
            out_ << L"<i>Список пикетов пуст</i>";
        } else {
            for (const VAprinfoPkRecord& pk : km.pk)
                if (pk.len != 100.0f && pk.len != -100.0f)
                    out_ << L"пк" << pk.pk << L": " << pk.len << L" м<br>";
        }
        out_ << WriteHtmlCellEnd() << MakeHtmlCell(Truncated(km.base)) << MakeHtmlCell(Truncated(km.end));
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteStations()
{
    bool points = true;
    // The start and end columns are dropped when every present station is a point, with base, axis
    // and end equal; an empty list also counts as all points.
    for (const VAprinfoPntRecord& p : a_.pntList.records)
        if (p.isThere && !(p.base == p.axis && p.axis == p.end))
            points = false;
    SectionHead(kSections[kStations]);
    out_ << L"<table><thead><tr>" << (points ? L"<th>Ось</th>" : L"<th>Начало</th><th>Ось</th><th>Конец</th>")
         << L"<th>Станция</th></tr></thead><tbody>\n";
    for (const VAprinfoPntRecord& p : a_.pntList.records) {
        if (!p.isThere)
            continue;
        out_ << WriteHtmlRowStart();
        if (!points)
            CoordCell(p.base);
        CoordCell(p.axis);
        if (!points)
            CoordCell(p.end);
        out_ << MakeHtmlCellStart(L"left") << p.name;
        // The code is appended only when positive.
        if (p.code > 0)
            out_ << L" (" << p.code << L")";
        out_ << WriteHtmlCellEnd();
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WritePch()
{
    const std::wstring left = MakeHtmlCellStart(L"left");
    const std::wstring end = WriteHtmlCellEnd();
    // Code 0 is written as a dash, a code without a name as the number alone, otherwise the name
    // followed by the code in brackets.
    auto codeAndName = [](int32_t code, const std::wstring& name) -> std::wstring {
        if (code == 0)
            return L"-";
        if (name.empty())
            return std::to_wstring(code);
        return name + L" (" + std::to_wstring(code) + L")";
    };
    SectionHead(kSections[kPch]);
    out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th><th>Дистанция</th><th>НОД</th><th>Дорога</th>"
            L"<th>Версия БД ЕКАСУИ</th><th>Код пути ЕКАСУИ</th></tr></thead><tbody>\n";
    for (const VAprinfoDistRecord& d : a_.pchList.records) {
        out_ << WriteHtmlRowStart();
        RangeCells(d);
        out_ << left << d.GetText() << L" (" << d.pchName << L")" << end;
        out_ << left << codeAndName(d.nodCode, d.nodName) << end;
        out_ << left << codeAndName(d.roadCode, d.roadName) << end;
        out_ << MakeHtmlCell(d.ekasuiVer);
        // The way code is looked up only for a non-zero road code; an empty lookup leaves the
        // dash.
        std::wstring wayCode = L"-";
        if (d.roadCode != 0) {
            const std::wstring code = a_.GetEkasuiWayCode(std::to_wstring(d.roadCode));
            if (!code.empty())
                wayCode = code;
        }
        out_ << left << wayCode << end;
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteDivisions()
{
    bool pdb = false;
    // The PDB column appears when any present division has a PDB code; the same flag guards the
    // head and each row's cell, so the columns stay aligned.
    for (const VAprinfoDivisionRecord& d : a_.divisionList.records)
        if (d.isThere && !d.pdbCode.empty())
            pdb = true;
    const std::wstring left = MakeHtmlCellStart(L"left");
    const std::wstring end = WriteHtmlCellEnd();
    auto withFio = [](const std::wstring& code, const std::wstring& fio) {
        // The person's name goes on a second line under the code when one is given.
        return fio.empty() ? code : code + L"<br>" + fio;
    };
    SectionHead(kSections[kDivision]);
    out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th>" << L"<th>ПЧ</th><th>ПЧУ</th><th>ПД</th>";
    if (pdb)
        out_ << L"<th>ПДБ</th>";
    out_ << L"</tr></thead><tbody>\n";
    for (const VAprinfoDivisionRecord& d : a_.divisionList.records) {
        if (!d.isThere)
            continue;
        out_ << WriteHtmlRowStart();
        RangeCells(d);
        std::wstring pch = d.GetPchText();
        if (!d.pchName.empty())
            pch += L" (" + d.pchName + L")";
        out_ << left << withFio(pch, d.pchFio) << end;
        out_ << left << withFio(d.pchuCode, d.pchuFio) << end;
        out_ << left << withFio(d.pdCode, d.pdFio) << end;
        if (pdb)
            out_ << left << withFio(d.pdbCode, d.pdbFio) << end;
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteOrderSpeeds()
{
    SectionHead(kSections[kSpdPrk]);
    static const wchar_t* const kSources[] = {
        L"Скорости по приказу не установлены<br>",
        L"<b>Источник скоростей по приказу:</b> база ЗАЛВИР<br>",
        L"<b>Источник скоростей по приказу:</b> база ДИ<br>",
        L"<b>Источник скоростей по приказу:</b> файл измерений<br>",
        L"<b>Источник скоростей по приказу:</b> проектные даннные ремонта<br>",
        L"<b>Источник скоростей по приказу:</b> проектные скорости<br>",
    };
    // Statuses 0 to 5 pick a source line from kSources; any other status writes none. Status 4 is
    // followed by the stored description.
    if (a_.speedStatus >= 0 && a_.speedStatus <= 5)
        out_ << kSources[a_.speedStatus] << L"\n";
    if (a_.speedStatus == 4)
        out_ << a_.speedDescription;
    RangeTableStart(L"<th>Скорость</th>");
    for (const VAprinfoSpeedRecord& r : a_.speedList.records) {
        out_ << WriteHtmlRowStart();
        RangeCells(r);
        out_ << MakeHtmlCell(r.spd.ToCompactString());
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteTempSpeeds()
{
    // An empty time shows as a dash rather than a formatted date.
    auto date = [](const VTime& t) { return t.IsEmpty() ? std::wstring(L"-") : FormatDateRuW(t); };
    SectionHead(kSections[kSpdTmp]);
    out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th><th>Скорость</th><th>Причина (ID)</th>\n"
         << L"<th>Дата начала</th><th>Дата окончания</th></tr></thead><tbody>\n";
    for (const VAprinfoTempSpeedRecord& r : a_.speedTmpList.records) {
        // Records for which HasPassOrFreight is false are left out.
        if (!r.spd.HasPassOrFreight())
            continue;
        out_ << WriteHtmlRowStart();
        RangeCells(r);
        out_ << MakeHtmlCell(r.spd.ToCompactString());
        out_ << L"<td>" << r.reason_full << L" (" << r.reason_short << L") " << L"[id=" << r.reason_id << L"]"
             << L"</td>";
        out_ << MakeHtmlCell(date(r.time_start)) << MakeHtmlCell(date(r.time_end));
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteProfMarks()
{
    SectionHead(kSections[kProfMarks]);
    out_ << L"<table><thead><tr><th>Координата</th><th>Отметка</th></tr></thead><tbody>\n";
    for (const VAprinfoProfLabel& l : a_.profList.records) {
        out_ << WriteHtmlRowStart();
        CoordCell(l.coord);
        out_ << MakeHtmlCell(Truncated(l.value));
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteCrossings()
{
    SectionHead(kSections[kCrossings]);
    out_ << L"<table><thead><tr><th>Координата</th><th>Название</th><th>Сторона</th><th>Длина</th></tr></thead>"
            L"<tbody>\n";
    for (const VAprinfoCrossing& c : a_.crossingList.records) {
        out_ << WriteHtmlRowStart();
        CoordCell(c.coord);
        out_ << MakeHtmlCell(c.name) << MakeHtmlCell(GetSideShortName(c.side)) << MakeHtmlCell(Truncated(c.len));
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteSwitches()
{
    SectionHead(kSections[kSwitches]);
    out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th><th>Длина</th>" << L"<th>Сторона</th><th>Ориентация</th>"
         << L"\n"
         << L"<th>К-та остряка</th><th>К-та крестовины</th>" << L"<th>Марка крестовины</th><th>Номер</th><th>UID</th>"
         << L"</tr></thead><tbody>\n";
    for (const VAprinfoSwitchRecord& s : a_.switchList.records) {
        if (!s.isThere)
            continue;
        out_ << WriteHtmlRowStart();
        RangeCells(s);
        // The length cell is end minus base, truncated toward zero.
        out_ << MakeHtmlCell(Truncated(s.end - s.base)) << MakeHtmlCell(GetSideName(s.side));
        // dir values -1, 0 and 1 map to a text; any other value gives an empty cell.
        const wchar_t* orientation = s.dir == -1  ? L"по ходу пикетажа"
                                     : s.dir == 0 ? L"не определено"
                                     : s.dir == 1 ? L"против хода пикетажа"
                                                  : L"";
        out_ << MakeHtmlCell(orientation);
        // Both points are shown only when the switch point is given.
        out_ << MakeHtmlCell(s.o > 0 ? Coord(s.o) : L"-") << MakeHtmlCell(s.o > 0 ? Coord(s.x) : L"-");
        out_ << MakeHtmlCell(s.cross_mark) << MakeHtmlCell(s.num);
        // The uid 0xFFFFFFFF is written as a dash instead of the number.
        out_ << MakeHtmlCell(s.uid == 0xFFFFFFFFu ? std::wstring(L"-") : std::to_wstring(s.uid));
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteWob(const SectionInfo& info, const VAprinfoParameter<VAprinfoWobRecord>& list)
{
    SectionHead(info);
    out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th>" << L"<th>Номер плети</th><th>Число меток</th></tr>"
         << L"\n"
         << L"</thead><tbody>\n";
    for (const VAprinfoWobRecord& w : list.records) {
        // Each present record gets its number and the count of its labels.
        if (!w.isThere)
            continue;
        out_ << WriteHtmlRowStart();
        RangeCells(w);
        out_ << MakeHtmlCell(w.num) << MakeHtmlCell(std::to_wstring(w.labels.size()));
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteRepairs()
{
    SectionHead(kSections[kRepair]);
    out_ << L"<table><thead><tr><th>Коорд. начала</th><th>Коорд. конца</th><th>Дата начала</th><th>Дата конца</th>"
            L"<th>Тип ремонта</th></tr></thead><tbody>\n";
    for (const VAprinfoRepairRecord& r : a_.repairList.records) {
        if (!r.isThere)
            continue;
        out_ << WriteHtmlRowStart();
        RangeCells(r);
        out_ << MakeHtmlCell(FormatDateRuW(r.start_date)) << MakeHtmlCell(FormatDateRuW(r.end_date));
        out_ << MakeHtmlCellStart(L"left") << r.type_descr << WriteHtmlCellEnd();
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteTestruns()
{
    // Machine codes 1 to 4 index this table from zero.
    static const wchar_t* const kMachines[] = {L"ВПО", L"ВПО или ВПР", L"ВПО+ВПР", L"ВПО+ВПР+ДСП"};
    SectionHead(kSections[kTestrun]);
    out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th>" << L"<th>Дата начала</th><th>Дата конца</th>"
         << L"<th>Тип машины</th><th>Скорость</th></tr></thead><tbody>\n";
    for (const VAprinfoTestrunRecord& r : a_.testrunList.records) {
        if (!r.isThere)
            continue;
        out_ << WriteHtmlRowStart();
        RangeCells(r);
        out_ << MakeHtmlCell(FormatDateRuW(r.date_start)) << MakeHtmlCell(FormatDateRuW(r.date_end));
        // An unknown machine still gets its cell, so the columns stay in place.
        if (r.machine >= 1 && r.machine <= 4)
            out_ << MakeHtmlCell(kMachines[r.machine - 1]);
        else
            out_ << MakeHtmlEmptyCells(1);
        out_ << MakeHtmlCell(r.spd.ToCompactString());
        RowEnd();
    }
    SectionEnd();
}

void ReportWriter::WriteChamJoints()
{
    SectionHead(kSections[kChamJ]);
    out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th><th>Тип</th></tr></thead><tbody>\n";
    for (const VAprinfoChamJointRecord& r : a_.chamJointList.records) {
        // Records with value 0 are skipped; the rest show their GetTypeText.
        if (r.value == 0)
            continue;
        out_ << L"<tr><td>" << Coord(r.base) << L"</td>" << L"<td>" << Coord(r.end) << L"</td>" << L"<td>"
             << r.GetTypeText() << L"</td></tr>\n";
    }
    SectionEnd();
}

void ReportWriter::WriteInsJoints()
{
    SectionHead(kSections[kInsJoint]);
    out_ << L"<table><thead><tr><th>Координата</th></tr></thead><tbody>\n";
    for (const VAprinfoBasicLabel& l : a_.insJointList.records)
        out_ << L"<tr><td class=left>" << Coord(l.coord) << L"</td></tr>\n";
    SectionEnd();
}

void ReportWriter::WriteChroutes()
{
    SectionHead(kSections[kChroute]);
    out_ << L"<table><thead><tr><th>Координата</th></tr></thead><tbody>\n";
    // The first record only opens the list: the points are where the later
    // records begin.
    for (size_t i = 1; i < a_.chrouteList.records.size(); ++i)
        out_ << L"<tr><td class=left>" << Coord(a_.chrouteList.records[i].base) << L"</td></tr>\n";
    SectionEnd();
}

void ReportWriter::WriteTraffic()
{
    SectionHead(kSections[kTraffic]);
    out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th><th>Грузонапряженность,<br>млн.т.бр.</th></tr>"
            L"</thead><tbody>\n";
    for (const VAprinfoTrafficRecord& r : a_.trafficList.records) {
        // The value is written fixed to two decimals, so 12.3 appears as 12.30, and the stream
        // goes back to general format with six digits right after.
        out_ << L"<tr><td class=left>" << Coord(r.base) << L"</td>" << L"<td class=left>" << Coord(r.end) << L"</td>"
             << L"<td>" << std::fixed << std::setprecision(2) << r.traffic << std::defaultfloat << std::setprecision(6)
             << L"</td></tr>\n";
    }
    SectionEnd();
}

void ReportWriter::WriteRfid()
{
    SectionHead(kSections[kRfid]);
    out_ << L"<table><thead><tr><th>Координата<th>Имя</th></tr></thead><tbody>\n";
    for (const VAprinfoRFID& l : a_.rfidList.records)
        out_ << L"<tr><td class=left>" << Coord(l.coord) << L"</td>" << L"<td>" << l.name << L"</td></tr>\n";
    SectionEnd();
}

void ReportWriter::WriteSubgrade()
{
    SectionHead(kSections[kSubgrade]);
    out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th><th>Описание</th></tr>\n";
    for (const VAprinfoObjectDescrRecord& r : a_.subgradeList.records) {
        if (!r.isThere)
            continue;
        out_ << L"<tr><td class=left>" << Coord(r.base) << L"</td>" << L"<td class=\"left\">" << Coord(r.end)
             << L"</td>" << L"<td>" << r.descr << L"</td></tr>";
    }
    SectionEnd();
}

void ReportWriter::WriteGnss()
{
    SectionHead(kSections[kGnss]);
    out_ << L"<table><thead><tr><th>Координата</th>" << L"<th>Широта</th>" << L"<th>Минута шир</th><th>D шир</th>"
         << L"<th>Долгота</th>" << L"<th>Минута долг</th><th>D долг</th>" << L"<th>Высота, м</th>" << L"</tr>\n";
    // Degrees to six decimals (a tenth of a metre), the height to centimetres.
    auto degrees = [this](double v) { out_ << L"<td>" << std::setprecision(6) << v << L"</td>"; };
    for (const VAprinfoGNSSLabel& l : a_.gnssList.records) {
        // Fixed notation is switched on at the start of each row and holds for all seven number
        // cells; the end of the row switches back to general format with six digits.
        out_ << L"<tr><td class=left>" << Coord(l.coord) << L"</td>" << std::fixed;
        // Each coordinate is shown three ways: as stored, rounded by RoundToMinute, and the
        // rounded value minus the stored one.
        const double lat = VAprinfoGNSSLabel::RoundToMinute(l.latitude);
        const double lon = VAprinfoGNSSLabel::RoundToMinute(l.longitude);
        degrees(l.latitude);
        degrees(lat);
        degrees(lat - l.latitude);
        degrees(l.longitude);
        degrees(lon);
        degrees(lon - l.longitude);
        out_ << L"<td>" << std::setprecision(2) << l.altitude << L"</td>";
        out_ << std::defaultfloat << std::setprecision(6) << L"</tr>\n";
    }
    SectionEnd();
}

// Dispatches one section by its enum value: plain range tables go through RangeTable with a filter
// and a cell writer, the rest to their own writers.
void ReportWriter::WriteSection(int section)
{
    const SectionInfo& info = kSections[section];
    auto all = [](const auto&) { return true; };
    auto isThere = [](const auto& r) { return r.isThere; };
    auto valueSet = [](const VAprinfoIndexRecord& r) { return r.value != 0; };
    auto value = [this](const VAprinfoIndexRecord& r) { out_ << L"<td>" << r.value << L"</td>"; };
    // structure builds a cell writer around a name prefix: value 1 writes the prefix, the
    // truncated length and " м)", value 2 the protection-zone text, anything else an empty cell.
    // Example: a bridge from 100.0 to 142.6 gives "Мост (42 м)".
    auto structure = [this](const wchar_t* name) {
        return [this, name](const VAprinfoIndexRecord& r) {
            if (r.value == 1)
                out_ << MakeHtmlCell(name + Truncated(r.end - r.base) + L" м)");
            else if (r.value == 2)
                out_ << MakeHtmlCell(L"Охранная зона");
            else
                out_ << MakeHtmlCell(L"");
        };
    };
    (void)isThere;
    switch (section) {
    case kNstKm:
        return WriteKilometres();
    case kNormW:
        return RangeTable(info, a_.nwidthStraightList, L"<th>Значение</th>", all, value);
    case kNormL:
        return RangeTable(info, a_.nlevelStraightList, L"<th>Значение</th>", all, value);
    case kStations:
        return WriteStations();
    case kPch:
        return WritePch();
    case kDivision:
        return WriteDivisions();
    case kSpdPrk:
        return WriteOrderSpeeds();
    case kSpdTmp:
        return WriteTempSpeeds();
    case kWayCat:
        return RangeTable(info, a_.wayCatList, L"<th>Категория</th>", all, value);
    case kWayClass:
        // Classes 1 to 5 index kClasses from zero; any other value shows as not given.
        return RangeTable(info, a_.wayClassList, L"<th>Класс</th>", all, [this](const VAprinfoIndexRecord& r) {
            static const wchar_t* const kClasses[] = {L"Первый", L"Второй", L"Третий", L"Четвертый", L"Пятый"};
            out_ << MakeHtmlCell(r.value >= 1 && r.value <= 5 ? kClasses[r.value - 1] : L"Не указано");
        });
    case kLineClass:
        SectionHead(info);
        out_ << L"<table><thead><tr><th>Начало</th><th>Конец</th>"
             << L"<th>Класс линии</th><th>Специализация линии</th></tr></thead><tbody>\n";
        for (const VAprinfoLineClassRecord& r : a_.lineClassList.records) {
            out_ << WriteHtmlRowStart();
            RangeCells(r);
            out_ << L"<td>" << r.descr_line_class << L" [id=" << r.value_line_class << L"]</td>";
            out_ << L"<td>" << r.descr_line_spec << L" [" << r.descr_line_spec_short << L"; id=" << r.value_line_spec
                 << L"]</td>";
            RowEnd();
        }
        return SectionEnd();
    case kBridges:
        // Only records with a non-zero value are listed, for bridges and tunnels alike.
        return RangeTable(info, a_.bridgeList, L"<th>Статус</th>", valueSet, structure(L"Мост ("));
    case kTonnels:
        return RangeTable(info, a_.tonnelList, L"<th>Статус</th>", valueSet, structure(L"Тоннель ("));
    case kProfMarks:
        return WriteProfMarks();
    case kCrossings:
        return WriteCrossings();
    case kSwitches:
        return WriteSwitches();
    case kRich:
        return RangeTable(info, a_.threadStraightList, L"<th>Сторона</th>", all,
                          [this](const VAprinfoIndexRecord& r) { out_ << MakeHtmlCell(GetSideName(r.value)); });
    case kWobL:
        return WriteWob(info, a_.wobLeftList);
    case kWobR:
        return WriteWob(info, a_.wobRightList);
    case kHoles:
        return RangeTable(info, a_.holeList, L"<th>Значение</th>", all, value);
    case kSpala:
        return RangeTable(info, a_.spalaList, L"<th>Тип шпал</th><th>Тип шпал (ориг.)</th>", all,
                          [this](const VAprinfoSpalaRecord& r) {
                              static const wchar_t* const kTypes[] = {L"ЖБШ", L"ЖБШ до 96", L"Дерево",
                                                                      L"ЖБШ до 2005 (К)"};
                              // Types 0 to 3 index kTypes directly; the second cell shows the
                              // stored original code through GetSpalaTypeDbText.
                              out_ << MakeHtmlCell(r.value >= 0 && r.value <= 3 ? kTypes[r.value] : L"???");
                              out_ << MakeHtmlCell(GetSpalaTypeDbText(r.value_original));
                          });
    case kRepair:
        return WriteRepairs();
    case kTestrun:
        return WriteTestruns();
    case kChamJ:
        return WriteChamJoints();
    case kInsJoint:
        return WriteInsJoints();
    case kChroute:
        return WriteChroutes();
    case kTraffic:
        return WriteTraffic();
    case kRfid:
        return WriteRfid();
    case kSubgrade:
        return WriteSubgrade();
    case kGnss:
        return WriteGnss();
    default:
        // Control-area sections go to VAprinfo::WriteControlAreaSection with their type from
        // kControlAreaTypes, so kCtrlFirst gets type 1 and kCtrlFirst + 1 type 0. The three curve
        // sections also land here and write nothing, since MakeHtmlReport writes them through
        // WriteAprinfoCurveSections.
        if (section >= kCtrlFirst && section <= kCtrlLast)
            a_.WriteControlAreaSection(out_, kControlAreaTypes[section - kCtrlFirst], info.anchor, Heading(info));
        return;
    }
}

// Which sections the report writes, decided once for the contents and the
// sections alike.
std::vector<bool> PresentSections(const VAprinfo& a, bool showDefaults)
{
    std::vector<bool> present(kSectionCount, false);
    auto rule = [showDefaults](const auto& list) { return ListRule(list, showDefaults); };
    // Kilometres ignore the default rule: any record shows the section.
    present[kNstKm] = a.kmList.Size() > 0;
    present[kNormW] = rule(a.nwidthStraightList);
    present[kNormL] = rule(a.nlevelStraightList);
    present[kStations] = rule(a.pntList);
    present[kPch] = rule(a.pchList);
    present[kDivision] = rule(a.divisionList);
    present[kSpdPrk] = rule(a.speedList);
    present[kSpdTmp] = rule(a.speedTmpList);
    present[kWayCat] = rule(a.wayCatList);
    present[kWayClass] = rule(a.wayClassList);
    present[kLineClass] = rule(a.lineClassList);
    present[kBridges] = rule(a.bridgeList);
    present[kTonnels] = rule(a.tonnelList);
    present[kProfMarks] = rule(a.profList);
    present[kCrossings] = rule(a.crossingList);
    present[kSwitches] = rule(a.switchList);
    present[kRich] = rule(a.threadStraightList);
    present[kWobL] = rule(a.wobLeftList);
    present[kWobR] = rule(a.wobRightList);
    present[kHoles] = rule(a.holeList);
    present[kSpala] = rule(a.spalaList);
    present[kCrvPlan] = rule(a.crvPassport.curvePlanList);
    present[kCrvLevel] = rule(a.crvPassport.curveLevelList);
    present[kCrvNorm] = rule(a.crvPassport.widthList);
    present[kRepair] = rule(a.repairList);
    // i runs over the eleven control sections, with the type taken from kControlAreaTypes at the
    // same position.
    for (int i = 0; i <= kCtrlLast - kCtrlFirst; ++i) {
        // A type without a list has nothing to show.
        const auto it = a.checkSections.find(kControlAreaTypes[i]);
        present[kCtrlFirst + i] = it != a.checkSections.end() && rule(it->second);
    }
    present[kTestrun] = rule(a.testrunList);
    present[kChamJ] = rule(a.chamJointList);
    present[kInsJoint] = rule(a.insJointList);
    // Two records are needed, since WriteChroutes lists points from the second record on.
    present[kChroute] = rule(a.chrouteList) && a.chrouteList.Size() >= 2;
    present[kTraffic] = rule(a.trafficList);
    // RFID and GNSS marks show whenever showDefaults is set, even with no records, and otherwise
    // whenever they have records, regardless of isDefault.
    present[kRfid] = showDefaults || a.rfidList.Size() > 0;
    present[kSubgrade] = rule(a.subgradeList);
    present[kGnss] = showDefaults || a.gnssList.Size() > 0;
    return present;
}

std::wstring MessageHtml(const std::wstring& message)
{
    std::wstring out;
    // The message is trimmed and each newline becomes a <br>, so a multi-line message keeps its
    // lines inside the paragraph; other characters are copied as they are.
    for (wchar_t c : TrimWString(message)) {
        if (c == L'\n')
            out += L"<br>";
        else
            out += c;
    }
    return out;
}

}  // namespace

// Writes up to three tables from a curve set: the plan curves mark by mark, the level marks, and
// the gauge and wear norms per element. Each table is written only when its flag is set, under the
// given anchor, and passport picks the passport or actual wording of the headings.
void WriteAprinfoCurveSections(const VAprinfoCurveSet& set, VUtf8TextBuffer& out, bool showPlan,
                               const std::wstring& planAnchor, bool showLevel, const std::wstring& levelAnchor,
                               bool showNorms, const std::wstring& normsAnchor, bool passport, const VAprinfo& aprinfo)
{
    // The writer is used only for coordinate text; headings and tables here are written straight
    // to out.
    ReportWriter w(aprinfo, out);
    auto head = [&out](const std::wstring& anchor, const std::wstring& heading) {
        out << L"<h4>[<a name=" << anchor << L" href=\"#top\">&uArr;</a>] " << heading << L"</h4>\n";
    };
    if (showPlan) {
        head(planAnchor, std::wstring(L"Априорные кривые  - ") + (passport ? L"паспорт" : L"факт"));
        out << L"<table><thead><tr><th>К-та</th><th>Величина</th><th>Радиус</th><th>Норма ШК</th>"
            << L"<th>Норма износа</th><th>Ориентация</th><th>Угол</th></tr>" << L"\n";
        // Each present curve gets its own tbody with one row per mark, and an HTML comment naming
        // the curve's index and truncated coordinate.
        for (size_t i = 0; i < set.curvePlanList.records.size(); ++i) {
            const VAprinfoPlanCurve& curve = set.curvePlanList.records[i];
            if (!curve.isThere)
                continue;
            out << L"<tbody>";
            const size_t n = curve.labels.size();
            for (size_t j = 0; j < n; ++j) {
                const VAprinfoCrvLabel& mark = curve.labels[j];
                out << L"<tr><!-- #" << i << L": " << Truncated(mark.coord) << L" -->";
                out << L"<td class=left>" << w.Coord(mark.coord);
                // From the second mark on, the distance to the previous mark is shown truncated,
                // in metres.
                if (j > 0)
                    out << L" (" << Truncated(mark.coord - curve.labels[j - 1].coord) << L" м)";
                out << L"</td>";
                out << L"<td>" << mark.value << L"</td>";
                // The first and last marks get one blank cell across the five value columns. An
                // odd mark j opens circular part (j - 1) / 2 with cells spanning two rows, so the
                // even mark after it writes no part cells: marks 1 and 2 share part 0, marks 3 and
                // 4 part 1.
                if (j == 0 || j == n - 1) {
                    out << L"<td colspan=5>&nbsp;</td>";
                } else if (j % 2 == 1) {
                    const size_t k = (j - 1) / 2;
                    if (k < curve.radius.size()) {
                        const VAprinfoPlanRadius& part = curve.radius[k];
                        out << L"<td rowspan=2>" << part.radius << L"</td>" << L"<td rowspan=2>" << part.width
                            << L"</td>" << L"<td rowspan=2>" << part.wear << L"</td>";
                    } else {
                        // A circular part the curve lacks is shown as absent.
                        out << L"<td rowspan=2>-</td><td rowspan=2>-</td><td rowspan=2>-</td>";
                    }
                    if (j == 1) {
                        // The inner marks' rows: 2 per circular part on a
                        // sound curve, and never more rows than the curve has.
                        const size_t rows = n - 2;
                        // Orientation and angle are written once, on mark 1; with six marks they
                        // span rows 1 to 4.
                        out << L"<td rowspan=" << rows << L">" << GetSideShortName(curve.orientation) << L"</td>"
                            << L"<td rowspan=" << rows << L">" << curve.GetAngle() << L"</td>";
                    }
                }
                out << L"</tr>\n";
            }
            out << L"</tbody>\n";
        }
        out << L"</table>\n\n";
    }
    if (showLevel) {
        head(levelAnchor, std::wstring(L"Возвышение с учетом ") + (passport ? L"паспортных кривых" : L"фактических кривых"));
        out << L"<table><thead><tr><th>К-та</th><th>Величина</th></tr>\n";
        double lastCoord = 0.0;
        float lastValue = 0.0f;
        for (const VAprinfoLevelCurve& curve : set.curveLevelList.records) {
            if (curve.labels.empty())
                continue;
            out << L"<tbody>";
            for (size_t j = 0; j < curve.labels.size(); ++j) {
                const VAprinfoCrvLabel& mark = curve.labels[j];
                // A curve's first mark is skipped when it repeats the coordinate and value of the
                // last mark written, so curves that share a joining mark list it once.
                if (j == 0 && mark.coord == lastCoord && mark.value == lastValue)
                    continue;
                out << L"<tr><td class=left>" << w.Coord(mark.coord) << L"<!-- " << mark.coord << L" --></td>"
                    << L"<td>" << mark.value << L"</td></tr>\n";
                lastCoord = mark.coord;
                lastValue = mark.value;
            }
            out << L"</tbody>\n";
        }
        out << L"</table>\n\n";
    }
    if (showNorms) {
        head(normsAnchor,
             std::wstring(L"Нормы ШК и износа с учетом ") + (passport ? L"паспортных кривых" : L"фактических кривых"));
        out << L"<table><thead><tr><th>Начало</th><th>Конец</th><th>Статус эл. плана</th><th>ШК1/2</th>"
               L"<th>Износ1/2</th></tr></thead><tbody>\n";
        for (const VAprinfoWidthRecord& r : set.widthList.records) {
            out << L"<tr><td class=left>" << w.Coord(r.base) << L"</td>" << L"<td class=left>" << w.Coord(r.end)
                << L"</td>";
            out << L"<td class=left>";
            // 0 is undetermined, 1 straight, 2 outer transition, 3 circular and 4 inner
            // transition; any other value leaves the text empty. A circular element shows its
            // radius unsigned, with the side taken from the sign, negative meaning left.
            switch (r.zlType) {
            case 0:
                out << L"не определено";
                break;
            case 1:
                out << L"прямая";
                break;
            case 2:
                out << L"внешняя переходная";
                break;
            case 3:
                out << L"круговая [R=" << Truncated(std::fabs(r.Radius)) << (r.Radius < 0 ? L", левая]" : L", правая]");
                break;
            case 4:
                out << L"внутренняя переходная";
                break;
            default:
                break;
            }
            // A star marks an element of zero length.
            if (r.base == r.end)
                out << L"*";
            out << L"</td>";
            // Gauge and wear show one value when both ends agree, otherwise begin/end.
            out << L"<td>" << r.width_begin;
            if (r.width_end != r.width_begin)
                out << L"/" << r.width_end;
            out << L"</td>";
            out << L"<td>" << r.wear_begin;
            if (r.wear_end != r.wear_begin)
                out << L"/" << r.wear_end;
            out << L"</td></tr>";
        }
        out << L"</tbody></table>\n\n";
    }
}

// Writes the heading and one table of control areas for a type; a type with no list still gets its
// heading and an empty table.
void VAprinfo::WriteControlAreaSection(VUtf8TextBuffer& out, int type, const std::wstring& anchor,
                                       const std::wstring& heading) const
{
    ReportWriter w(*this, out);
    out << L"<h4>[<a name=\"" << anchor << L"\" href=\"#top\">&uArr;</a>] " << heading << L"</h4>\n";
    out << L"<table><thead><tr><th>Начало</th><th>Конец</th>" << L"<th>МО</th><th>СКО</th></tr></thead><tbody>\n";
    const auto it = checkSections.find(type);
    if (it != checkSections.end()) {
        for (const VAprinfoControlAreaRecord& r : it->second.records) {
            if (!r.isThere)
                continue;
            out << WriteHtmlRowStart();
            w.RangeCells(r);
            out << L"<td>" << r.mo << L"</td>" << L"<td>" << r.sko << L"</td>";
            w.RowEnd();
        }
    }
    w.SectionEnd();
}

// Builds the whole report: a header paragraph naming the track, the data source, the dates and any
// message, then a contents list of links, then each present section in enum order.
VUtf8TextBuffer VAprinfo::MakeHtmlReport(bool withPage, bool showDefaults) const
{
    VUtf8TextBuffer out(true);
    if (withPage)
        out << WriteHtmlHeader(kTitle, L"", 1);

    // A negative repairProject id means an ordinary report: the header names the direction, or the
    // station and park when no direction code is set, then the way and its section range.
    // Otherwise the repair project's own HTML takes the header's place.
    if (repairProject.id < 0) {
        out << L"<a name=top></a><h3>" << kTitle << L"</h3>\n";
        if (!dirCode.empty()) {
            out << L"<p><strong>Направление:</strong> " << dirCode << L" [" << dirName << L"]<br>\n";
            // dirType 0 to 2 pick a label; any other value is written as undetermined.
            const wchar_t* type = dirType == 0   ? L" [Направление]<br>"
                                  : dirType == 1 ? L" [Станция]<br>"
                                  : dirType == 2 ? L" [Парк]<br>"
                                                 : L" [Не определен]<br>";
            out << L"<strong>Тип направления:</strong> " << dirType << type << L"\n";
        } else if (!stCode.empty()) {
            out << L"<p><strong>Станция:</strong> " << stName << L" [" << stCode << L"]<br>\n";
            out << L"<strong>Парк:</strong> " << parkName << L"<br>\n";
        }
        out << L"<strong>Путь:</strong> " << wayName << L" [" << FormatWayCoord(section.begin) << L" - "
            << FormatWayCoord(section.end) << L"]<br>\n";
    } else {
        out << L"<a name=top></a><h3>" << kTitle << L" (Оценка ремонта)</h3>\n";
        out << repairProject.ToHtml(false);
    }

    out << L"<strong>Источник данных:</strong> " << (mode.empty() ? std::wstring(L"Не указано") : mode) << L"<br>\n";
    out << L"<strong>Дата корректировки паспортных данных:</strong> "
        << (dateComp.IsEmpty() ? std::wstring(L"Не указано") : FormatTimeRuW(dateComp, 2)) << L"<br>\n";
    if (!crvPassport.dataSource.empty())
        out << L"<strong>Источник паспортных кривых:</strong> " << crvPassport.dataSource << L"<br>\n";
    const std::wstring ekasui = GetEkasuiVersion();
    if (!ekasui.empty())
        out << L"<strong>Версия базы ЕКАСУИ:</strong> " << ekasui << L"<br>\n";
    const std::wstring text = MessageHtml(message);
    // The error flag decides whether the message is labelled as an error or as a warning.
    if (!text.empty())
        out << (error ? L"<strong>Ошибка:</strong> " : L"<strong>Предупреждение:</strong> ") << text << L"<br>\n";
    out << L"</p>\n";

    // The same flags drive the contents and the sections, so each contents link has a target.
    const std::vector<bool> present = PresentSections(*this, showDefaults);
    for (int i = 0; i < kSectionCount; ++i)
        if (present[i])
            out << L"<a href=\"#" << kSections[i].anchor << L"\">" << kSections[i].contents << L"</a><br>\n";
    out << L"\n";

    ReportWriter w(*this, out);
    for (int i = 0; i < kSectionCount; ++i) {
        // The three curve sections are written together at kCrvPlan, each under its own flag; i
        // then jumps to kCrvNorm and the loop's increment moves on to kRepair, so none is written
        // twice.
        if (i == kCrvPlan) {
            WriteAprinfoCurveSections(crvPassport, out, present[kCrvPlan], kSections[kCrvPlan].anchor,
                                      present[kCrvLevel], kSections[kCrvLevel].anchor, present[kCrvNorm],
                                      kSections[kCrvNorm].anchor, true, *this);
            i = kCrvNorm;
            continue;
        }
        if (present[i])
            w.WriteSection(i);
    }
    // The footer is added only when the header was, keeping the page's open and close tags paired.
    if (withPage)
        out << WriteHtmlFooter();
    return out;
}
