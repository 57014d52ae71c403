/*
 * Publishes three things: the text of a ride state, a thread-safe stopwatch that leaves pauses
 * out, and a sparse map of satellite positions keyed by whole metres. The stopwatch keeps an
 * accumulated total plus the start of the running stretch, both under one mutex. VGnssPoints keeps
 * positions in 64-slot blocks inside an ordered map, with one presence bit per slot. Set, Get and
 * Find address a key by its block and slot. MergeFrom moves a batch gathered by AddGnssPoint into
 * the shared map and keeps one emptied node that a later Set of the source reuses.
 */
#include "calclib/ridecontrol/ridestate.h"

#include <bit>
#include <cmath>
#include <ctime>
#include <iterator>
#include <limits>

std::wstring GetRideStateText(int state)
{
    static const wchar_t* const kTexts[] = {
        L"Ожидание точки старта",
        L"Расшифровка",
        L"Пауза",
        L"Ожидание смены направления",
        L"Смена направления",
        L"Перезапуск регистрации",
        L"Завершение расшифровки",
        L"Останов",
    };
    // The table is indexed by state value in enum order, so a new state needs its text at the same
    // position; a negative or too-large value gives an empty text.
    if (state < 0 || state >= static_cast<int>(std::size(kTexts)))
        return std::wstring();
    return kTexts[state];
}

VRideStopwatch::VRideStopwatch(std::function<time64_t()> clock) : clock_(std::move(clock)) {}

time64_t VRideStopwatch::Now() const
{
    // An empty clock function falls back to the system time in whole seconds.
    return clock_ ? clock_() : static_cast<time64_t>(std::time(nullptr));
}

void VRideStopwatch::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    accumulated_ = 0;
    runningSince_ = 0;
}

void VRideStopwatch::Resume()
{
    // The clock is read before the lock is taken, so a custom clock never runs while the mutex is
    // held.
    const time64_t now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    // A runningSince_ of zero marks the stopwatch as stopped; a second Resume keeps the earlier
    // start instead of restarting the stretch.
    if (runningSince_ == 0)
        runningSince_ = now;
}

void VRideStopwatch::Suspend()
{
    const time64_t now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    // Suspend while stopped adds nothing, so repeated calls change nothing.
    if (runningSince_ != 0)
        accumulated_ += now - runningSince_;
    runningSince_ = 0;
}

time64_t VRideStopwatch::GetSeconds() const
{
    const time64_t now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    // Example: Resume at 100 and Suspend at 130 accumulate 30; after Resume at 140, a reading at
    // 145 gives 30 + 5 = 35.
    return accumulated_ + (runningSince_ != 0 ? now - runningSince_ : 0);
}

int GnssKey(double x)
{
    // A coordinate beyond the keys' range (or NaN) has no key of its own;
    // it is clamped so that the look-up stays defined.
    if (!(x > static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(x < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    // Truncation toward zero: 5.9 gives 5 and -3.7 gives -3, so every coordinate strictly between
    // -1 and 1 shares key 0.
    return static_cast<int>(std::trunc(x));
}

VGnssPoints::VGnssPoints(std::initializer_list<std::pair<int, VGnssPoint>> points)
{
    for (const auto& [key, point] : points)
        Set(key, point);
}

void VGnssPoints::Set(int key, const VGnssPoint& point)
{
    const int index = BlockOf(key);
    auto it = blocks_.find(index);
    if (it == blocks_.end()) {
        // A node left by a merge is reused instead of allocating. Its key is rewritten while it is
        // detached, and its old points stay in place but cannot be seen, because its presence bits
        // were cleared.
        if (spare_) {
            spare_.key() = index;
            it = blocks_.insert(std::move(spare_)).position;
        } else {
            it = blocks_.try_emplace(index).first;
        }
    }
    Block& block = it->second;
    const std::uint64_t bit = std::uint64_t{1} << SlotOf(key);
    // The count rises only for a slot not yet present; overwriting a stored key leaves it
    // unchanged.
    if ((block.present & bit) == 0) {
        block.present |= bit;
        ++count_;
    }
    block.points[static_cast<std::size_t>(SlotOf(key))] = point;
}

const VGnssPoint* VGnssPoints::Get(int key) const
{
    const auto it = blocks_.find(BlockOf(key));
    // A slot's point counts only when its presence bit is set, because reused blocks and default
    // slots hold leftover values.
    if (it == blocks_.end() || (it->second.present & (std::uint64_t{1} << SlotOf(key))) == 0)
        return nullptr;
    return &it->second.points[static_cast<std::size_t>(SlotOf(key))];
}

VGnssPoint VGnssPoints::Find(double x) const
{
    const int key = GnssKey(x);
    auto it = blocks_.upper_bound(BlockOf(key));
    // In the key's own block only the slots up to the key's count; in every
    // block before it, all of them.
    std::uint64_t mask = ~std::uint64_t{0};
    // upper_bound gives the first block after the key's block, so the previous block is the key's
    // own only if that block exists. Example: key 70 is block 1, slot 6, and the mask covers slots
    // 0..6 (0x7F). Slot 63 takes the full mask, because a shift by 64 is undefined.
    if (it != blocks_.begin() && std::prev(it)->first == BlockOf(key)) {
        const int slot = SlotOf(key);
        mask = slot == kBlockKeys - 1 ? ~std::uint64_t{0} : (std::uint64_t{1} << (slot + 1)) - 1;
    }
    while (it != blocks_.begin()) {
        --it;
        const std::uint64_t present = it->second.present & mask;
        if (present != 0)
            return it->second.points[static_cast<std::size_t>(63 - std::countl_zero(present))];
        mask = ~std::uint64_t{0};
    }
    return VGnssPoint();
}

void VGnssPoints::MergeFrom(VGnssPoints& from)
{
    while (!from.blocks_.empty()) {
        auto source = from.blocks_.begin();
        const auto target = blocks_.find(source->first);
        // A block absent here moves over as a whole node, so the count grows by its presence bits
        // and nothing is allocated.
        if (target == blocks_.end()) {
            count_ += static_cast<std::size_t>(std::popcount(source->second.present));
            blocks_.insert(from.blocks_.extract(source));
            continue;
        }
        Block& block = target->second;
        for (std::uint64_t present = source->second.present; present != 0; present &= present - 1) {
            const int slot = std::countr_zero(present);
            const std::uint64_t bit = std::uint64_t{1} << slot;
            if ((block.present & bit) == 0) {
                block.present |= bit;
                ++count_;
            }
            block.points[static_cast<std::size_t>(slot)] = source->second.points[static_cast<std::size_t>(slot)];
        }
        // The merged source node is extracted with its presence cleared. Only the first such node
        // becomes from's spare; any later one is freed when emptied goes out of scope.
        Blocks::node_type emptied = from.blocks_.extract(source);
        emptied.mapped().present = 0;
        if (!from.spare_)
            from.spare_ = std::move(emptied);
    }
    from.count_ = 0;
}

bool AddGnssPoint(VGnssPoints& local, double absCoord, double latitude, double longitude, double altitude)
{
    // A zero latitude or longitude stores nothing, but the size of the waiting batch is still
    // reported.
    if (latitude != 0.0 && longitude != 0.0) {
        VGnssPoint p;
        p.latitude = latitude;
        p.longitude = longitude;
        p.altitude = altitude;
        p.hasLatitude = p.hasLongitude = p.hasAltitude = true;
        local.Set(GnssKey(absCoord), p);
    }
    return local.size() >= 10;
}

VGnssPoint FindGnssPoint(const VGnssPoints& points, double x) { return points.Find(x); }
