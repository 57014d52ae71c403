#pragma once

// The camera pictures of a ride list's row, decided without a window: which
// pictures a deviation or a rail gap asks for (the rail-profile picture of
// a deviation, or the two under-car cameras at its or the gap's frame),
// the texts the viewer shows beside them, and the fetch that makes the
// image sources. Each camera is asked on its own: a camera that fails is
// logged and leaves its side without a picture, and the other side is
// still asked.
//
// Errors: none thrown; a source that cannot be made is logged at level
// error and left empty.
//
// Threads: the requests are made on the window's thread (they read the
// shared deviation, whose fields no thread changes once it is published);
// FetchPictures runs on any thread with its own copy of the options.

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "calclib/ridecontrol/imagetransfer.h"

class VBasicOverstep;
class VCalcOptions;
class VImageSource;
struct VZazorRow;

enum class VPictureKind {
    // The rail-profile unit's picture of a deviation, one picture.
    RailProfile,
    // The left and the right under-car camera at a frame.
    UnderCar,
};

// How a failure to make a side's source is logged: the text alone for an
// exception of unknown kind, the text before the reason for a standard one.
struct VPictureFailureTexts {
    std::wstring plain;
    std::wstring beforeReason;
};

std::wstring MakePictureFailureText(const VPictureFailureTexts& texts, const std::exception* error);

// What to fetch for a row and how the viewer shows it.
struct VPictureRequest {
    VPictureKind kind = VPictureKind::UnderCar;
    // The deviation of a rail-profile picture.
    std::shared_ptr<const VBasicOverstep> overstep;
    // The frame the cameras are asked for, and how the car ran there.
    int32_t counter = 0;
    int32_t moveDirection = 0;
    int32_t carOrientation = 0;
    VPictureFailureTexts leftFailure;
    VPictureFailureTexts rightFailure;
    std::wstring title;
    std::vector<std::wstring> leftLines;
    std::vector<std::wstring> rightLines;
};

// The sources made: the rail-profile picture on the left alone; a side
// that failed is null.
struct VPictureSources {
    std::shared_ptr<VImageSource> left;
    std::shared_ptr<VImageSource> right;
};

// Mode 1 the rail-profile picture, 0 (any other) the under-car cameras of
// the deviation. A direction or orientation of 0 is logged and asked with.
VPictureRequest MakeOverstepPictureRequest(std::shared_ptr<const VBasicOverstep> overstep, int mode);
// The under-car cameras at a rail gap; a direction or orientation of 0 is
// logged ("Для зазора в точке 1234.50 ...") and asked with.
VPictureRequest MakeZazorPictureRequest(const VZazorRow& row);

// The viewer's line of a rail gap of one side: "Зазор: 2.7 мм", "Зазор: -1 мм"
// for none.
std::wstring MakeGapLine(float gap);

// Makes the sources, each side on its own (the query word of a rail-profile
// picture is 0); what fails is logged with the request's texts.
VPictureSources FetchPictures(const VPictureRequest& request, const VCalcOptions& options,
                              std::chrono::milliseconds timeout = kImageTimeout);
