/*
 * Checks and prepares each frame in turn: every Put throws "Null pointer" on an empty pointer,
 * then drops the shared frame, changes it in place, or holds it before pushing it to output_.
 * VGPSTimeInterpolation and VCoordCorrector hold frames in pending_ until a condition releases
 * them, and their Flush releases the rest. Their destructors, like the verificator's, report
 * frames left undelivered. VMarkerDetector adds the markers that VCoordCorrector binds, and both
 * reach the ride's single coordinate correction only under the context's mutex.
 */
#include "calclib/detection/framecheckstages.h"

#include <chrono>
#include <cmath>
#include <cwchar>
#include <limits>
#include <mutex>
#include <string>

#include "baselib/debugoption.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/vtime.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/stagereports.h"
#include "calclib/oversteps/tracksituation.h"

// Reads the three ".debug" values once; maxUnboundSpan is not read here and keeps its default of
// 2000 m.
VFrameCheckTuning ResolveFrameCheckTuning()
{
    VFrameCheckTuning tuning;
    const int buffer = MAX_GPS_TIME_BUFFER_SIZE::Instance().value;
    // A zero or negative setting becomes 0. VGPSTimeInterpolation then releases every frame as
    // soon as the next one arrives, holding only the newest.
    tuning.maxGpsTimeBuffer = buffer > 0 ? static_cast<std::size_t>(buffer) : 0;
    tuning.minMarkerCount = MIN_MARKER_COUNT::Instance().value;
    tuning.maxMarkerCount = MAX_MARKER_COUNT::Instance().value;
    return tuning;
}

namespace {

// These accessors throw "Null pointer" when the context lacks what a stage needs, so a constructor
// fails instead of storing an empty reference. The returned situation is kept by reference and
// must outlive the stage.
const VTrackSituation& StageSituation(const VRideContext& context)
{
    if (!context.situation)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *context.situation;
}

std::shared_ptr<const VDetectOptions> Options(const VRideContext& context)
{
    if (!context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return context.detectOptions;
}

// Both the correction and its mutex are required, since every use locks the mutex before touching
// the correction. The returned copy points at the same pair.
VCoordCorrectionAccess Correction(const VRideContext& context)
{
    if (!context.correction.correction || !context.correction.mutex)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return context.correction;
}

void CheckStageFrame(const VFramePtr& frame)
{
    if (!frame)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

// Seconds since 1970, cut to 32 bits like the import time it is compared with.
uint32_t SystemClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// When swprintf fails, including when the output would not fit in the 160 characters, the result
// is empty.
std::wstring Printf(const wchar_t* format, double value)
{
    wchar_t text[160];
    const int n = std::swprintf(text, sizeof text / sizeof text[0], format, value);
    return n < 0 ? std::wstring() : std::wstring(text, static_cast<std::size_t>(n));
}

}  // namespace

// ------------------------------------------------------------ VTrashFilter

VTrashFilter::VTrashFilter(const VRideContext& context) : extractors_(context)
{
    // Lists the enabled checks in a fixed order. The second value is the side handed to the
    // extractor: -1 and 1 are left and right of one extractor, and 0 is used for the gauge and the
    // level.
    const VDetectOptions& options = *Options(context);
    const auto add = [&](bool enabled, VPointExtractors::ValueExtractor extractor, int32_t side) {
        if (enabled)
            checks_[checkCount_++] = {extractor, side};
    };
    add(options.UsePitLeft(), &VPointExtractors::MakePitValue, -1);
    add(options.UsePitRight(), &VPointExtractors::MakePitValue, 1);
    add(options.UseWidth(), &VPointExtractors::MakeWidthValueBySource, 0);
    add(options.UseRichLeft(), &VPointExtractors::MakeRichValue, -1);
    add(options.UseRichRight(), &VPointExtractors::MakeRichValue, 1);
    add(options.UseLevel(), &VPointExtractors::MakeLevelValue, 0);
}

void VTrashFilter::Put(const VFramePtr& frame)
{
    CheckStageFrame(frame);
    // Example: pits off, gauge point corrupt, level point sound. The loop goes on past the gauge,
    // stops at the level, and keeps the frame.
    bool usable = checkCount_ == 0;
    for (std::size_t i = 0; i < checkCount_ && !usable; ++i)
        usable = !(extractors_.*checks_[i].first)(checks_[i].second, *frame).corrupt;
    if (usable)
        output_.push_back(frame);
}

// ----------------------------------------------------- VInvalidCoordFilter

VInvalidCoordFilter::VInvalidCoordFilter(const VRideContext& context) : situation_(StageSituation(context)) {}

void VInvalidCoordFilter::Put(const VFramePtr& frame)
{
    CheckStageFrame(frame);
    // Where the ride placed the frame: the measuring computer's own count
    // may lie on another axis than the way.
    if (situation_.IsInDirection(frame->correctedAbsCoord))
        output_.push_back(frame);
}

// ------------------------------------------------------------- VVerifyTime

VVerifyTime::VVerifyTime(std::function<uint32_t()> clock) : clock_(clock ? std::move(clock) : SystemClock) {}

// Shares are whole percents, truncated: 3 errors in 400 frames print "0%". The line is still
// written because the count is not zero.
VVerifyTime::~VVerifyTime()
{
    try {
        if (frames_ == 0)
            return;
        if (computerErrors_ != 0)
            VLogStream(VLOG_WARN) << L"Ошибки отметок времени ПЭВМ-1: " << computerErrors_ * 100 / frames_ << L"%";
        if (gpsErrors_ != 0)
            VLogStream(VLOG_WARN) << L"Ошибки отметок времени GPS: " << gpsErrors_ * 100 / frames_ << L"%";
    } catch (...) {
    }
}

void VVerifyTime::Put(const VFramePtr& frame)
{
    CheckStageFrame(frame);
    const double gpsTime = frame->gpsTime.value;
    if (!firstGpsTimeSet_) {
        firstGpsTime_ = gpsTime;
        firstGpsTimeSet_ = true;
    }
    ++frames_;
    const uint32_t now = clock_();
    const auto computerTime = static_cast<uint32_t>(frame->importTime);
    // A computer stamp is wrong when it is earlier than the frame's rideTime or later than the
    // clock's now.
    if (computerTime < frame->rideTime || now < computerTime)
        ++computerErrors_;
    // Only frames whose gpsStat, cut to 16 bits, equals 0xFFFF are checked against the clock; any
    // other status counts as an error outright.
    if (static_cast<uint16_t>(frame->gpsStat) == 0xFFFF) {
        // Example: rideTime 1000 and a WeekTimeDiff of 50 give 1050. With the clock at 1040 the
        // stamp lies in the future and counts.
        const double expected = static_cast<double>(frame->rideTime) + WeekTimeDiff(firstGpsTime_, gpsTime);
        if (static_cast<double>(now) < expected)
            ++gpsErrors_;
    } else {
        ++gpsErrors_;
    }
    output_.push_back(frame);
}

// --------------------------------------------------- VGPSTimeInterpolation

VGPSTimeInterpolation::VGPSTimeInterpolation(std::size_t maxBuffer) : maxBuffer_(maxBuffer) {}

VGPSTimeInterpolation::~VGPSTimeInterpolation()
{
    ReportStageUnprocessed(L"VGPSTimeInterpolation", !output_.empty() || !pending_.empty());
}

void VGPSTimeInterpolation::Put(const VFramePtr& frame)
{
    CheckStageFrame(frame);
    pending_.push_back(frame);
    VMvParameter& first = *pending_.front();
    VMvParameter& last = *pending_.back();
    // A run of one GPS time goes on while the newest frame shares the first held frame's time and
    // the buffer stays within maxBuffer_.
    if (first.gpsTime.value == last.gpsTime.value && pending_.size() <= maxBuffer_)
        return;
    const double x1 = first.absCoord;
    const double dx = last.absCoord - x1;
    // A vertical line (one coordinate at both ends) or a coordinate that is
    // not a number gives no time: the frames between keep theirs.
    if (dx != 0.0 && std::isfinite(dx)) {
        // Example: first frame at 0 m and 10 s, middle at 5 m and 10 s, newest at 10 m and 11 s.
        // The slope of 0.1 s/m gives the middle 10.5 s. After an overflow within one time the
        // slope is 0 and nothing changes.
        const double t1 = first.gpsTime.value;
        const double slope = (last.gpsTime.value - t1) / dx;
        for (std::size_t i = 1; i + 1 < pending_.size(); ++i) {
            VMvParameter& f = *pending_[i];
            const double t = t1 + (f.absCoord - x1) * slope;
            if (std::isfinite(t))
                f.gpsTime.value = t;
        }
    }
    // The newest frame stays held as the first of the next run, so its time starts the next line.
    while (pending_.size() > 1) {
        output_.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
}

void VGPSTimeInterpolation::Flush()
{
    while (!pending_.empty()) {
        output_.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
}

// --------------------------------------------------------- VMarkerDetector

VMarkerDetector::VMarkerDetector(const VRideContext& context)
    : situation_(StageSituation(context)), options_(Options(context)), correction_(Correction(context))
{
    const VOption& byGps = options_->GetOption(L"IDENTIFY_KM_BY_GPS");
    // "No" turns the GPS path off, the value "авто" selects Auto, and any other value selects Yes.
    kmByGps_ = byGps.IsNo() ? KmByGps::No : byGps.IsValue(L"авто") ? KmByGps::Auto : KmByGps::Yes;
    useGps_ = options_->GetOption(L"USE_GPS").IsYes();
}

void VMarkerDetector::IdentifyKmByCoord(VMvParameter& frame) const
{
    VLogStream(VLOG_DEBUG) << L"Идентификация километра по координате.";
    // The raw absCoord is corrected under the correction's lock, which is held only for Correct.
    // The kilometre nearest the corrected value is the marker's value.
    double x = frame.absCoord;
    {
        std::lock_guard<std::mutex> lock(*correction_.mutex);
        x = correction_.correction->Correct(x);
    }
    const VAprinfoKmRecord km = situation_.FindNearestKm(x);
    frame.AddMarker(MARKER_KM, km.km, *options_);
}

void VMarkerDetector::IdentifyKm(VMvParameter& frame) const
{
    if (kmByGps_ == KmByGps::No || !useGps_) {
        IdentifyKmByCoord(frame);
        return;
    }
    const VAprinfoKmRecord km = situation_.FindKmByGnss(frame.gpsLatitude.value, frame.gpsLongitude.value);
    // A record with both km and len zero means the position was not found. Yes mode then adds no
    // kilometre marker; Auto falls back to the coordinate.
    if (km.km != 0 || km.len != 0) {
        VLogStream(VLOG_DEBUG) << L"Идентификация километра по GPS: " << km.km;
        frame.AddMarker(MARKER_KM, km.km, *options_);
        return;
    }
    VLogStream(VLOG_DEBUG) << L"Идентификация километра по GPS: " << L"координаты не найдены в базе";
    if (kmByGps_ == KmByGps::Auto)
        IdentifyKmByCoord(frame);
}

void VMarkerDetector::Put(const VFramePtr& frame)
{
    CheckStageFrame(frame);
    // The frame is queued before its markers are added; the queue holds the same shared object, so
    // the later AddMarker calls still reach it.
    output_.push_back(frame);
    VMvParameter& f = *frame;
    if (f.GetMarkKindFlag(0))
        IdentifyKm(f);

    const double latitude = f.gpsLatitude.value;
    const double longitude = f.gpsLongitude.value;
    // Keeps a two-slot window of whole minutes. The first frame only fills slot 0; from then on
    // slot 1 shifts to slot 0 and the new frame fills slot 1.
    if (minuteCount_ == 2) {
        latitudeMinutes_[0] = latitudeMinutes_[1];
        longitudeMinutes_[0] = longitudeMinutes_[1];
    } else {
        ++minuteCount_;
    }
    latitudeMinutes_[minuteCount_ - 1] = VAngle(latitude).GetMinutes();
    longitudeMinutes_[minuteCount_ - 1] = VAngle(longitude).GetMinutes();
    // Example: latitude minutes 30 then 31 with longitude unchanged give this frame a latitude
    // marker and a GNSS marker, both valued with its packed position.
    if (minuteCount_ == 2) {
        const bool latitudeChanged = latitudeMinutes_[0] != latitudeMinutes_[1];
        const bool longitudeChanged = longitudeMinutes_[0] != longitudeMinutes_[1];
        if (latitudeChanged || longitudeChanged) {
            const int64_t position = MakeGnssMarkerId(latitude, longitude);
            if (latitudeChanged)
                f.AddMarker(MARKER_LATITUDE, position, *options_);
            if (longitudeChanged)
                f.AddMarker(MARKER_LONGITUDE, position, *options_);
            f.AddMarker(MARKER_GNSS, position, *options_);
        }
    }
    if (f.rfidTag != 0)
        f.AddMarker(MARKER_RFID, f.rfidTag, *options_);
}

// --------------------------------------------------------- VCoordCorrector

VCoordCorrector::VCoordCorrector(const VRideContext& context, const VFrameCheckTuning& tuning)
    : options_(Options(context)), correction_(Correction(context)), maxUnboundSpan_(tuning.maxUnboundSpan)
{
    // The situation's marker lists and way length go into the shared correction under its lock,
    // with the tuning's minimum and maximum marker counts.
    std::deque<VMarkerList> lists = StageSituation(context).GetMarkerLists();
    const double wayLength = StageSituation(context).GetWayLength();
    std::lock_guard<std::mutex> lock(*correction_.mutex);
    correction_.correction->Init(std::move(lists), tuning.minMarkerCount, tuning.maxMarkerCount, wayLength);
}

VCoordCorrector::~VCoordCorrector()
{
    ReportStageUnprocessed(L"VCoordCorrector", !output_.empty() || !pending_.empty());
}

void VCoordCorrector::Put(const VFramePtr& frame)
{
    CheckStageFrame(frame);
    pending_.push_back(frame);
    const VMvParameter& f = *frame;
    bool bound = false;
    if (!f.markers.empty()) {
        const VTime now;
        // Each marker becomes a VMarker at the frame's uncorrected absCoord and GPS position,
        // stamped with the current time; the lock is taken once per marker.
        for (const auto& [kind, id] : f.markers) {
            const VMarker marker(-1, f.absCoord, id, kind, f.gpsLatitude.value, f.gpsLongitude.value, now,
                                 L"измерения");
            std::lock_guard<std::mutex> lock(*correction_.mutex);
            correction_.correction->BindMarkers(marker, *options_);
        }
    }
    {
        std::lock_guard<std::mutex> lock(*correction_.mutex);
        bound = correction_.correction->HasBindings();
    }
    // While bindings exist, the held frames and each new frame leave corrected within the same
    // Put. The warning is re-armed for a later unbound stretch.
    if (bound) {
        unboundWarned_ = false;
        Flush();
        return;
    }
    // No binding yet: a ride never bound would otherwise be held whole.
    bool released = false;
    // A coordinate that is not a number spans no known stretch: it leaves too.
    while (pending_.size() > 1 && !(std::fabs(pending_.back()->absCoord - pending_.front()->absCoord) <= maxUnboundSpan_)) {
        output_.push_back(std::move(pending_.front()));
        pending_.pop_front();
        released = true;
    }
    if (released && !unboundWarned_) {
        unboundWarned_ = true;
        VLogStream(VLOG_WARN) << L"Коррекция координат: нет привязки к отметкам на протяжении более "
                              << std::lround(maxUnboundSpan_) << L" м, кадры выданы без коррекции";
    }
}

void VCoordCorrector::Flush()
{
    // One lock covers the whole release, so every frame of a flush uses the same bindings. Without
    // bindings, frames leave uncorrected and unflagged.
    std::lock_guard<std::mutex> lock(*correction_.mutex);
    const VCoordCorrection& correction = *correction_.correction;
    const bool bound = correction.HasBindings();
    while (!pending_.empty()) {
        VMvParameter& f = *pending_.front();
        if (bound) {
            f.absCoord = correction.Correct(f.absCoord);
            f.corrected = true;
        }
        output_.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
}

// -------------------------------------------------- VCorrectionVerificator

VCorrectionVerificator::VCorrectionVerificator(const VRideContext& context)
    : extractors_(context), situation_(StageSituation(context)), largestStep_(std::numeric_limits<double>::lowest()),
      smallestStep_(std::numeric_limits<double>::max()), generator_(std::random_device{}())
{
}

// The average step is the step sum over the step count. Logging errors are swallowed so the
// unprocessed report still runs.
VCorrectionVerificator::~VCorrectionVerificator()
{
    try {
        VLogStream(VLOG_DEBUG) << L"Оценка качества привязки координат.";
        VLogStream(VLOG_DEBUG) << Printf(L"Корреляция: %f", correlation_.GetCoefficient());
        VLogStream(VLOG_DEBUG) << Printf(L"Максимальный шаг координаты: %f", largestStep_);
        VLogStream(VLOG_DEBUG) << Printf(L"Минимальный шаг координаты: %f", smallestStep_);
        VLogStream(VLOG_DEBUG) << Printf(L"Средний шаг координаты: %f", stepSum_ / static_cast<double>(stepCount_));
    } catch (...) {
    }
    ReportStageUnprocessed(L"VCorrectionVerificator", !output_.empty());
}

// a keeps the top 27 bits of one word and b the top 26 bits of the next. a times 2^26 plus b is a
// 53-bit integer; divided by 2^53 it lies in [0, 1), and is then stretched to [-1, 1).
double VCorrectionVerificator::NextUniform()
{
    // 53 bits from two words of the generator, in [-1, 1).
    const uint32_t a = generator_() >> 5;
    const uint32_t b = generator_() >> 6;
    const double unit = (a * 67108864.0 + b) / 9007199254740992.0;
    return 2.0 * unit - 1.0;
}

double VCorrectionVerificator::NextNormal()
{
    if (hasSavedNormal_) {
        hasSavedNormal_ = false;
        return savedNormal_;
    }
    double u = 0.0;
    double v = 0.0;
    double s = 0.0;
    // Points outside the unit disc or with u or v zero are drawn again, which keeps s within (0,
    // 1) for the logarithm.
    do {
        u = NextUniform();
        v = NextUniform();
        s = u * u + v * v;
    } while (s >= 1.0 || u == 0.0 || v == 0.0);
    const double k = std::sqrt(-2.0 * std::log(s) / s);
    savedNormal_ = k * v;
    hasSavedNormal_ = true;
    return k * u;
}

void VCorrectionVerificator::Put(const VFramePtr& frame)
{
    CheckStageFrame(frame);
    output_.push_back(frame);
    const VMvParameter& f = *frame;
    const double x = f.absCoord;
    // The passport line gets normal noise of standard deviation 0.1 before it is correlated with
    // the measured curvature of side 0.
    const double noise = 0.1 * NextNormal();
    const double measured = extractors_.MakeCurveRichValue(0, f).value;
    const double passport = AsymmetricToSymmetricVersine(situation_.GetPassportPlanZeroLine(x));
    correlation_.Add(measured, passport + noise);

    // largestStep_ starts at the lowest double and smallestStep_ at the largest, so the first step
    // replaces both. A step backwards shows as a negative smallest step.
    if (historyCount_ > 0) {
        const double step = x - history_[historyCount_ - 1];
        largestStep_ = std::max(largestStep_, step);
        smallestStep_ = std::min(smallestStep_, step);
        ++stepCount_;
        stepSum_ += step;
    }
    history_[historyCount_++] = x;
    // The middle coordinate must lie strictly between its neighbours in either direction; 10, 10,
    // 12 logs an error at 10. The window then slides by one.
    if (historyCount_ == 3) {
        const double p = history_[0];
        const double q = history_[1];
        const double r = history_[2];
        const double low = std::min(p, r);
        const double high = std::max(p, r);
        if (!(low < q && q < high))
            VLogStream(VLOG_ERROR) << Printf(L"Нарушен порядок кадров в точке с координатой %f м", q);
        history_[0] = q;
        history_[1] = r;
        historyCount_ = 2;
    }
}
