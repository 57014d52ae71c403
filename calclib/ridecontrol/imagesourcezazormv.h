#pragma once

// A rail-gap camera's picture at a frame number, fetched from the camera
// server of its side when the source is made and again on every step of 5
// frames back or forward. The side asked for is the side of the car; when
// the car runs against its orientation (movement direction and car
// orientation of opposite signs) the other side's camera sees that rail, so
// its options and server are used. The request is 1024 bytes: two empty
// texts and, at offset 36, the frame number plus the camera's shift.
//
// Errors: a failed resolution, connection or fetch (the server silent past
// the time-out, closing early, a count above the cap) leaves the
// constructor or the step as the network's error naming the step; a frame
// the server does not have is logged at level error and the picture kept.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "calclib/ridecontrol/imagesource.h"
#include "calclib/ridecontrol/imagetransfer.h"

class VCalcOptions;

// The request to a rail-gap camera server, 1024 bytes: a text of 20 and
// one of 16 narrow characters, always sent empty (zero), the little-endian
// 32-bit frame number at offset 36, and zero to the end.
class VImageRequest {
public:
    static constexpr size_t kSize = 1024;
    static constexpr size_t kFrameOffset = 36;

    explicit VImageRequest(int32_t frame);

    const unsigned char* data() const { return bytes_.data(); }
    static constexpr size_t size() { return kSize; }

private:
    std::array<unsigned char, kSize> bytes_{};
};

class VImageSourceZazorMV : public VImageSource {
public:
    // Movement direction 1 or -1 (any other value: not known, no
    // mirroring), car orientation 1 or -1, requested side -1 left and
    // anything else right. The options are read here and not kept.
    VImageSourceZazorMV(int moveDirection, int carOrientation, int side, int frame, const VCalcOptions& options,
                        std::chrono::milliseconds timeout = kImageTimeout);

    uint64_t GetSize() const override { return picture_.GetSize(); }
    std::istream& Read(char* buffer, size_t n) override { return picture_.Read(buffer, n); }
    std::istream& GetStream() override { return picture_.GetStream(); }
    // "zazor_<frame>_left" or "..._right" by the side asked for.
    std::wstring GetName() const override;
    std::wstring GetCoordText() const override { return L"Недоступно"; }
    // The frame number, without the shift.
    std::wstring GetFrameText() const override { return std::to_wstring(frame_); }
    std::wstring GetDateText() const override { return L"Вернуть текущую дату"; }
    std::wstring GetWayText() const override { return L"Недоступно"; }
    std::wstring GetCaption() const override { return L"Недоступно"; }
    bool HasRuler() const override { return true; }
    double GetRulerScale() const override { return scale_; }
    bool IsHorizontal() const override { return horizontal_; }
    // The shift by -5 or +5 (kept by the source only), then a fetch.
    void Previous() override;
    void Next() override;
    void Accept() override {}
    int64_t GetIndex() const override { return -1; }
    void SetIndex(int64_t) override {}

    // -1 left, 1 right: the camera whose options and server are used.
    int GetCameraSide() const { return cameraSide_; }
    int GetShift() const { return shift_; }

private:
    void Fetch();

    VImageTransfer transfer_;
    VImagePicture picture_;
    int moveDirection_;
    int carOrientation_;
    int frame_;
    int cameraSide_;
    int requestedSide_;
    double scale_ = 0;
    bool horizontal_ = false;
    int shift_ = 0;
};
