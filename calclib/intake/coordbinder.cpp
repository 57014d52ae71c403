#include "calclib/intake/coordbinder.h"

#include <cmath>
#include <iomanip>
#include <mutex>
#include <utility>
#include <vector>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "calclib/intake/coordcorrection.h"

namespace {

// Marks word bits the binding points are recognised by.
constexpr uint16_t kBridgeBit = 0x4;
constexpr uint16_t kStationBit = 0x10;
constexpr uint16_t kSwitchBit = 0x20;
constexpr uint16_t kKmPostBit = 0x40;
constexpr uint16_t kPicketBit = 0x80;

// The filters' masks in their stored order; the last two are never consulted.
constexpr std::array<uint16_t, 16> kFilterMasks = {0x1,  0x2,  0x100, 0x200, 0x800, 0x400,  0x8000, 0x1000,
                                                   0x4,  0x8,  0x10,  0x20,  0x80,  0x40,   0x2000, 0x4000};
// The filters in the order they are applied: 0x4, 0x8, 0x10, 0x20, 0x40, 0x80,
// 0x1, 0x2, 0x100, 0x200, 0x800, 0x400, 0x8000, 0x1000.
constexpr std::array<size_t, 14> kFilterOrder = {8, 9, 10, 11, 13, 12, 0, 1, 2, 3, 4, 5, 6, 7};

// The bits of the filters applied.
constexpr uint16_t FilteredBits()
{
    uint16_t bits = 0;
    for (size_t i : kFilterOrder)
        bits = static_cast<uint16_t>(bits | kFilterMasks[i]);
    return bits;
}

}  // namespace

VMvCoordBinder::VMvCoordBinder(const VBindStartOptions& options, VBindOutputs& outputs, VBindConfirmFlags& flags,
                               VCoordCorrectionAccess correction)
    : options_(options), outputs_(outputs), flags_(flags), coordCorrection_(correction)
{
    if (coordCorrection_.correction == nullptr || coordCorrection_.mutex == nullptr)
        throw MakeNullPointerError(__FILE__, __LINE__);
    for (size_t i = 0; i < markFilters_.size(); ++i)
        markFilters_[i].mask = kFilterMasks[i];
}

void VMvCoordBinder::SetSection(const VAprinfo& aprinfo, uint64_t section, double start, double end,
                                double direction, bool byMark, bool waiting)
{
    aprinfo_ = aprinfo;
    waiting_ = waiting;
    byMark_ = byMark;
    section_ = section;
    wayTotal_ += lastWay_ - firstWay_;
    count_ = 0;
    byComputer_ = false;
    start_ = start;
    end_ = end;
    correction_ = 0.0;
    dir_ = direction;
    longWaitReported_ = false;
    Reprocess();
}

void VMvCoordBinder::SetSectionByComputer(const VAprinfo& aprinfo, uint64_t section, bool waiting)
{
    aprinfo_ = aprinfo;
    waiting_ = waiting;
    byMark_ = false;
    section_ = section;
    wayTotal_ += lastWay_ - firstWay_;
    count_ = 0;
    byComputer_ = true;
    start_ = 0.0;
    end_ = 0.0;
    correction_ = 0.0;
    dir_ = 0.0;
    longWaitReported_ = false;
    Reprocess();
}

void VMvCoordBinder::Reprocess()
{
    std::vector<std::shared_ptr<VMvParameter>> frames;
    frames.reserve(ready_.size() + pending_.size());
    for (; !ready_.empty(); ready_.pop_front())
        frames.push_back(std::move(ready_.front()));
    for (; !pending_.empty(); pending_.pop_front())
        frames.push_back(std::move(pending_.front()));
    // Their marks were judged when they came: a mark that survived the
    // filters then is this frame's own, not a repeat of itself.
    for (std::shared_ptr<VMvParameter>& p : frames) {
        const VMvParameter& frame = *p;
        Admit(frame, std::move(p));
    }
}

uint16_t VMvCoordBinder::FilterMarks(uint16_t& buttons, double way)
{
    // Most frames carry no mark: with no filter active either, the filters
    // would change nothing.
    if ((buttons & FilteredBits()) == 0 && activeFilters_ == 0)
        return 0;
    const double position = way;
    uint16_t reported = 0;
    activeFilters_ = 0;
    for (size_t i : kFilterOrder) {
        VMarkFilter& filter = markFilters_[i];
        if ((buttons & filter.mask) == filter.mask) {
            if (!filter.active) {
                filter.active = true;
                filter.lastWay = position;
                reported |= filter.mask;
            } else if (std::fabs(filter.lastWay - position) >= filter.minDistance) {
                filter.lastWay = position;
                reported |= filter.mask;
            } else {
                buttons = static_cast<uint16_t>(buttons - filter.mask);
            }
        } else if (std::fabs(filter.lastWay - position) >= filter.minDistance) {
            filter.active = false;
        }
        if (filter.active)
            ++activeFilters_;
    }
    return reported;
}

uint32_t VMvCoordBinder::FilterSleeperTag(uint32_t tag, double way)
{
    if (tag == 0) {
        tagFilter_.active = false;
        return 0;
    }
    if (!tagFilter_.active) {
        tagFilter_.active = true;
        tagFilter_.lastWay = way;
        return tag;
    }
    if (std::fabs(way - tagFilter_.lastWay) >= tagFilter_.minDistance) {
        tagFilter_.lastWay = way;
        return tag;
    }
    return 0;
}

void VMvCoordBinder::Process(const VMvImportedParameter& frame)
{
    Admit(frame, nullptr);
}

void VMvCoordBinder::Admit(const VMvImportedParameter& frame, std::shared_ptr<VMvParameter> again)
{
    // The header fields read before the record is built are the frame's own.
    const double way = frame.wayPassed;
    const double abs = frame.absCoord;
    // A coordinate or way that is not a finite number in range would be
    // converted to an integer, or stand as the last way that every later
    // frame is compared with: the frame is dropped.
    if (!IsUsableCoordinate(way) || !IsUsableCoordinate(abs)) {
        VLogStream(VLOG_ERROR) << L"Пройденный путь " << way << L" или абс.координата " << abs
                               << L" не число или вне диапазона - измерение пропущено";
        return;
    }
    const bool first = count_ == 0;
    bool clearMarks = false;
    if (first) {
        firstWay_ = lastWay_ = way;
        firstAbs_ = abs;
        if (byComputer_) {
            const int km = static_cast<int>(static_cast<int64_t>(abs) / 1000);
            const double metre = abs - km * 1000.0;
            correction_ = aprinfo_.GetAbsCoord(VWayCoord(km, static_cast<float>(metre)), false) - abs;
            VLogStream(VLOG_INFO) << L"Точка старта абс. (координата от ПЭВМ-1): " << abs;
            VLogStream(VLOG_DEBUG) << L"Коррекция с учетом нестандартности км: " << correction_;
            computerStart_ = abs;
            clearMarks = true;
        }
    } else {
        const double d = way - firstWay_;
        if (d > statKm_ * 1000.0) {
            const double a = std::fabs(abs - firstAbs_);
            VLogStream(VLOG_DEBUG) << std::fixed << std::setprecision(2) << L"Пройденный путь " << d << L"; "
                                   << L"Приращение абс. координаты " << a << L" [delta = " << (a - d) << L"; "
                                   << (a * 100 / d) << L"%]";
            ++statKm_;
        }
    }

    if (lastWay_ > way) {
        VLogStream(VLOG_ERROR) << L"Пройденный путь " << way << L" меньше предыдущего кадра " << lastWay_
                               << L" - измерение пропущено (абс.к-та " << abs << L")";
        return;
    }
    lastWay_ = way;
    ++count_;

    // A repeated mark loses its bits, and its flag goes with them: the
    // record is made with the marks word the filters leave.
    uint16_t marks = clearMarks ? 0 : frame.buttons;
    uint16_t reported = 0;
    if (again) {
        // A record bound anew keeps the marks and the sleeper tag the filters
        // left it: the filters have moved on past it, and judged again it
        // would be taken for a repeat of itself.
        reported = static_cast<uint16_t>(marks & FilteredBits());
        if (clearMarks) {
            again->buttons = 0;
            again->UnpackMarks();
        }
        (waiting_ ? pending_ : ready_).push_back(std::move(again));
    } else {
        reported = FilterMarks(marks, way);
        VMvParameter& made = *(waiting_ ? pending_ : ready_).emplace_back(pool_.Make(frame, marks));
        made.rfidTag = FilterSleeperTag(made.rfid, made.wayPassed);
    }

    if (!waiting_) {
        Position(*ready_.back());
        return;
    }
    TryBind(reported, first);
}

void VMvCoordBinder::BindPending()
{
    if (forced_ && waiting_ && !pending_.empty())
        TryBind(0, false);
}

void VMvCoordBinder::TryBind(uint16_t reported, bool first)
{
    const VMvParameter& last = *pending_.back();
    const double span = last.wayPassed - pending_.front()->wayPassed;
    const double length = std::fabs(end_ - start_);
    const bool kmPost = (reported & kKmPostBit) && options_.atKmPost;
    const bool station = (reported & kStationBit) && options_.atStation;
    const bool switchMark = (reported & kSwitchBit) && options_.atSwitch;
    const bool picket = (reported & kPicketBit) && options_.atPicket;
    const bool bridge = (reported & kBridgeBit) && options_.atBridge;
    const bool sectionStart = span > length && section_ != 0;
    if (!(kmPost || station || switchMark || picket || bridge || sectionStart || forced_)) {
        // A point the ride never passes would hold the frames for ever
        // without a word: say so once.
        if (!longWaitReported_ && span > kLongWaitWay) {
            VLogStream(VLOG_WARN) << L"Участок номер " << section_ << L": нет точки привязки на протяжении "
                                  << span << L" м пути, кадры ожидают привязки";
            longWaitReported_ = true;
        }
        return;
    }
    if (first)
        return;

    outputs_.passedWay.set(static_cast<float>(lastWay_ - firstWay_ + wayTotal_));

    // The point is named by the first kind that is reported and allowed by
    // the options, not by the first reported: a km post that the options do
    // not bind at, reported in the frame that brings the awaited station,
    // would otherwise name the station and snap it to a kilometre's end.
    std::wstring name;
    int kind = -1;
    if (kmPost) {
        name = L"км столб";
        kind = 0;
    } else if (station) {
        name = L"станция";
        kind = 1;
    } else if (switchMark) {
        name = L"стрелка";
        kind = 2;
    } else if (picket) {
        name = L"пикет";
        kind = 3;
    } else if (bridge) {
        name = L"мост";
        kind = 4;
    } else if (sectionStart) {
        name = L"начало участка";
    } else {
        name = L"принудительно";
    }
    outputs_.pointName.set(name);

    const double absCoord = last.absCoord;
    const double wayPassed = last.wayPassed;
    double r = 0.0;
    if (byComputer_) {
        dir_ = absCoord > computerStart_ ? 1.0 : -1.0;
        r = SnapPoint(absCoord, kind);
        VLogStream(VLOG_DEBUG) << L"MvCoord: Коорд. от ПЭВМ-1: " << absCoord << L" -> " << r;
    } else if (byMark_) {
        r = SnapPoint(start_, kind);
        VLogStream(VLOG_DEBUG) << L"MvCoord: Коорд. метки: " << name << L" " << r;
    } else {
        r = SnapPoint((lastWay_ - firstWay_) * dir_ + start_, kind);
        VLogStream(VLOG_DEBUG) << L"MvCoord: Коорд. нач. участка: " << r << L" (" << start_ << L" + "
                               << (lastWay_ - firstWay_) << L")";
    }
    outputs_.boundCoord.set(r);

    if (kind >= 0 && options_.AsksConfirmation()) {
        flags_.request.set();
        const int answer = threads::WaitForFirstFlag(flags_.accept, flags_.reject, flags_.stop);
        flags_.request.reset();
        flags_.accept.reset();
        flags_.reject.reset();
        if (answer != 0)
            return;
        // The operator may have edited the point before accepting it: the
        // binding takes the point as confirmed, not the one proposed.
        r = outputs_.boundCoord.get();
    }

    if (byComputer_)
        correction_ = r - absCoord;
    else
        start_ = r;
    VLogStream(VLOG_DEBUG) << L"Участок номер " << section_ << L": привязка по точке \"" << name
                           << L"\" c координатой " << r;

    bindWay_ = wayPassed;
    for (; !pending_.empty(); pending_.pop_front()) {
        Position(*pending_.front());
        ready_.push_back(std::move(pending_.front()));
    }
    waiting_ = false;
}

double VMvCoordBinder::SnapPoint(double x, int kind)
{
    VWayCoord wc = aprinfo_.GetRealCoord(x);
    VLogStream(VLOG_DEBUG) << L"MvCoord: входящая коорд. " << x << L" -> " << wc.km << L":" << wc.m;
    if (kind == 0) {
        const VAprinfoKmRecord km = aprinfo_.GetKm(wc.km);
        wc.m = wc.m > km.len * 0.5f + km.start_m ? km.len + km.start_m + 1.0f : km.start_m;
        VLogStream(VLOG_DEBUG) << L"MvCoord: Притягивается к границе км: " << wc.km << L":" << wc.m << L" ["
                               << km.base << L" - " << km.end << L"]";
    }
    outputs_.boundPoint.set(wc);
    const double result = aprinfo_.GetAbsCoord(wc, false);
    VLogStream log(VLOG_INFO);
    log << L"Точка привязки координаты: " << FormatWayCoord(aprinfo_.GetRealCoord(result)) << L" (";
    if (IsUsableCoordinate(result))
        log << static_cast<int64_t>(result);
    else
        log << result;
    log << L" м)";
    return result;
}

void VMvCoordBinder::Position(VMvParameter& p)
{
    p.section = static_cast<int32_t>(section_);
    speedSign_ = p.speed < 0 ? -1 : 1;
    if (byComputer_) {
        p.boundAbsCoord = p.absCoord + correction_;
    } else {
        p.boundAbsCoord = (p.wayPassed - bindWay_) * dir_ + start_;
        coordSign_ = dir_ >= 0 ? 1 : -1;
    }
    {
        std::lock_guard<std::mutex> lock(*coordCorrection_.mutex);
        const VCoordCorrection& correction = *coordCorrection_.correction;
        if (correction.HasBindings()) {
            p.correctedAbsCoord = correction.Correct(p.boundAbsCoord);
            p.corrected = true;
        } else {
            p.correctedAbsCoord = p.boundAbsCoord;
            p.corrected = false;
        }
    }
    p.wayCoord = aprinfo_.GetRealCoord(p.correctedAbsCoord);
}

void VMvCoordBinder::TakeReady(VMvParameter& target)
{
    target = std::move(*ready_.front());
    ready_.pop_front();
    NoteIssued(target.frameNumber);
}

std::shared_ptr<VMvParameter> VMvCoordBinder::TakeReadyRecord()
{
    std::shared_ptr<VMvParameter> record = std::move(ready_.front());
    ready_.pop_front();
    NoteIssued(record->frameNumber);
    return record;
}

void VMvCoordBinder::NoteIssued(int32_t number)
{
    if (!(lastIssued_ == 0 && number == 0) && number != lastIssued_ + 1)
        VLogStream(VLOG_WARN) << L"Выдан кадр с номером " << number << L" после " << lastIssued_;
    lastIssued_ = number;
}
