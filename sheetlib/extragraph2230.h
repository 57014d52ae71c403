#pragma once

// The sheet of additional parameters by 2230: for one kilometre the gauge,
// the gauge difference, and for the right and the left rail the rail cant,
// the inclination of the rolling surface, the side wear and the rail gaps,
// each pair under one group name, with the gauge deviations in the gauge
// row; under the kilometre strip and above the events. Its layout depends on
// no option: SCALE and INVERSE_X_AXIS set the x axis, the instruction the
// numeric labels; DrawKm asks the options that choose its data at every
// kilometre.
//
// Errors: a missing situation or option raises; the processor catches what
// DrawKm raises and empties the lists that were filled so far.
//
// Threads: the ride thread only.

#include <memory>
#include <string>
#include <vector>

#include "sheetlib/extrasheet.h"

class VDataProvider;
class VMVOverstepData;
class VVectorData;

class VMVExtraGraph2230 : public VMVExtraSheet {
public:
    // The situation of the environment is required (its a-priori data give
    // the coordinates).
    VMVExtraGraph2230(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& fileBase,
                      VSheetEnvironment environment);
    ~VMVExtraGraph2230() override;

    void DrawKm(const VMVKmData& km, const VSituation& situation) override;
    void ClearData() override;

    // The sheet's own lists, for the tests and the benchmark.
    enum class List {
        Gauge,
        GaugeDifference,
        LeftCant,
        RightCant,
        LeftInclination,
        RightInclination,
        LeftWear,
        RightWear,
        LeftGaps,
        RightGaps,
        GaugeOversteps,
    };
    const VDataProvider& GetList(List list) const;
    // The areas and axes by their names ("km", "gauge", "diff", "cantLeft",
    // "cantRight", "cantGroup", "inclinationLeft", "inclinationRight",
    // "inclinationGroup", "wearLeft", "wearRight", "wearGroup", "gapLeft",
    // "gapRight", "gapGroup", "events", "overlay"; "K1", "G", "D", "CL",
    // "CR", "NL", "NR", "WL", "WR", "ZL", "ZR", "EV", "OV"); null for any
    // other name.
    std::shared_ptr<VArea> GetArea(const std::wstring& name) const;
    std::shared_ptr<VAxes> GetAxes(const std::wstring& name) const override;

private:
    void BuildAreas();
    void BuildAxes();
    void BuildProviders();
    void BuildElements();

    std::shared_ptr<VArea> gaugeArea_, diffArea_, cantLeftArea_, cantRightArea_, cantGroupArea_,
        inclinationLeftArea_, inclinationRightArea_, inclinationGroupArea_, wearLeftArea_, wearRightArea_,
        wearGroupArea_, gapLeftArea_, gapRightArea_, gapGroupArea_;
    std::shared_ptr<VAxes> gaugeAxes_, diffAxes_, cantLeftAxes_, cantRightAxes_, inclinationLeftAxes_,
        inclinationRightAxes_, wearLeftAxes_, wearRightAxes_, gapLeftAxes_, gapRightAxes_;

    std::shared_ptr<VVectorData> gauge_, gaugeDifference_, cantLeft_, cantRight_, inclinationLeft_,
        inclinationRight_, wearLeft_, wearRight_;
    std::shared_ptr<VDequeData> gapsLeft_, gapsRight_;
    std::shared_ptr<VMVOverstepData> gaugeOversteps_;
};
