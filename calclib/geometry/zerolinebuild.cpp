// The construction of a curve stretch's zero line: the variants run on worker
// threads, the best is chosen with the passport bonus and merged into the
// line next to the curves already built.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <future>
#include <numeric>
#include <optional>
#include <sstream>
#include <thread>

#include "baselib/log.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/geometry/zerolinetraits.h"

namespace {

using VariantResult = std::optional<VZeroLineVariant>;

// Joins every started worker on the way out, whatever the way.
class JoinGuard {
public:
    // The guard keeps a reference, so the vector it is given must outlive it. In RunVariants the
    // guard is declared after the vector and is therefore destroyed first.
    explicit JoinGuard(std::vector<std::thread>& threads) : threads_(threads) {}
    // Joining is required here: a std::thread still joinable at destruction ends the program, and
    // the worker lambdas refer to RunVariants' arguments by reference.
    ~JoinGuard()
    {
        for (std::thread& t : threads_) {
            if (t.joinable())
                t.join();
        }
    }
    JoinGuard(const JoinGuard&) = delete;
    JoinGuard& operator=(const JoinGuard&) = delete;

private:
    std::vector<std::thread>& threads_;
};

// Runs one variant; no exception leaves it.
template <class Work>
void RunWorker(std::promise<VariantResult>& promise, int source, Work& work)
{
    try {
        promise.set_value(work());
        return;
    } catch (const std::exception& e) {
        // Any std::exception is only logged, including a std::future_error thrown by set_value
        // itself, and the variant then reports nothing.
        VLogStream(VLOG_ERROR) << e.what();
    } catch (...) {
        VLogStream(VLOG_ERROR) << L"Неизвестная ошибка подбора нулевой линии: " << GetZeroLineSourceName(source);
    }
    // The fallback empty result keeps the waiting future from seeing a broken promise. If a value
    // was already set, this second set_value throws and the exception is swallowed.
    try {
        promise.set_value(std::nullopt);
    } catch (...) {
        // Already satisfied: nothing further to hand over.
    }
}

}  // namespace


const std::wstring& GetZeroLineSourceName(int source)
{
    // The automatic marking's name begins with a Latin "a".
    static const std::map<int, std::wstring> names = {
        {AutoMarking, L"a" L"вторазметка"},
        {MainRepository, L"основной репозиторий"},
        {AdditionalRepository, L"дополнительный репозиторий"},
    };
    // An unknown source gets a reference to this static empty string, so the returned reference
    // stays valid for every input.
    static const std::wstring none;
    const auto it = names.find(source);
    return it == names.end() ? none : it->second;
}

VPointList VZeroLine::Build(const VPointList& marking, const VPointList& measured, const VPointList& directionPairs,
                            const VPointList& tagPairs, const VPointList& checkPoints,
                            const std::pair<double, double>& lengths, const VSpeeds& speeds, bool switchFlag,
                            bool repositoryFlag)
{
    // All variants are computed before any choice is made. tagPairs is needed only by the choice,
    // which also merges the winner into this line.
    const VZeroLineVariants variants =
        RunVariants(marking, measured, directionPairs, checkPoints, lengths, speeds, switchFlag, repositoryFlag);
    return ChooseVariant(variants, tagPairs, switchFlag);
}

VZeroLineVariants VZeroLine::RunVariants(const VPointList& marking, const VPointList& measured,
                                         const VPointList& directionPairs, const VPointList& checkPoints,
                                         const std::pair<double, double>& lengths, const VSpeeds& speeds,
                                         bool switchFlag, bool repositoryFlag) const
{
    std::vector<std::pair<int, std::future<VariantResult>>> futures;
    std::vector<std::thread> threads;
    // At most three workers are started, one per source.
    threads.reserve(3);
    // Declared after both vectors, the guard is destroyed first. It joins every thread before the
    // futures and threads go away, even when an exception leaves the function.
    const JoinGuard guard(threads);

    const auto start = [&](int source, auto work) {
        std::promise<VariantResult> promise;
        std::future<VariantResult> future = promise.get_future();
        try {
            // The work lambda is copied into the thread but still refers to this function's
            // arguments, and the guard's join keeps them alive. The promise is moved in, so the
            // worker becomes its only owner.
            threads.emplace_back([source, work, promise = std::move(promise)]() mutable {
                RunWorker(promise, source, work);
            });
        } catch (const std::exception& e) {
            // The variant is left out; the others decide.
            VLogStream(VLOG_ERROR) << L"Не удалось запустить подбор нулевой линии (" << GetZeroLineSourceName(source)
                                   << L"): " << e.what();
            // If the thread cannot be created, the closure holding the promise is destroyed and no
            // future is recorded, so futures lists only started workers.
            return;
        }
        futures.emplace_back(source, std::move(future));
    };

    // The automatic marking always runs. The main repository runs only with repositoryFlag, and
    // the additional repository only when there is also no switch, so one to three variants are
    // computed.
    start(AutoMarking, [&] {
        return FitAutomaticMarking(marking, measured, directionPairs, checkPoints, lengths, speeds, switchFlag);
    });
    if (repositoryFlag) {
        start(MainRepository, [&] {
            return FitRepository(marking, measured, directionPairs, checkPoints, speeds, switchFlag, false);
        });
        if (!switchFlag) {
            start(AdditionalRepository, [&] {
                return FitRepository(marking, measured, directionPairs, checkPoints, speeds, switchFlag, true);
            });
        }
    }

    VZeroLineVariants results;
    for (auto& [source, future] : futures) {
        try {
            // get blocks until the worker has set a value. An empty optional or a variant with no
            // points is dropped, so the results hold only usable variants keyed by source.
            VariantResult result = future.get();
            if (result && !result->first.empty())
                results.emplace(source, std::move(*result));
        } catch (const std::future_error&) {
            // A promise broken without a value: no result.
        }
    }
    return results;
}

VPointList VZeroLine::ChooseVariant(const VZeroLineVariants& variants, const VPointList& tagPairs, bool switchFlag)
{
    // Variants with no points are filtered out here as well, so the choice holds for any map
    // passed in, not only one produced by RunVariants.
    VZeroLineVariants entries;
    for (const auto& [source, variant] : variants) {
        if (!variant.first.empty())
            entries.emplace(source, variant);
    }
    const auto automatic = entries.find(AutoMarking);
    const auto passport = entries.find(MainRepository);
    // Passport bonus: without a switch, when both the automatic and main repository variants exist
    // and the passport has fewer points, its score (second) is multiplied by
    // passportPriorityFactor. For example, automatic 10 and passport 12 with a factor of 0.5 make
    // the passport 6, and it wins.
    if (!switchFlag && automatic != entries.end() && passport != entries.end() &&
        passport->second.first.size() < automatic->second.first.size()) {
        VLogStream(VLOG_DEBUG)
            << L"Число точек нулевой линии по паспорту меньше числа точек по факту. Паспорт имеет приоритет.";
        passport->second.second *= Traits().GetSwitches().passportPriorityFactor;
    }

    std::wostringstream text;
    text << L"Варианты:" << L'\n';
    for (const auto& [source, variant] : entries)
        text << L" " << GetZeroLineSourceName(source) << L" : " << variant.first.size() << L"/" << variant.second
             << L'\n';
    VLogStream(VLOG_DEBUG) << text.str();

    auto chosen = entries.end();
    // The lowest score wins, and the strict comparison keeps the first entry met on a tie.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (chosen == entries.end() || it->second.second < chosen->second.second)
            chosen = it;
    }
    // With no usable variant the line is left as it is and an empty list is returned.
    if (chosen == entries.end())
        return {};
    VLogStream(VLOG_DEBUG) << L"Использован источник данных - " << GetZeroLineSourceName(chosen->first);
    // The chosen points are returned as they came from the variant, not with the end x values the
    // merge may have shifted.
    ApplyVariant(chosen->second.first, tagPairs);
    return chosen->second.first;
}

void VZeroLine::ApplyVariant(const VPointList& points, const VPointList& tagPairs)
{
    // Merge returns the line ends it shifted as (old x, new x) pairs, along with the new points
    // sorted by x with their own ends shifted.
    const MergeResult result = Merge(points);
    // A line end the merge moved takes its tag along.
    for (const auto& [from, to] : result.moved) {
        const auto it = tags_.find(from);
        // A moved end without a tag needs nothing, and when the x did not change the tag stays
        // where it is.
        if (it == tags_.end() || from == to)
            continue;
        const int32_t tag = it->second;
        tags_.erase(it);
        // Any tag already at the new x is overwritten.
        tags_[to] = tag;
    }
    if (tagPairs.empty())
        return;
    // The merge works on the points sorted by x; the tag of each chosen point
    // goes under the x it has in the line.
    std::vector<size_t> order(points.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return points[a].x < points[b].x; });
    // Each point takes the tag of the tagPairs entry nearest in x (the lower index on a tie), cut
    // toward zero: 2.7 gives 2 and -2.7 gives -2.
    for (size_t k = 0; k < order.size(); ++k) {
        const point_t& p = points[order[k]];
        size_t nearest = 0;
        for (size_t j = 1; j < tagPairs.size(); ++j) {
            if (std::fabs(tagPairs[j].x - p.x) < std::fabs(tagPairs[nearest].x - p.x))
                nearest = j;
        }
        // The same stable order by x as in Merge makes index k match result.merged. When the merge
        // took nothing (under four points), the point's own x is used.
        const double x = result.merged.empty() ? p.x : result.merged[k].x;
        tags_[x] = static_cast<int32_t>(std::trunc(tagPairs[nearest].y));
    }
}

void VZeroLine::MergeBreakPoints(const VPointList& points)
{
    // Adds the points to the line without touching the tags.
    Merge(points);
}

VZeroLine::MergeResult VZeroLine::Merge(const VPointList& points)
{
    MergeResult result;
    VPointList added = points;
    std::stable_sort(added.begin(), added.end(), [](const point_t& a, const point_t& b) { return a.x < b.x; });
    // Fewer than four points leave the line unchanged and the result empty.
    if (added.size() < 4)
        return result;
    // Entries at -DBL_MAX and DBL_MAX are taken off so that first and last are real points;
    // AddSentinels runs after the insert.
    if (!breakPoints_.empty() && breakPoints_.front().x == -DBL_MAX)
        breakPoints_.pop_front();
    if (!breakPoints_.empty() && breakPoints_.back().x == DBL_MAX)
        breakPoints_.pop_back();
    if (!breakPoints_.empty()) {
        point_t& first = breakPoints_.front();
        point_t& last = breakPoints_.back();
        // The new curve begins inside the line's span: both ends meet halfway.
        double a = last.x;
        double b = first.x;
        // Example: a line from 0 to 100 and a new curve starting at 80 give a new start of 90, and
        // the line end moves to 95.
        if (std::min(a, b) < added.front().x && added.front().x < std::max(a, b)) {
            added.front().x = (a + added.front().x) / 2;
            const double old = last.x;
            last.x = (added.front().x + last.x) / 2;
            result.moved.emplace_back(old, last.x);
        }
        // The span is read again because the first step may have moved last.
        a = last.x;
        b = first.x;
        // Unlike the start test, this end test is closed. For a line from 100 to 200 and a new
        // curve ending at 120, the new end becomes 110 and the line start moves to 105.
        if (std::min(a, b) <= added.back().x && added.back().x <= std::max(a, b)) {
            added.back().x = (b + added.back().x) / 2;
            const double old = first.x;
            first.x = (added.back().x + first.x) / 2;
            result.moved.emplace_back(old, first.x);
        }
    }
    breakPoints_.insert(breakPoints_.end(), added.begin(), added.end());
    AddSentinels();
    // After the insert the list is sorted by x again, and stable sorting keeps equal x values in
    // insertion order.
    std::stable_sort(breakPoints_.begin(), breakPoints_.end(),
                     [](const point_t& a, const point_t& b) { return a.x < b.x; });
    UpdateOrder();
    result.merged = std::move(added);
    return result;
}
