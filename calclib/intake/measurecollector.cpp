#include "calclib/intake/measurecollector.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "calclib/options/mvdebug.h"

namespace {

constexpr uint32_t kDppMask = 0xFFFFFF;
// Pulses per metre above which the counter has jumped.
constexpr int64_t kMaxDppRate = 2000;
// Metres from the start within which a step back is no rollback; also the
// step between two frames beyond which the later one may be wild.
constexpr double kNearMetres = 10.0;

// A number in the stream's default form (six significant digits).
std::wstring Num(double value)
{
    std::wostringstream out;
    out << value;
    return out.str();
}

// b − a of two 24-bit counters, taken the short way round the wrap.
int64_t CounterStep(uint32_t a, uint32_t b)
{
    int64_t step = static_cast<int64_t>((b - a) & kDppMask);
    if (step >= (1 << 23))
        step -= (1 << 24);
    return step;
}

}  // namespace

VMeasureCollector::VMeasureCollector(bool replay) : VMeasureCollector(replay, ROLLBACK_IGNORE::Instance().value)
{
}

VMeasureCollector::VMeasureCollector(bool replay, bool rollbackIgnore)
    : replay_(replay), rollbackIgnore_(rollbackIgnore)
{
}

VMeasureCollector::~VMeasureCollector()
{
    try {
        ReportRollbacks();
        ReportDuplicates();
        ReportUnusable();
    } catch (...) {
    }
}

void VMeasureCollector::ReportRollbacks()
{
    if (rollbacks_ == 0)
        return;
    VLogStream(VLOG_ERROR) << L"Откат в точке " << Num(lastAbs_) << L": пропущено " << rollbacks_
                           << L" измерений с обратным шагом координаты";
    rollbacks_ = 0;
}

void VMeasureCollector::ReportDuplicates()
{
    if (duplicates_ == 0)
        return;
    VLogStream(VLOG_ERROR) << L"Дублирующаяся абс.координата в точке " << Num(lastAbs_) << L": пропущено "
                           << duplicates_ << L" измерений";
    duplicates_ = 0;
}

void VMeasureCollector::ReportUnusable()
{
    if (unusable_ == 0)
        return;
    VLogStream(VLOG_ERROR) << L"Абс.координата или пройденный путь не число или вне диапазона после точки "
                           << Num(lastAbs_) << L": пропущено " << unusable_ << L" измерений";
    unusable_ = 0;
}

uint32_t VMeasureCollector::Continuous(uint32_t dpp24) const
{
    return (dpp24 + dppShift_) & kDppMask;
}

void VMeasureCollector::Put(const VMvImportedParameter& frame)
{
    const double abs = frame.absCoord;
    // A coordinate that is not a number would become the start or the last
    // coordinate, which every later frame is compared with: such a frame is
    // never used.
    if (!IsUsableCoordinate(abs) || !IsUsableCoordinate(frame.wayPassed)) {
        ++unusable_;
        return;
    }
    ReportUnusable();
    speedSign_ = frame.speed > 0 ? 1 : -1;
    const uint32_t dpp24 = frame.dpp & kDppMask;

    double delta = 0.0;
    if (startAbs_ == kUnset) {
        startAbs_ = abs;
    } else {
        DropWildFirst(abs);
        if (IsRollback(abs, lastAbs_) && !DropWildLast(abs)) {
            ++rollbacks_;
            return;
        }
        delta = abs - lastAbs_;
    }
    ReportRollbacks();

    if (lastAbs_ > kUnset && abs == lastAbs_) {
        ++duplicates_;
        return;
    }
    ReportDuplicates();
    const Accepted before{lastAbs_, lastWay_, lastDpp_, dppShift_, corrected_, lastReceivedDpp_};

    // The counter as it continues the numbering handed on so far.
    uint32_t dpp = Continuous(dpp24);
    bool replaced = false;
    if (lastDpp_ != 0) {
        if (lastDpp_ == dpp)
            VLogStream(VLOG_WARN) << L"Дублирующийся кадр измерений дпп#" << lastDpp_;
        if (std::fabs(delta) > 0.1) {
            const double rate = static_cast<double>(CounterStep(lastDpp_, dpp)) / std::fabs(delta);
            if (std::fabs(rate) > static_cast<double>(kMaxDppRate)) {
                VLogStream(VLOG_ERROR) << L"Некорректный ДПП: скачок " << lastDpp_ << L" -> " << dpp24 << L" (abs "
                                       << Num(std::fabs(delta)) << L" / dpp " << Num(rate) << L")" << L" в точке "
                                       << Num(abs) << L" (" << Num(abs - startAbs_) << L")";
                const uint32_t way = static_cast<uint32_t>(std::trunc(std::fabs(delta)));
                const uint32_t replacement = (lastDpp_ + (way == 0 ? 1 : way)) & kDppMask;
                VLogStream(VLOG_WARN) << L"Подмена ДПП " << frame.dpp << L" -> " << replacement << L" в точке "
                                      << Num(abs) << L" (" << Num(abs - startAbs_) << L")";
                // Later frames continue from the replacement instead of
                // jumping again.
                dppShift_ = (dppShift_ + replacement - dpp) & kDppMask;
                dpp = replacement;
                replaced = true;
                ++corrected_;
            }
        }
    }

    if (accepted_ == 0) {
        startTime_ = static_cast<int64_t>(std::time(nullptr));
        firstWay_ = frame.wayPassed;
    }
    VMvImportedParameter& copy = frames_.emplace_back(frame);
    if (replaced || dppShift_ != 0)
        copy.dpp = dpp;
    lastDpp_ = dpp;
    lastReceivedDpp_ = frame.dpp;
    copy.frameNumber = static_cast<int32_t>(accepted_);
    ++accepted_;
    lastAbs_ = abs;
    lastWay_ = frame.wayPassed;
    beforeLast_ = before;
    lastJumped_ = accepted_ > 1 && std::fabs(delta) > kNearMetres;
}

bool VMeasureCollector::IsRollback(double abs, double last) const
{
    return std::fabs(abs - startAbs_) > kNearMetres && (abs - startAbs_) * (abs - last) < 0;
}

bool VMeasureCollector::DropWildLast(double abs)
{
    if (!lastJumped_ || GetHeldCount() == 0 || std::fabs(abs - lastAbs_) <= kNearMetres ||
        IsRollback(abs, beforeLast_.abs))
        return false;
    VLogStream(VLOG_ERROR) << L"Абс.координата " << Num(lastAbs_) << L" далеко от соседних кадров "
                           << Num(beforeLast_.abs) << L" и " << Num(abs) << L" - измерение пропущено";
    frames_.pop_back();
    --accepted_;
    lastAbs_ = beforeLast_.abs;
    lastWay_ = beforeLast_.way;
    lastDpp_ = beforeLast_.dpp;
    dppShift_ = beforeLast_.dppShift;
    corrected_ = beforeLast_.corrected;
    lastReceivedDpp_ = beforeLast_.receivedDpp;
    lastJumped_ = false;
    return true;
}

void VMeasureCollector::DropWildFirst(double abs)
{
    // Only the first two frames accepted, both still held, the second more
    // than 10 m from the first; the frame at abs agrees with the second and
    // is more than 10 m from the first too.
    if (accepted_ != 2 || GetHeldCount() != 2 || !lastJumped_ || std::fabs(abs - lastAbs_) > kNearMetres ||
        std::fabs(abs - startAbs_) <= kNearMetres)
        return;
    VLogStream(VLOG_ERROR) << L"Абс.координата первого кадра " << Num(startAbs_) << L" далеко от следующих кадров "
                           << Num(lastAbs_) << L" и " << Num(abs) << L" - измерение пропущено";
    frames_.pop_front();
    // The second frame is the ride's first now: what was checked and
    // numbered against the dropped one is undone.
    VMvImportedParameter& first = frames_.front();
    first.frameNumber = 0;
    first.dpp = lastReceivedDpp_;
    accepted_ = 1;
    startAbs_ = lastAbs_;
    firstWay_ = lastWay_;
    dppShift_ = 0;
    corrected_ = 0;
    lastDpp_ = lastReceivedDpp_ & kDppMask;
    lastJumped_ = false;
}

bool VMeasureCollector::Release(bool stop)
{
    if (!stop) {
        if (direction_ == 0) {
            uint64_t up = 0, down = 0;
            for (size_t i = 1; i < GetHeldCount() && direction_ == 0; ++i) {
                const double step = Held(i).absCoord - Held(i - 1).absCoord;
                if (step > 0)
                    ++up;
                else if (step < 0)
                    ++down;
                if (up != down && (up >= 50 || down >= 50))
                    direction_ = up > down ? 1 : -1;
            }
            return false;
        }
        if (GetHeldCount() < 2)
            return false;
        if (!rollbackIgnore_) {
            DropFramesOutOfOrder();
            if (GetHeldCount() < 2)
                return false;
        }
        if (GetHeldCount() == 0)
            return false;
        if (frames_.back().wayPassed - Held(0).wayPassed < 50.0)
            return false;
    }
    size_t count = std::min(kReleaseBatch, GetHeldCount());
    // A last frame that jumped far waits for the next frame to show whether
    // it was wild.
    if (!stop && lastJumped_ && count == GetHeldCount())
        --count;
    if (count == 0)
        return false;
    released_ += count;
    return true;
}

void VMeasureCollector::DropFramesOutOfOrder()
{
    const size_t held = GetHeldCount();
    auto key = [this](size_t i) { return Held(i).absCoord * direction_; };
    size_t first = 1;
    while (first < held && key(first) >= key(first - 1))
        ++first;
    if (first >= held)
        return;
    // The frames kept are the longest run of held frames in order (each at
    // or beyond the one before it): a wild frame goes, not the good frames
    // around it, and of two frames out of order with each other the earlier
    // goes. Found in n log n time over the held frames.
    std::vector<size_t>& tails = orderTails_;  // last frame of the best run of each length
    std::vector<size_t>& before = orderLinks_;  // the frame before each in its best run
    tails.clear();
    before.assign(held, held);
    for (size_t i = 0; i < held; ++i) {
        const double k = key(i);
        auto at = std::upper_bound(tails.begin(), tails.end(), k,
                                   [&key](double value, size_t t) { return value < key(t); });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    // keep[i]: the frame is in the run; then, for each frame, the next kept one.
    std::vector<size_t>& nextKept = orderTails_;
    std::vector<char> keep(held, 0);
    for (size_t i = tails.back(); i != held; i = before[i])
        keep[i] = 1;
    nextKept.assign(held, held);
    for (size_t i = held - 1, next = held; i + 1 > 0; --i) {
        nextKept[i] = next;
        if (keep[i])
            next = i;
    }
    size_t kept = 0;
    for (size_t i = 0; i < held; ++i) {
        if (!keep[i]) {
            // Named beside the kept frame it is out of order with: the next
            // when it runs ahead of that one, else the one before it.
            const size_t next = nextKept[i];
            const bool ahead = kept == 0 || (next != held && key(next) < key(i));
            const double a = ahead ? Held(i).absCoord : Held(kept - 1).absCoord;
            const double b = ahead ? Held(next).absCoord : Held(i).absCoord;
            VLogStream(VLOG_WARN) << L"Нарушен порядок кадров между точками " << Num(a) << L" и " << Num(b)
                                  << L" - измерение пропущено";
            continue;
        }
        if (kept != i)
            std::swap(Held(kept), Held(i));
        ++kept;
    }
    while (GetHeldCount() > kept)
        frames_.pop_back();
    // The last frame held may no longer be the last accepted. When it still
    // is, a last frame that jumped waits for the next frame to show whether
    // it was wild: released, a wild frame far ahead would make every later
    // frame a rollback.
    if (!keep[held - 1])
        lastJumped_ = false;
}

VMvImportedParameter VMeasureCollector::Take()
{
    VMvImportedParameter frame = std::move(frames_.front());
    Pop();
    return frame;
}

void VMeasureCollector::LogRideSummary() const
{
    const int64_t secs = static_cast<int64_t>(std::time(nullptr)) - startTime_;
    if (startTime_ <= 0) {
        VLogStream(VLOG_INFO) << L"Поездка не производилась";
    } else {
        VLogStream(VLOG_INFO) << L"Время поездки: " << secs / 3600 << L":" << (secs % 3600) / 60 << L":" << secs % 60;
        VLogStream(VLOG_INFO) << L"Пройденный путь: " << Num(lastWay_ - firstWay_) << L" м";
    }
    if (accepted_ > 0) {
        if (secs > 0)
            VLogStream(VLOG_INFO) << L"Скорость расшифровки: "
                                  << static_cast<int64_t>(std::trunc((lastWay_ - firstWay_) / static_cast<double>(secs)))
                                  << L" м/сек (" << accepted_ / static_cast<uint64_t>(secs) << L" кадр/сек)";
        VLogStream(VLOG_INFO) << L"Измерения: " << accepted_ << L" кадров, " << corrected_ << L" скорректировано";
    }
}

void DrainReceivedFrames(VReceivedFrameQueue& queue, VMeasureCollector& collector)
{
    std::lock_guard<std::mutex> lock(queue.mutex);
    while (!queue.frames.empty()) {
        if (collector.IsReplay() && collector.GetHeldCount() > VMeasureCollector::kReplayHoldLimit)
            break;
        collector.Put(queue.frames.front());
        queue.frames.pop_front();
    }
}
