#pragma once

// The sheet of additional parameters by instruction 436: for one kilometre
// the plan curvature (or the horizontal acceleration), the gauge, the gauge
// difference, the side wear, the rail gaps of both rails with magnetic gaps
// and butt straps, and the profile unevenness, under the kilometre strip and
// above the events, with the wear deviations in the wear strip and the
// deviations of the unbalanced acceleration in a thin strip of their own.
//
// What the page looks like is fixed when the sheet is made, from the ride's
// options (SCALE, INSTRUCTION, the acceleration mode), the situation's order
// speeds and the tuning switches (SHOW_DIFF_WIDTH, INVERSE_X_AXIS); DrawKm
// asks the options that choose data again at every kilometre, so a kilometre
// may fill a list no element draws.
//
// Errors: a missing situation or option raises; the processor catches what
// DrawKm raises and empties the lists that were filled so far.
//
// Threads: the ride thread only.

#include <memory>
#include <string>
#include <vector>

#include "baselib/constset.h"
#include "sheetlib/extrasheet.h"

class VDataProvider;
class VMVOverstepData;
class VTrackSituation;
class VVectorData;

// The seventeen type codes whose deviations the sheet lists among its
// events: wear ("Изн", "крив. изн."), gaps ("Заз.лв", "Заз.пр", "зазоры"),
// profile ("Нер.Проф.", "неровности"), the actual curve ("кривая факт."),
// the deviations of wear and gaps ("Откл. изн.лв" to "Откл. заз.магн.пр"),
// the unbalanced accelerations ("УДНг", "УДНв") and "НШ".
inline constexpr auto ExtraSheetEventTypes =
    MakeConstSet<uint32_t>(4, 97, 21, 22, 99, 90, 100, 95, 68, 69, 70, 71, 72, 73, 20100, 20101, 83);

class VMVExtraGraph : public VMVExtraSheet {
public:
    // The situation of the environment is required (its order speeds decide
    // the acceleration mode, its a-priori data the coordinates).
    VMVExtraGraph(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& fileBase,
                  VSheetEnvironment environment);
    ~VMVExtraGraph() override;

    void DrawKm(const VMVKmData& km, const VSituation& situation) override;
    void ClearData() override;

    // APPLY_PLAN_PROFILE_OVERSTEPS and SHOW_ACCELERATION_HORIZONTAL_GRAPH
    // "Да" and the situation has order speeds; asked anew at every use.
    bool IsAccelerationMode(const VTrackSituation& situation) const;

    // The sheet's own lists, for the tests and the benchmark.
    enum class List {
        Curvature,
        Acceleration,
        Gauge,
        GaugeDifference,
        Wear,
        WearAboveBase,
        LeftGaps,
        RightGaps,
        LeftMagneticGaps,
        RightMagneticGaps,
        Profile,
        LeftButtStraps,
        RightButtStraps,
        WearOversteps,
        AnpOversteps,
    };
    const VDataProvider& GetList(List list) const;
    // The areas and axes by their names ("plan", "gauge", "diff", "wear",
    // "gapLeft", "gapRight", "profile", "anp", "km", "events", "overlay";
    // "K1", "K2", "K3", "A", "P", "G", "D", "W", "N", "ZL", "ZR", "PR",
    // "EV", "OV"); null when the sheet has not made it.
    std::shared_ptr<VArea> GetArea(const std::wstring& name) const;
    std::shared_ptr<VAxes> GetAxes(const std::wstring& name) const override;

private:
    void BuildAreas();
    void BuildAxes();
    void BuildProviders();
    void BuildElements();
    // The options DrawKm reads for one kilometre.
    struct KmOptions;
    KmOptions ReadKmOptions(const VSituation& situation) const;

    // Made with the sheet: whether the gauge-difference strip exists and
    // whether the plan strip shows the acceleration.
    bool diffWidth_ = true;
    bool accelerationStrip_ = false;

    std::shared_ptr<VArea> planArea_, gaugeArea_, diffArea_, wearArea_, gapLeftArea_, gapRightArea_, profileArea_,
        anpArea_;
    std::shared_ptr<VAxes> accelerationAxes_, planAxes_, gaugeAxes_, diffAxes_, wearAxes_, anpAxes_, gapLeftAxes_,
        gapRightAxes_, profileAxes_;

    std::shared_ptr<VVectorData> curvature_, acceleration_, gauge_, gaugeDifference_, wear_, wearAboveBase_;
    std::shared_ptr<VDequeData> gapsLeft_, gapsRight_, magneticGapsLeft_, magneticGapsRight_;
    std::shared_ptr<VVectorData> profile_;
    std::shared_ptr<VDequeData> buttStrapsLeft_, buttStrapsRight_;
    std::shared_ptr<VMVOverstepData> wearOversteps_, anpOversteps_;
};
