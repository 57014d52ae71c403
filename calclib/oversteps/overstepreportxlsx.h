#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "baselib/processing.h"
#include "calclib/oversteps/stagesummaries.h"

class VBasicOverstep;
class VDetectOptions;
class VMVKmData;
class VTrackSituation;

// The report stage of a ride's kilometres: it keeps one row per kilometre
// and picks the deviations of the deviation and control workbooks; when it
// is destroyed at the end of the ride it writes the three XLSX workbooks
// "<base>_oversteps.xlsx", "<base>_control.xlsx" and "<base>_km.xlsx" into
// its folder.
//
// Errors: Put raises what the kilometre's queries raise; the kilometre then
// has no row. A workbook that cannot be written is logged at level error
// with its file and the next one is still written; no exception leaves the
// destructor. Each workbook is written under a temporary name and renamed
// into place, so a failed one leaves no partial file. The stage keeps the
// rows' texts and values, never the kilometres or their deviations.
//
// Threads: Put runs on the thread that pumps the chain; the destructor where
// the last reference goes. One thread at a time; no lock.

// One row of the kilometre workbook.
struct VKmReportRow {
    int32_t km = 0;
    // The checked length over the weight length, to three decimals.
    double checkedShare = 0;
    double checkedLength = 0;
    int32_t mainPoints = 0;
    int32_t curvePoints = 0;
    int32_t extraPoints = 0;
    std::wstring speeds;
    std::wstring restrictions;
    // "Н", "У", "Х", "О" for the marks 2 to 5, else "-".
    std::wstring mark;
    std::wstring description;
};

// A deviation of the deviation workbook as its row shows it, made when it
// was picked, so that the report keeps no deviation until the ride ends.
struct VOverstepReportRow {
    // The place the rows are ordered by.
    double coord = 0;
    // The train categories whose speed the deviation carries, bit per
    // category.
    uint32_t speedCategories = 0;
    double norm = 0;
    double value = 0;
    double length = 0;
    double penalty = 0;
    // The texts of the row's text columns in UTF-8, each ended by a zero:
    // the eleven before the norm, the degree, the speed of every category,
    // the restricted speed of every category, the four last.
    std::string cells;
};

// A deviation of the control workbook as its row shows it, made when it was
// picked: its coordinates of the smaller and larger end ("km;m"), the kind,
// "value/norm", the difference and the comment, in UTF-8, each ended by a
// zero.
struct VControlReportRow {
    double coord = 0;
    std::string cells;
};

class VOverstepReportXLSX : public VDataIn<std::shared_ptr<VMVKmData>>, public VOverstepWorkbookWriter {
public:
    using OverstepPtr = std::shared_ptr<VBasicOverstep>;

    // The ride's decoding modes (the built-in defaults when empty) and its
    // track situation, which must outlive the stage. The weight policy of
    // the kilometres is the tuning value KM_LENGTH_WEIGHT_POLICY.
    VOverstepReportXLSX(std::wstring folder, std::wstring baseName, std::shared_ptr<const VDetectOptions> options,
                        const VTrackSituation& situation);
    // The same with the weight policy given.
    VOverstepReportXLSX(std::wstring folder, std::wstring baseName, std::shared_ptr<const VDetectOptions> options,
                        const VTrackSituation& situation, int lengthWeightPolicy);
    ~VOverstepReportXLSX() override;

    // Adds the kilometre's row, then picks its deviations in queue order:
    // those of the assessed types that are not excluded, or are excluded as
    // "Не оценивается" or "Близкое к предельному", for the deviation
    // workbook; those of the control-section types, excluded or not, for
    // the control workbook.
    void Put(const std::shared_ptr<VMVKmData>& km) override;

    // Each writes its workbook; std::runtime_error naming the file when it
    // cannot.
    void WriteOverstepsWorkbook() override;
    void WriteControlWorkbook() override;
    void WriteKmWorkbook() override;

    const std::deque<VOverstepReportRow>& GetOversteps() const { return oversteps_; }
    const std::deque<VControlReportRow>& GetControlRows() const { return controls_; }
    const std::deque<VKmReportRow>& GetKmRows() const { return kmRows_; }
    // The file a workbook of the pattern ("%s_km.xlsx" ...) is written to.
    std::wstring GetWorkbookPath(const wchar_t* pattern) const;

private:
    VOverstepReportRow MakeOverstepRow(const VBasicOverstep& o) const;
    VControlReportRow MakeControlRow(const VBasicOverstep& o) const;
    // The length the checked length of a kilometre is weighed against.
    double GetWeightLength(const VMVKmData& km) const;

    std::deque<VOverstepReportRow> oversteps_;
    std::deque<VControlReportRow> controls_;
    std::deque<VKmReportRow> kmRows_;
    std::wstring folder_;
    std::wstring baseName_;
    const VTrackSituation& situation_;
    int lengthWeightPolicy_;
    // Read of the ride's decoding modes once: KM_WEIGHT_KVLP_STYLE is "Да",
    // the instruction is "ЦДИ-436/р", the car's name (VPS).
    bool firstLastWeight_ = false;
    bool cdi436_ = false;
    std::wstring carNumber_;
};
