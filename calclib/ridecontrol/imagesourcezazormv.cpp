/*
 * Builds the rail-gap camera sources and the requests they send. The constructor picks the camera
 * side, reads that camera's server, shift, scale and orientation options, then connects and
 * fetches. Previous and Next move the shift by five frames and fetch again. Each fetch sends a
 * VImageRequest for the frame plus the current shift.
 */
#include "calclib/ridecontrol/imagesourcezazormv.h"

#include "baselib/log.h"
#include "baselib/speeds.h"
#include "calclib/options/calcoptions.h"

VImageRequest::VImageRequest(int32_t frame)
{
    // Example: frame 258 puts the bytes 2, 1, 0, 0 at offsets 36 to 39; frame -1 puts four 0xFF
    // bytes there.
    const auto word = static_cast<uint32_t>(frame);
    for (size_t i = 0; i < 4; ++i)
        bytes_[kFrameOffset + i] = static_cast<unsigned char>(word >> (8 * i));
}

VImageSourceZazorMV::VImageSourceZazorMV(int moveDirection, int carOrientation, int side, int frame,
                                         const VCalcOptions& options, std::chrono::milliseconds timeout)
    : transfer_(timeout),
      moveDirection_(moveDirection),
      carOrientation_(carOrientation),
      frame_(frame),
      cameraSide_(side == -1 ? -1 : 1),
      requestedSide_(side)
{
    // cameraSide_ starts as the requested side normalised to -1 or 1 and is switched to the other
    // camera when direction and orientation are opposite.
    if (AreOppositeDirections(moveDirection_, carOrientation_))
        cameraSide_ = ReverseDirection(cameraSide_);
    const std::wstring prefix = cameraSide_ == -1 ? L"LEFT_CAMERA_" : L"RIGHT_CAMERA_";
    const std::wstring& address = options.GetOption(prefix + L"SERVER_ADDRESS").GetValue();
    const std::wstring& port = options.GetOption(prefix + L"SERVER_PORT").GetValue();
    // Only a car orientation of exactly 1 selects the positive shift option; any other value
    // selects the negative one.
    shift_ = options.GetOption(prefix + (carOrientation_ == 1 ? L"SHIFT_POSITIVE" : L"SHIFT_NEGATIVE")).GetInt();
    scale_ = options.GetOption(prefix + L"SCALE").GetDouble();
    horizontal_ = options.GetOption(prefix + L"ORIENTATION").IsValue(L"Горизонтальная");
    transfer_.Connect(address, port);
    Fetch();
}

void VImageSourceZazorMV::Fetch()
{
    // Wrapping, as the 32-bit field of the request would.
    const auto requested = static_cast<int32_t>(static_cast<uint32_t>(frame_) + static_cast<uint32_t>(shift_));
    // Example: frame 1000 with a shift of -5 asks for frame 995.
    const VImageRequest request(requested);
    std::string bytes = transfer_.Fetch(request.data(), request.size());
    if (bytes.empty()) {
        // Network failures are not caught here; they leave Fetch, and with it the constructor or
        // the step.
        VLogStream(VLOG_ERROR) << L"Запрошенный кадр не обнаружен (" << requested << L")";
        return;
    }
    picture_.Replace(std::move(bytes));
}

void VImageSourceZazorMV::Previous()
{
    // The shift is changed before the fetch and stays changed even if the fetch throws.
    shift_ -= 5;
    Fetch();
}

void VImageSourceZazorMV::Next()
{
    shift_ += 5;
    Fetch();
}

std::wstring VImageSourceZazorMV::GetName() const
{
    // Uses the requested side rather than the camera side, so the name follows the rail that was
    // asked for.
    return L"zazor_" + std::to_wstring(frame_) + (requestedSide_ == -1 ? L"_left" : L"_right");
}
