/*
 * Collects a ride's kilometres into report rows and writes them as three single-sheet XLSX
 * workbooks through libxlsxwriter. Put turns each kilometre into one kilometre row and into
 * ready-made rows for the deviation and control workbooks. Those rows hold their texts as
 * zero-ended UTF-8 strings, so no kilometre or deviation has to be kept after the call. At the
 * end, the deviation and control rows are stable-sorted by coordinate and each Write method
 * streams its rows through VWorkbookFile. VWorkbookFile writes to a temporary file and renames it
 * into place only when Close succeeds.
 */
#include "calclib/oversteps/overstepreportxlsx.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <xlsxwriter.h>

#include "baselib/debugoption.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// A value as a wide stream writes it by default: whole numbers as digits,
// others with at most six significant digits.
std::wstring Plain(double value)
{
    // Default stream settings give six significant digits: 0.1234567 gives 0.123457 and 3.0 gives
    // 3, while NaN and infinities come out as the stream's own text.
    std::wostringstream out;
    out << value;
    return out.str();
}

// "km;m", the metre rounded half away from zero.
std::wstring KmMetreText(const VWayCoord& coord)
{
    // Rounding comes before the cast, so 12.5 becomes 13 and -0.5 becomes -1; an infinite or NaN
    // metre skips the integer cast and is written through Plain.
    const double metre = std::round(static_cast<double>(coord.m));
    return std::to_wstring(coord.km) + L";" +
           (std::isfinite(metre) ? std::to_wstring(static_cast<long long>(metre)) : Plain(metre));
}

std::wstring MarkLetter(int mark)
{
    // Marks outside 2 to 5, including 0 and negative ones, all give the dash.
    switch (mark) {
    case 2: return L"Н";
    case 3: return L"У";
    case 4: return L"Х";
    case 5: return L"О";
    default: return L"-";
    }
}

bool IsListedExclusion(const std::wstring& reason)
{
    // Excluded deviations with either of these two reasons stay in the deviation workbook; any
    // other exclusion reason keeps them out of it.
    return reason == L"Не оценивается" || reason == L"Близкое к предельному";
}

void LogError(const std::string& text) noexcept
{
    // This runs inside Close, which still has its own error and rename to handle, so an exception
    // from the log is swallowed rather than replacing them.
    try {
        VLog::Instance().Write(VLogRecord(text, VLOG_ERROR));
    } catch (...) {
        // Nothing is left to tell.
    }
}

// One workbook of one worksheet, written under a temporary name beside its
// file and renamed into place by Close. One that is not closed is given up:
// its temporary file goes.
class VWorkbookFile {
public:
    // The temporary name is the target plus .tmp, so it sits in the same directory and the final
    // rename stays within that directory.
    explicit VWorkbookFile(const std::wstring& path) : path_(WStringToUtf8(path)), temp_(path_ + ".tmp")
    {
        // Nothing reaches the disk before workbook_close; a null handle is reported as an
        // allocation failure.
        workbook_ = workbook_new(temp_.c_str());
        if (!workbook_)
            throw std::runtime_error(path_ + ": workbook_new: " + lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
        sheet_ = workbook_add_worksheet(workbook_, nullptr);
        if (!sheet_) {
            // The workbook already exists here and the destructor of a half-built object does not
            // run, so it is closed and its temporary file removed before throwing.
            Abandon();
            throw std::runtime_error(path_ + ": workbook_add_worksheet: " +
                                     lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
        }
    }
    VWorkbookFile(const VWorkbookFile&) = delete;
    VWorkbookFile& operator=(const VWorkbookFile&) = delete;
    // A workbook never passed to Close, for example when a write loop throws, is closed here and
    // its temporary file deleted, so no partial file is left.
    ~VWorkbookFile() { Abandon(); }

    // The converted string is a temporary that lives to the end of the full expression, so its
    // pointer stays valid through the write.
    void Text(lxw_row_t row, lxw_col_t col, const std::wstring& text) { Text(row, col, WStringToUtf8(text).c_str()); }
    void Text(lxw_row_t row, lxw_col_t col, const char* utf8)
    {
        Keep(worksheet_write_string(sheet_, row, col, utf8, nullptr), row, col);
    }
    void Number(lxw_row_t row, lxw_col_t col, double value)
    {
        // A workbook has no cell for a value that is no number: it gets its text.
        if (!std::isfinite(value))
            return Text(row, col, Plain(value));
        Keep(worksheet_write_number(sheet_, row, col, value, nullptr), row, col);
    }

    // Writes the file. A cell the library refused is logged and the rest
    // kept; a workbook that cannot be written raises an error naming it.
    void Close()
    {
        // The handle is cleared before closing, so neither the destructor nor a second Close
        // passes it to workbook_close again, whatever the outcome.
        lxw_workbook* workbook = workbook_;
        workbook_ = nullptr;
        const lxw_error closed = workbook_close(workbook);
        // A refused cell is only logged; the file is still renamed into place without it.
        if (cellError_ != LXW_NO_ERROR)
            LogError(path_ + ": ячейка " + std::to_string(errorRow_) + ":" + std::to_string(errorCol_) +
                     " не записана: " + lxw_strerror(cellError_));
        if (closed != LXW_NO_ERROR) {
            RemoveTemp();
            throw std::runtime_error(path_ + ": " + lxw_strerror(closed));
        }
        std::error_code error;
        // The rename replaces an existing file at the target, so a report of the same base name is
        // overwritten only once the new one is complete.
        std::filesystem::rename(temp_, path_, error);
        if (error) {
            RemoveTemp();
            throw std::runtime_error(path_ + ": " + error.message());
        }
    }

private:
    // Only the first failure and its cell are kept, so Close logs one line however many cells
    // fail.
    void Keep(lxw_error error, lxw_row_t row, lxw_col_t col)
    {
        if (error != LXW_NO_ERROR && cellError_ == LXW_NO_ERROR) {
            cellError_ = error;
            errorRow_ = row;
            errorCol_ = col;
        }
    }
    void Abandon() noexcept
    {
        if (!workbook_)
            return;
        // Closing is the library's only way to free a workbook; what it wrote goes.
        workbook_close(workbook_);
        workbook_ = nullptr;
        RemoveTemp();
    }
    void RemoveTemp() noexcept
    {
        std::error_code ignored;
        // A missing file is not an error, and any failure is ignored because this runs on error
        // paths and from the destructor.
        std::filesystem::remove(temp_, ignored);
    }

    std::string path_;
    std::string temp_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    // The first cell write error with its row and column, for Close to log.
    lxw_error cellError_ = LXW_NO_ERROR;
    lxw_row_t errorRow_ = 0;
    lxw_col_t errorCol_ = 0;
};

// Appends the text as a cell of a row's texts: UTF-8 ended by a zero (a
// cell's text ends at its first zero anyway).
void AddCell(std::string& cells, const std::wstring& text)
{
    cells += WStringToUtf8(text);
    cells += '\0';
}

// The starts of the cells of a row's texts.
std::vector<const char*> SplitCells(const std::string& cells)
{
    std::vector<const char*> starts;
    // Every cell ends in a zero, so find always succeeds and the loop stops at size: the bytes
    // a,b,0,0,c,0 give starts 0, 3 and 4, the middle one an empty cell. An empty string gives no
    // cells, and the pointers are valid only while cells is unchanged.
    for (size_t at = 0; at < cells.size(); at = cells.find('\0', at) + 1)
        starts.push_back(cells.c_str() + at);
    return starts;
}

// A row is ordered by its place as OverstepPlaceLess orders deviations.
template <class Row>
bool RowPlaceLess(const Row& a, const Row& b)
{
    // std::weak_order ranks NaN coordinates consistently, so stable_sort gets a valid ordering
    // where operator< on doubles would not give one.
    return std::is_lt(std::weak_order(a.coord, b.coord));
}

// The text cells before the norm column; the degree cell sits at this index, followed by the
// per-category speeds.
constexpr size_t kLeadingCells = 11;
constexpr size_t kCategoryCount = ALL_TRAIN_CATEGORIES.size();
// speedCategories is a uint32_t, so every shift 1u << i here must stay below 32.
static_assert(kCategoryCount <= 32, "a bit per category");

VTrainCategory CategoryAt(size_t index)
{
    // The index must be below kCategoryCount; this order fixes both bit i of speedCategories and
    // the positions of the category speed cells.
    return ALL_TRAIN_CATEGORIES.begin()[index];
}

void WriteHeaders(VWorkbookFile& file, const std::vector<std::wstring>& headers)
{
    // Headers take row 0, and every writer starts its data at row 1.
    for (size_t col = 0; col < headers.size(); ++col)
        file.Text(0, static_cast<lxw_col_t>(col), headers[col]);
}

}  // namespace

VOverstepReportXLSX::VOverstepReportXLSX(std::wstring folder, std::wstring baseName,
                                         std::shared_ptr<const VDetectOptions> options,
                                         const VTrackSituation& situation)
    : VOverstepReportXLSX(std::move(folder), std::move(baseName), std::move(options), situation,
                          KM_LENGTH_WEIGHT_POLICY::Instance().value)
{
}

VOverstepReportXLSX::VOverstepReportXLSX(std::wstring folder, std::wstring baseName,
                                         std::shared_ptr<const VDetectOptions> options,
                                         const VTrackSituation& situation, int lengthWeightPolicy)
    : folder_(std::move(folder)), baseName_(std::move(baseName)), situation_(situation),
      lengthWeightPolicy_(lengthWeightPolicy)
{
    // With no options given, defaults stand in, so the three reads below still have a source.
    if (!options)
        options = std::make_shared<const VDetectOptions>();
    // Options are read once here, so later changes to them do not affect this report.
    firstLastWeight_ = options->GetOption(L"KM_WEIGHT_KVLP_STYLE").IsYes();
    cdi436_ = options->IsInstructionCDI436();
    carNumber_ = options->GetOption(L"VPS").GetValue();
}

VOverstepReportXLSX::~VOverstepReportXLSX()
{
    // Workbooks are written only from here, when no more kilometres can arrive, so the stored rows
    // are complete.
    WriteRideWorkbooks(*this);
}

double VOverstepReportXLSX::GetWeightLength(const VMVKmData& km) const
{
    const bool firstOrLast = km.IsFirst() || km.IsLast();
    // This mode overrides lengthWeightPolicy_: a first or last kilometre of 600 m that was fully
    // checked gets a share of 600 / 1000 = 0.6.
    if (firstLastWeight_)
        return firstOrLast ? 1000.0 : km.GetLength();
    switch (lengthWeightPolicy_) {
    // Policy 1 goes by the kilometre's aprinfoFlag, policy 2 by first or last, and any other value
    // by the kilometre's own length.
    case 1: return km.GetPlace().aprinfoFlag ? 1000.0 : km.GetLength();
    case 2: return firstOrLast ? 1000.0 : km.GetLength();
    default: return km.GetLength();
    }
}

void VOverstepReportXLSX::Put(const std::shared_ptr<VMVKmData>& kmPtr)
{
    const VMVKmData& km = *kmPtr;
    VKmReportRow row;
    row.km = km.GetKmNum();
    row.checkedLength = km.GetCheckedLength(situation_);
    const double weight = GetWeightLength(km);
    // A zero or negative weight gives a share of 0 instead of dividing by it.
    row.checkedShare = weight > 0 ? RoundTo(row.checkedLength / weight, 3) : 0.0;
    row.mainPoints = km.GetTypesScore(MainPenaltyTypes);
    row.curvePoints = km.GetTypesScore(CurvePenaltyTypes);
    row.extraPoints = km.GetTypesScore(ExtraPenaltyTypes);
    row.speeds = km.GetMaxSpeeds().ToShortString();
    row.restrictions = km.GetRestrictedSpeeds(AssessedTypes).ToShortString();
    row.mark = MarkLetter(km.GetMark436());
    row.description = km.GetDescription(AssessedTypes);

    // Made apart first, so that a kilometre whose query fails leaves nothing.
    std::deque<VOverstepReportRow> picked;
    std::deque<VControlReportRow> controls;
    // One deviation can land in both workbooks when its type is in both sets; exclusion filters
    // only the deviation workbook.
    for (size_t i = 0; i < km.GetOverstepCount(); ++i) {
        const OverstepPtr& o = km.GetOverstep(i);
        const uint32_t type = o->GetType();
        if (AssessedTypes.contains(type) && (!o->IsExcluded() || IsListedExclusion(o->GetExclusionReason())))
            picked.push_back(MakeOverstepRow(*o));
        if (ControlSectionTypes.contains(type))
            controls.push_back(MakeControlRow(*o));
    }
    // Nothing is stored until every query has returned, so a throw above leaves all three deques
    // unchanged.
    kmRows_.push_back(std::move(row));
    std::move(picked.begin(), picked.end(), std::back_inserter(oversteps_));
    std::move(controls.begin(), controls.end(), std::back_inserter(controls_));
}

VOverstepReportRow VOverstepReportXLSX::MakeOverstepRow(const VBasicOverstep& o) const
{
    VOverstepReportRow row;
    row.coord = o.GetCoord();
    // Bit i marks a speed for the i-th category; the deviation workbook later shows only the
    // categories whose bit some row has.
    for (size_t i = 0; i < kCategoryCount; ++i)
        if (o.GetPrkSpeeds().HasSpeed(CategoryAt(i)))
            row.speedCategories |= 1u << i;
    row.norm = o.GetNorm();
    row.value = o.GetValue();
    row.length = o.GetLength();
    row.penalty = o.GetPenalty();
    // This order fixes the cell indices WriteOverstepsWorkbook reads: 0 to 10 are the leading
    // texts, 11 is the degree, then come the category speeds, the restricted speeds and the four
    // texts below.
    for (const std::wstring& text : {o.GetRoadCodeText(), o.GetDirCode(), o.GetSpareText(), o.GetWayClassText(),
                                     o.GetPchText(), o.GetTimeText(), carNumber_, o.GetWayName(), o.GetKmText(),
                                     o.GetMetreText(),
                                     GetOverstepFlagWords(o.GetFlags()) + GetOverstepShortName(o.GetType()),
                                     o.GetDegreeText()})
        AddCell(row.cells, text);
    for (VTrainCategory category : ALL_TRAIN_CATEGORIES)
        AddCell(row.cells, o.GetCategorySpeedText(category));
    for (VTrainCategory category : ALL_TRAIN_CATEGORIES)
        AddCell(row.cells, o.GetRestrictedCategorySpeedText(category));
    for (const std::wstring& text :
         {o.GetPassportRadiusText(), o.GetPassportLevelText(), o.GetOnSwitchText(), o.GetCommentColumnText()})
        AddCell(row.cells, text);
    // Rows are kept until the ride ends, so spare capacity is asked to be released.
    row.cells.shrink_to_fit();
    return row;
}

VControlReportRow VOverstepReportXLSX::MakeControlRow(const VBasicOverstep& o) const
{
    const double value = o.GetValue();
    const double norm = o.GetNorm();
    std::wstring difference;
    // Control deviation types get a percentage difference; other types get value minus norm with
    // its sign.
    if (!ControlDeviationTypes.contains(o.GetType()))
        difference = Plain(value - norm);
    else if (norm == 0)
        difference = L"-";  // a share of no norm is none
    else
        difference = Plain(std::floor(std::fabs(norm - value) * 100 / norm + 0.5)) + L"%";
    const double begin = o.GetBegin();
    const double end = o.GetEnd();
    VControlReportRow row;
    row.coord = o.GetCoord();
    // min and max put the smaller coordinate in the start column whatever the deviation's
    // direction.
    for (const std::wstring& text : {KmMetreText(situation_.GetRealCoord(std::min(begin, end))),
                                     KmMetreText(situation_.GetRealCoord(std::max(begin, end))),
                                     GetOverstepShortName(o.GetType()), Plain(value) + L"/" + Plain(norm), difference,
                                     o.GetCommentText()})
        AddCell(row.cells, text);
    row.cells.shrink_to_fit();
    return row;
}

std::wstring VOverstepReportXLSX::GetWorkbookPath(const wchar_t* pattern) const
{
    std::wstring name = pattern;
    // Only the first %s is replaced; a pattern without one is used unchanged as the name.
    const size_t at = name.find(L"%s");
    if (at != std::wstring::npos)
        name.replace(at, 2, baseName_);
    if (folder_.empty())
        return name;
    // A slash is added unless the folder ends in one: folder out, base r1 and %s_km.xlsx give
    // out/r1_km.xlsx. An empty folder leaves the name relative to the working directory.
    return folder_.back() == L'/' ? folder_ + name : folder_ + L"/" + name;
}

void VOverstepReportXLSX::WriteOverstepsWorkbook()
{
    // The sort is stable, so deviations at the same coordinate keep their Put order.
    std::stable_sort(oversteps_.begin(), oversteps_.end(), RowPlaceLess<VOverstepReportRow>);

    uint32_t withSpeed = 0;
    for (const VOverstepReportRow& r : oversteps_)
        withSpeed |= r.speedCategories;
    // The categories shown, by their index in ALL_TRAIN_CATEGORIES.
    std::vector<size_t> shown;
    for (size_t i = 0; i < kCategoryCount; ++i) {
        // With cdi436_ set, the category equal to 2 gets no columns even when rows carry its
        // speed.
        if (CategoryAt(i) == 2 && cdi436_)
            continue;
        // Rows with bits 001 and 100 combine to 101, so categories 0 and 2 get columns.
        if (withSpeed & (1u << i))
            shown.push_back(i);
    }

    std::vector<std::wstring> headers = {L"Код дороги", L"Код направления", L"Специализация линии", L"Класс пути",
                                         L"Дистанция",  L"Дата проверки",   L"№ ПС",                L"№ Пути",
                                         L"Км",         L"м",               L"Тип",                 L"Норма",
                                         L"Величина",   L"Длина",           L"Степень",             L"Балл"};
    for (size_t i : shown)
        headers.push_back(L"Скор. " + GetTrainCategoryName(CategoryAt(i)));
    for (size_t i : shown)
        headers.push_back(L"Огр. " + GetTrainCategoryName(CategoryAt(i)));
    for (const wchar_t* header : {L"Радиус", L"Уровень", L"Стрелка", L"Комментарий"})
        headers.push_back(header);

    VWorkbookFile file(GetWorkbookPath(L"%s_oversteps.xlsx"));
    WriteHeaders(file, headers);
    lxw_row_t row = 1;
    for (const VOverstepReportRow& r : oversteps_) {
        const std::vector<const char*> cells = SplitCells(r.cells);
        // With three categories, the degree sits at 11, the speeds at 12 to 14, the restricted
        // speeds at 15 to 17 and the four last texts from 18.
        const size_t degree = kLeadingCells;
        const size_t speeds = degree + 1;
        const size_t restricted = speeds + kCategoryCount;
        const size_t last = restricted + kCategoryCount;
        lxw_col_t col = 0;
        // The columns must follow the headers: 11 leading texts, then norm, value, length, degree
        // and penalty, the shown speeds, the shown restrictions and the last texts.
        for (size_t i = 0; i < kLeadingCells; ++i)
            file.Text(row, col++, cells[i]);
        file.Number(row, col++, r.norm);
        file.Number(row, col++, r.value);
        file.Number(row, col++, r.length);
        file.Text(row, col++, cells[degree]);
        file.Number(row, col++, r.penalty);
        for (size_t i : shown)
            file.Text(row, col++, cells[speeds + i]);
        for (size_t i : shown)
            file.Text(row, col++, cells[restricted + i]);
        for (size_t i = last; i < cells.size(); ++i)
            file.Text(row, col++, cells[i]);
        ++row;
    }
    // An exception before this point leaves the workbook to the destructor, which deletes its
    // temporary file.
    file.Close();
}

void VOverstepReportXLSX::WriteControlWorkbook()
{
    std::stable_sort(controls_.begin(), controls_.end(), RowPlaceLess<VControlReportRow>);

    VWorkbookFile file(GetWorkbookPath(L"%s_control.xlsx"));
    WriteHeaders(file, {L"№", L"Начало км;м", L"Конец км;м", L"Параметр", L"Величина факт/пасп", L"Разница",
                        L"Результат контроля"});
    lxw_row_t row = 1;
    for (const VControlReportRow& r : controls_) {
        // The running number equals the sheet row, so the first control row in coordinate order
        // gets 1.
        file.Number(row, 0, static_cast<double>(row));
        lxw_col_t col = 1;
        // The six cells fill columns 1 to 6 in the order MakeControlRow added them.
        for (const char* cell : SplitCells(r.cells))
            file.Text(row, col++, cell);
        ++row;
    }
    file.Close();
}

void VOverstepReportXLSX::WriteKmWorkbook()
{
    VWorkbookFile file(GetWorkbookPath(L"%s_km.xlsx"));
    WriteHeaders(file, {L"№ км", L"Пров. км", L"Длина", L"Баллы (ГРК)", L"Баллы (крив.)", L"Баллы (доп.)",
                        L"Скорости", L"Ограничения", L"Оценка", L"Комментарий"});
    lxw_row_t row = 1;
    // Kilometre rows are written in Put order and are not sorted.
    for (const VKmReportRow& r : kmRows_) {
        file.Number(row, 0, r.km);
        file.Number(row, 1, r.checkedShare);
        file.Number(row, 2, r.checkedLength);
        file.Number(row, 3, r.mainPoints);
        file.Number(row, 4, r.curvePoints);
        file.Number(row, 5, r.extraPoints);
        file.Text(row, 6, r.speeds);
        file.Text(row, 7, r.restrictions);
        file.Text(row, 8, r.mark);
        file.Text(row, 9, r.description);
        ++row;
    }
    file.Close();
}
