#pragma once

// The geometry sheet ("ГРК"): per kilometre the longitudinal level of both
// rails, the gauge, the alignment of both rails and the cross level against
// their zero lines and norms, with the deviations marked on their strips,
// the ANP, PSI, tap and gauge-taper marks, the rail gaps and PPR switch
// marks, over the kilometre strip of the base and above its events.
//
// What shapes the drawing (INSTRUCTION, SCALE, developer mode, the x
// direction) is read when the sheet is made; what chooses the data (the
// USE_ options, SHOW_DEGREE1_GEOMETRY, the PPR switch options) at every
// kilometre, from the ride's option snapshot.
//
// Errors: DrawKm raises what the extractors, the situation or the
// coordinate correction's lock raise; the lists then keep what was added
// until ClearData, which the processor calls on every way out.
//
// Threads: the ride thread only; the coordinate correction's mutex is held
// around each message copy and nothing else is locked.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sheetlib/mvgraph.h"

class VMVOverstepData;
class VPointExtractors;
class VVectorData;

// The graph strips of the sheet, which are also its deviation lists.
enum class VGeometryStrip : size_t { LeftPit, RightPit, Gauge, LeftRich, RightRich, Level, Count };

// The sheet's point lists, in the order DrawKm's frame loop names them.
enum class VGeometryPoints : size_t {
    LeftPit,
    RightPit,
    Gauge,
    LeftRich,
    RightRich,
    LeftRichSecond,
    RightRichSecond,
    Level,
    LevelOverstep,
    PlanZero,
    LevelZero,
    PassportPlanZero,
    PassportLevelZero,
    PassportNorm,
    WearNorm,
    WideningNorm,
    NarrowingNorm,
    SymmetricPlanZero,
    LeftRichFromZero,
    RightRichFromZero,
    LevelFromZero,
    ComputedBoth,
    ComputedLeft,
    ComputedRight,
    LevelGraphLeft,
    LevelGraphRight,
    Count
};

// The sheet's mark lists.
enum class VGeometryMarks : size_t { ZazorLeft, ZazorRight, SwitchLeft, SwitchRight, Anp, Psi, Tap, GaugeTaper, Count };

// The axes of the sheet, in the order they are made.
enum class VGeometryAxes : size_t { K1, K2, K3, L, R, G, AL, AR, LV, N, EV, OV, Count };

// One constant line as it was made: its axes, value, label and clip flags.
struct VGeometryConstantLine {
    VGeometryAxes axes;
    double value;
    std::wstring label;
    int clip;
};

class VMVGeometryGraph : public VMVGraph {
public:
    VMVGeometryGraph(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& fileBase,
                     VSheetEnvironment environment);
    ~VMVGeometryGraph() override;

    void DrawKm(const VMVKmData& km, const VSituation& situation) override;
    // The common providers, every list of the sheet, markData2 and markData3.
    void ClearData() override;
    bool IsPrintRequired(const VMVKmData& km) const override;
    bool IsSaveRequired(const VMVKmData& km) const override;

    // What the sheet was made of, for the tests and the benchmark.
    const VVectorData& GetPoints(VGeometryPoints list) const;
    const VDequeData& GetMarks(VGeometryMarks list) const;
    const VMVOverstepData& GetOversteps(VGeometryStrip strip) const;
    const std::shared_ptr<VArea>& GetStripArea(VGeometryStrip strip) const;
    const std::shared_ptr<VArea>& GetAnpArea() const { return anpArea_; }
    const std::shared_ptr<VAxes>& GetAxes(VGeometryAxes axes) const;
    const std::vector<std::shared_ptr<VAreaSizer>>& GetSizers() const { return sizers; }
    // The numbers of the elements made, in the order added.
    const std::vector<int>& GetElementNumbers() const { return elementNumbers_; }
    const std::vector<VGeometryConstantLine>& GetConstantLines() const { return constantLines_; }
    const VUserTextProvider& GetStageText() const { return *stageText; }
    const VUserTextProvider& GetSummaryText() const { return *summaryText; }
    const VDequeData& GetLineData() const { return *lineData; }

protected:
    const VSheetNames& GetNames() const override { return kGeometrySheetNames; }

private:
    void MakeAreas(bool cdi);
    void MakeAxes(bool cdi, int scaleIndex);
    void MakeProviders();
    void MakeElements(bool cdi, bool cp617, int scaleIndex);
    void MakeConstantLines(int scaleIndex);
    void FillFrames(const VMVKmData& km, const VSituation& situation);
    void FillOversteps(const VMVKmData& km);
    void AddCorrectionMessages(const VMVKmData& km, const VSituation& situation);
    void AddCorrectionEvents(const VMVKmData& km, const VSituation& situation);

    std::unique_ptr<VPointExtractors> extractors_;
    std::array<std::shared_ptr<VArea>, size_t(VGeometryStrip::Count)> stripAreas_;
    std::shared_ptr<VArea> anpArea_;
    std::array<std::shared_ptr<VAxes>, size_t(VGeometryAxes::Count)> axes_;
    std::array<std::shared_ptr<VVectorData>, size_t(VGeometryPoints::Count)> points_;
    std::array<std::shared_ptr<VDequeData>, size_t(VGeometryMarks::Count)> marks_;
    std::array<std::shared_ptr<VMVOverstepData>, size_t(VGeometryStrip::Count)> oversteps_;
    std::vector<int> elementNumbers_;
    std::vector<VGeometryConstantLine> constantLines_;
};
