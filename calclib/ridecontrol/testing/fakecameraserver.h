#pragma once

// A stand-in for a rail-gap camera server on 127.0.0.1 at a port the system
// picks, served by a thread of its own. It reads 1024-byte requests, keeps
// every one, and answers each as scripted for its frame number (offset 36),
// else with the default answer: a small picture naming the frame. An answer
// may send fewer bytes than its count, close the connection after its bytes,
// or stay silent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calclib/chain/testing/scriptedserver.h"

class VCalcOptions;
class VImageSource;

namespace testing_support {

// The bytes sent as they are (count included), the connection closed after
// them or kept.
using CameraAnswer = ScriptedReply;

// A well-formed answer carrying the picture.
CameraAnswer CameraPicture(const std::string& picture);
// The count alone, then the given bytes.
CameraAnswer CameraRaw(uint32_t announced, const std::string& bytes = {}, bool close = false);
// Sends nothing and keeps the connection.
CameraAnswer CameraSilent();
// The picture the server sends for a frame without a script.
std::string DefaultCameraPicture(int32_t frame);
// The frame number a request asks for (offset 36).
int32_t RequestedCameraFrame(const std::string& request);
// The whole picture a source holds.
std::string ReadPictureBytes(VImageSource& source);

class FakeCameraServer {
public:
    FakeCameraServer();
    ~FakeCameraServer();
    FakeCameraServer(const FakeCameraServer&) = delete;
    FakeCameraServer& operator=(const FakeCameraServer&) = delete;

    uint16_t GetPort() const;
    // The answer to every later request of the frame.
    void SetAnswer(int32_t frame, CameraAnswer answer);
    // The answer to every later request of a frame without its own.
    void SetDefaultAnswer(CameraAnswer answer);

    // Every request received, whole (1024 bytes each).
    std::vector<std::string> GetRequests() const;
    int GetConnectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Points the options' left and right camera at the servers on 127.0.0.1,
// without a frame shift.
void PointCamerasAt(VCalcOptions& options, const FakeCameraServer& left, const FakeCameraServer& right);

}  // namespace testing_support
