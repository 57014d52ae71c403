#pragma once

// The rail-profile unit's under-car picture at a deviation's point, fetched
// once, when the source is made, from the unit's picture server (the same
// server as its data: PPR_SERVER_ADDRESS and PPR_SERVER_PORT). The query is
// the unit's 8-byte query: the deviation's file code, its frame code and
// the source's query word.
//
// Errors: an empty address or port is logged and leaves the source without
// connection and picture; a failed resolution or connection leaves the
// constructor (naming "resolve" or "connect"); a failed fetch (the server
// silent past the time-out, closing early, a count above the cap) and a
// frame the server does not have are logged at level error and leave the
// source without a picture.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "calclib/ridecontrol/imagesource.h"
#include "calclib/ridecontrol/imagetransfer.h"

class VBasicOverstep;
class VCalcOptions;

// "%4i_%02i_%02i_%02i_%02i" of the packed time of a file code: bits 20-31
// the year, 16-19 the month, 11-15 the day, 6-10 the hour, 0-5 the minute.
std::wstring FormatPprFileCode(uint32_t fileCode);

class VImageSourcePPR : public VImageSource {
public:
    // The deviation must not be null (the null-pointer error otherwise).
    // The options are read here and not kept.
    VImageSourcePPR(std::shared_ptr<const VBasicOverstep> overstep, uint16_t queryWord, const VCalcOptions& options,
                    std::chrono::milliseconds timeout = kImageTimeout);

    uint64_t GetSize() const override { return picture_.GetSize(); }
    std::istream& Read(char* buffer, size_t n) override { return picture_.Read(buffer, n); }
    std::istream& GetStream() override { return picture_.GetStream(); }
    // "PPR_<file code text>[<frame code>]".
    std::wstring GetName() const override;
    // The deviation's railway coordinate, "<km> км <m> м".
    std::wstring GetCoordText() const override;
    // The deviation's counter.
    std::wstring GetFrameText() const override;
    // Now, "dd.mm.yyyy hh:mm:ss".
    std::wstring GetDateText() const override;
    // "<direction>-<way>".
    std::wstring GetWayText() const override;
    // "<way text> <deviation's description> [<frame text>]".
    std::wstring GetCaption() const override;
    bool HasRuler() const override { return false; }
    double GetRulerScale() const override { return 1.0; }
    bool IsHorizontal() const override { return false; }
    void Previous() override {}
    void Next() override {}
    void Accept() override {}
    int64_t GetIndex() const override { return -1; }
    void SetIndex(int64_t) override {}

    bool IsConnected() const { return transfer_.IsConnected(); }

private:
    void FetchOverstepFrame();

    VImageTransfer transfer_;
    uint16_t queryWord_;
    VImagePicture picture_;
    std::shared_ptr<const VBasicOverstep> overstep_;
};
