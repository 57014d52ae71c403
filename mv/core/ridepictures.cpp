/*
 * Builds the picture requests for a deviation row or a rail-gap row, then turns a request into
 * image sources. A request carries the frame counter, the direction, the orientation, the viewer's
 * title and side lines, and the failure texts of each side. FetchPictures reads only the request
 * and the options, so a request can be made on the window's thread and fetched on another. Each
 * side's source is made inside MakeSide, which turns any exception into an error log line and a
 * null source, so a failing left camera never stops the right one from being asked.
 */
#include "mv/core/ridepictures.h"

#include <sstream>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/waycoord.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/ridecontrol/imagesourceppr.h"
#include "calclib/ridecontrol/imagesourcezazormv.h"
#include "mv/core/ridelistrows.h"

namespace {

const wchar_t* const kCameraError = L"Ошибка при получении изображения подвагонной камеры";

// The side suffix goes before the full stop: " (левая нить)" gives "…камеры (левая нить)." when
// there is no reason, and "…камеры (левая нить). " when a reason follows.
VPictureFailureTexts CameraFailure(const std::wstring& side)
{
    const std::wstring text = std::wstring(kCameraError) + side;
    return {text + L".", text + L". "};
}

// Runs the factory and returns its source; any exception, standard or of unknown kind, is logged
// with that side's texts and becomes a null return instead of leaving the function.
std::shared_ptr<VImageSource> MakeSide(const VPictureFailureTexts& failure, const auto& make)
{
    try {
        return make();
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(MakePictureFailureText(failure, &e), VLOG_ERROR));
    } catch (...) {
        VLog::Instance().Write(VLogRecord(MakePictureFailureText(failure, nullptr), VLOG_ERROR));
    }
    return nullptr;
}

}  // namespace

std::wstring MakePictureFailureText(const VPictureFailureTexts& texts, const std::exception* error)
{
    // A standard exception's what() text, widened, follows beforeReason; with no exception object
    // only the plain text is used.
    return error ? texts.beforeReason + StringToWString(error->what()) : texts.plain;
}

VPictureRequest MakeOverstepPictureRequest(std::shared_ptr<const VBasicOverstep> overstep, int mode)
{
    VPictureRequest request;
    const VBasicOverstep& d = *overstep;
    const std::wstring text = d.GetDebugString();
    if (d.GetMoveDirection() == 0)
        VLog::Instance().Write(
            VLogRecord(L"Для отступления " + text + L" не указано направление движения", VLOG_ERROR));
    if (d.GetCarOrientation() == 0)
        VLog::Instance().Write(VLogRecord(L"Для отступления " + text + L" не указана ориентация вагона", VLOG_ERROR));
    request.kind = mode == 1 ? VPictureKind::RailProfile : VPictureKind::UnderCar;
    request.counter = d.GetDpp();
    request.moveDirection = d.GetMoveDirection();
    request.carOrientation = d.GetCarOrientation();
    // Either side of a deviation's pictures is told by the same texts.
    request.leftFailure = {kCameraError, std::wstring(kCameraError) + L". "};
    request.rightFailure = request.leftFailure;
    request.title = L"Отступление: " + text;
    // Only the under-car viewer gets the place and value lines; a rail-profile request leaves both
    // line lists empty.
    if (request.kind == VPictureKind::UnderCar) {
        std::wostringstream place;
        place << L"Дата: " << d.GetTimeText() << L" Направление: " << d.GetDirCode() << L" Путь: " << d.GetWayName()
              << L" " << d.GetKmText() << L" км " << d.GetMetreText() << L" м";
        std::wostringstream value;
        value << d.GetTypeText() << L" " << d.GetValueText() << L" мм " << d.GetCommentText()
              << L" Уст: " << d.GetPrkSpeedsText() << L" Огр: " << d.GetRestrictionText();
        request.leftLines = {place.str(), value.str()};
        request.rightLines = request.leftLines;
    }
    // The pointer is moved in only after every read through d; the deviation stays alive because
    // the request now holds it.
    request.overstep = std::move(overstep);
    return request;
}

std::wstring MakeGapLine(float gap)
{
    std::wostringstream line;
    line << L"Зазор: " << gap << L" мм";
    return line.str();
}

VPictureRequest MakeZazorPictureRequest(const VZazorRow& row)
{
    if (row.direction == 0)
        VLogStream(VLOG_ERROR) << L"Для зазора в точке " << row.coordinate << L" не указано направление движения";
    if (row.orientation == 0)
        VLogStream(VLOG_ERROR) << L"Для зазора в точке " << row.coordinate << L" не указана ориентация вагона";
    VPictureRequest request;
    request.kind = VPictureKind::UnderCar;
    request.counter = static_cast<int32_t>(row.counter);
    request.moveDirection = row.direction;
    request.carOrientation = row.orientation;
    request.leftFailure = CameraFailure(L" (левая нить)");
    request.rightFailure = CameraFailure(L" (правая нить)");
    const std::wstring place = FormatWayCoord(row.wayCoord);
    // Each side shows its own rail's gap, -1 where that rail had none, above the place text both
    // sides share.
    request.leftLines = {MakeGapLine(row.leftGap), L"Левая нить. " + place};
    request.rightLines = {MakeGapLine(row.rightGap), L"Правая нить. " + place};
    request.title = L"Зазор: " + row.GetTitle();
    return request;
}

VPictureSources FetchPictures(const VPictureRequest& request, const VCalcOptions& options,
                              std::chrono::milliseconds timeout)
{
    VPictureSources sources;
    // A rail-profile request makes only the left source, with query word 0; the right one stays
    // null.
    if (request.kind == VPictureKind::RailProfile) {
        sources.left = MakeSide(request.leftFailure, [&] {
            return std::make_shared<VImageSourcePPR>(request.overstep, 0, options, timeout);
        });
        return sources;
    }
    // camera(side) yields a factory for one under-car side, -1 left and 1 right; MakeSide calls it
    // at once, so the references it captured are still live.
    const auto camera = [&](int side) {
        return [&, side] {
            return std::make_shared<VImageSourceZazorMV>(request.moveDirection, request.carOrientation, side,
                                                         request.counter, options, timeout);
        };
    };
    sources.left = MakeSide(request.leftFailure, camera(-1));
    sources.right = MakeSide(request.rightFailure, camera(1));
    return sources;
}
