/*
 * Scripts replies for a camera server that runs on a ScriptedTcpServer thread. The free helpers
 * build replies and set up options. FakeCameraServer::Impl records every request and chooses its
 * reply under one mutex, because the server thread calls Record while the test calls SetAnswer,
 * SetDefaultAnswer and GetRequests.
 */
#include "calclib/ridecontrol/testing/fakecameraserver.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "calclib/options/calcoptions.h"
#include "calclib/ridecontrol/imagesource.h"

namespace testing_support {

CameraAnswer CameraPicture(const std::string& picture)
{
    // The count always matches the picture. For "abc" this gives the 4 bytes Le32Bytes makes for 3
    // followed by "abc", 7 bytes in all, and the connection stays open.
    return {Le32Bytes(static_cast<uint32_t>(picture.size())) + picture, false};
}

CameraAnswer CameraRaw(uint32_t announced, const std::string& bytes, bool close)
{
    // The announced count need not match the bytes, so a test can send a short or empty body,
    // optionally followed by a close.
    return {Le32Bytes(announced) + bytes, close};
}

CameraAnswer CameraSilent()
{
    // A value-initialized reply, with no bytes to send.
    return {};
}

std::string DefaultCameraPicture(int32_t frame)
{
    return "picture of frame " + std::to_string(frame);
}

int32_t RequestedCameraFrame(const std::string& request)
{
    int32_t frame = 0;
    // A request shorter than 40 bytes yields frame 0. The 4 bytes are copied in host byte order.
    if (request.size() >= 40)
        std::memcpy(&frame, request.data() + 36, 4);
    return frame;
}

std::string ReadPictureBytes(VImageSource& source)
{
    // The buffer is sized from GetSize before the read, so a source of size 0 gives an empty
    // string.
    std::string bytes(source.GetSize(), '\0');
    source.Read(bytes.data(), bytes.size());
    return bytes;
}

void PointCamerasAt(VCalcOptions& options, const FakeCameraServer& left, const FakeCameraServer& right)
{
    // Both cameras get the same four options. Only the prefix differs, as in
    // LEFT_CAMERA_SERVER_PORT, and the port is written as decimal text.
    for (const auto& [prefix, server] : {std::pair{L"LEFT_CAMERA_", &left}, std::pair{L"RIGHT_CAMERA_", &right}}) {
        const std::wstring p = prefix;
        options.GetOption(p + L"SERVER_ADDRESS").SetValue(L"127.0.0.1");
        options.GetOption(p + L"SERVER_PORT").SetValue(std::to_wstring(server->GetPort()));
        options.GetOption(p + L"SHIFT_POSITIVE").SetValue(L"0");
        options.GetOption(p + L"SHIFT_NEGATIVE").SetValue(L"0");
    }
}

struct FakeCameraServer::Impl {
    // Guards byFrame, fallback and requests between the server thread and the test thread.
    mutable std::mutex mutex;
    std::map<int32_t, CameraAnswer> byFrame;
    std::optional<CameraAnswer> fallback;
    std::vector<std::string> requests;
    // Last: stopped before what its responder reads goes.
    ScriptedTcpServer server{1024, [this](const std::string& request) { return Record(request); }};

    CameraAnswer Record(const std::string& request)
    {
        uint32_t frame = 0;
        // Bytes 36 to 39 are read with byte 39 as the most significant. For example, 05 01 00 00
        // gives 0x105, which is frame 261.
        for (int i = 3; i >= 0; --i)
            frame = frame << 8 | static_cast<unsigned char>(request[36 + i]);
        std::lock_guard<std::mutex> lock(mutex);
        // Every request is kept before its reply is chosen, whatever the reply turns out to be.
        requests.push_back(request);
        // The reply is chosen in this order: the frame's own script, then the default answer, then
        // a picture naming the frame.
        if (auto it = byFrame.find(static_cast<int32_t>(frame)); it != byFrame.end())
            return it->second;
        if (fallback)
            return *fallback;
        return CameraPicture(DefaultCameraPicture(static_cast<int32_t>(frame)));
    }
};

FakeCameraServer::FakeCameraServer() : impl_(std::make_unique<Impl>()) {}

FakeCameraServer::~FakeCameraServer() = default;

uint16_t FakeCameraServer::GetPort() const
{
    return impl_->server.GetPort();
}

void FakeCameraServer::SetAnswer(int32_t frame, CameraAnswer answer)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // A later call for the same frame replaces the earlier script.
    impl_->byFrame[frame] = std::move(answer);
}

void FakeCameraServer::SetDefaultAnswer(CameraAnswer answer)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->fallback = std::move(answer);
}

std::vector<std::string> FakeCameraServer::GetRequests() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Returns a copy, so the test can read it while the server keeps appending.
    return impl_->requests;
}

int FakeCameraServer::GetConnectionCount() const
{
    return impl_->server.GetConnectionCount();
}

}  // namespace testing_support
