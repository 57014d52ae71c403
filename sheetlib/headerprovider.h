#pragma once

// The header line of a kilometre sheet: the car, the program, the shift, the
// a-priori data and the kilometre's time and directions in one line, composed
// whenever the header element paints.
//
// Who fills what: the processor at its start (vehicle, chief, ride time and
// kind, source, a-priori date) and per kilometre (kmTime, per page the
// duplicate flag); each sheet's DrawKm (instruction, directions, comment).

#include <cstdint>
#include <string>

#include "baselib/vtime.h"
#include "grlib/textprovider.h"

class VMVHeaderProvider : public VTextProvider {
public:
    // All texts empty, numbers 0; the kilometre time is `now` until the
    // first kilometre sets it.
    VMVHeaderProvider(const VTime& now, std::wstring versionText);

    uint64_t GetCount() const override { return 1; }
    // The one line, whatever the index.
    std::wstring GetText(uint64_t i) const override;

    std::wstring vehicleName;
    std::wstring vehicleMaker;
    std::wstring vehicleModel;
    std::wstring instruction;
    std::wstring chief;
    VTime rideTime = VTime::Zero();
    int kmDirection = 0;
    std::wstring source;
    int frameDirection = 0;
    bool duplicate = false;
    std::wstring aprinfoDate;
    std::wstring comment;
    std::wstring rideKind;
    VTime kmTime;

private:
    std::wstring versionText_;
};
