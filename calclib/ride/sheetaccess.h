#pragma once

// What the ride processor needs of the kilometre sheets and of the print
// queue. Both belong to libraries above this one (the sheets draw, the
// queue prints), which implement these interfaces and hand the processor a
// maker of the sheets and the queue; tests use fakes that keep what they are
// handed.
//
// Threads: the ride thread only, like the processor.

#include <functional>
#include <memory>
#include <string>

#include "baselib/processing.h"
#include "baselib/vtime.h"

class VMVKmData;
class VSituation;
struct VRideContext;

// One drawn page of a sheet, as the sheets hand it to printing; what it
// holds is the sheets' and the queue's affair.
class VSheetPage {
public:
    virtual ~VSheetPage() = default;
};

using VSheetPagePtr = std::shared_ptr<const VSheetPage>;

// The three kilometre sheets (geometry, additional parameters and the 2230
// form of them) as one stage: rated kilometres in, drawn pages out. A sheet
// whose printing switch is off is not handed to printing.
class VSheetProcessorAccess : public VDataProcessor<std::shared_ptr<VMVKmData>, VSheetPagePtr> {
public:
    virtual void SetPrintGeometry(bool print) = 0;
    virtual void SetPrintExtra(bool print) = 0;
    virtual void SetPrintExtra2230(bool print) = 0;
};

// The print queue of the ride's sheets.
using VPrintQueueAccess = VDataIn<VSheetPagePtr>;

// What the sheets of one route section are made with.
struct VSheetStart {
    std::wstring rideFolder;
    std::wstring recordingFolder;
    std::wstring rideFileName;
    VTime rideStart;
    std::wstring sourceText;      // the ride's data source
    std::wstring aprinfoVersion;  // the situation's a-priori version text
    std::wstring rideKind;        // "Раб.", "Контр.", ... "Неизв."
    std::wstring vps;
    std::wstring vpsVendor;
    std::wstring vpsModel;
    // The section's ride context (option snapshot, coordinate correction,
    // printing switches) and track situation, both living as long as the
    // section's stages.
    std::shared_ptr<const VRideContext> context;
    const VSituation* situation = nullptr;
};

using VSheetMaker = std::function<std::shared_ptr<VSheetProcessorAccess>(const VSheetStart&)>;
