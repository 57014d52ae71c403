#include "calclib/dataset/levelfrommarking.h"

#include <algorithm>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/curve.h"

// ------------------------------------------------------------ level deviation

void VDiffLevel::Fill(const VCurveList& curves, const VParameter& level, const VAbsCoordData& abs, uint64_t from,
                      uint64_t to)
{
    // Points past the end of a shorter level keep 0.
    const uint64_t end = std::min({to, static_cast<uint64_t>(data_.size()), level.GetCount(), abs.GetCount()});
    for (uint64_t i = from; i < end; ++i)
        data_[i] = static_cast<float>(level.GetItem(i) - curves.GetModelLevel(i, abs));
    ResetCaches();
}

bool VDiffLevel::Calculate(const VCurveList& curves, const VParameter& level, const VAbsCoordData& abs)
{
    if (IsLoaded())
        return true;
    if (!curves.IsLoaded() || !abs.IsLoaded() || !level.IsLoaded())
        return FailMissingInput();
    CreateUnloaded(abs.GetCount());
    Fill(curves, level, abs, 0, abs.GetCount());
    MarkLoaded();
    return true;
}

bool VDiffLevel::Update(const VCurveList& curves, const VParameter& level, const VAbsCoordData& abs, int64_t curve)
{
    if (IsLoaded()) {
        if (curve >= 0 && static_cast<uint64_t>(curve) < curves.GetCount()) {
            const VCurveMarks& marks = curves.GetItem(static_cast<uint64_t>(curve)).GetLevelMarks();
            if (!marks.empty())
                Fill(curves, level, abs, marks.front().index, marks.back().index + 1);
        } else if (curve >= 0) {
            Fill(curves, level, abs, 0, data_.size());
        }
        return true;
    }
    if (curves.IsLoaded() && abs.IsLoaded() && level.IsLoaded()) {
        CreateUnloaded(abs.GetCount());
        Fill(curves, level, abs, 0, abs.GetCount());
        MarkLoaded();
        return true;
    }
    FailMissingInput();
    return true;
}

// ------------------------------------------------------------ level zero line

namespace {

// A stretch of the zero line: linear in the coordinate from the level l0 at
// frame k0 to l1 at frame k1 (k1 itself left to the next stretch).
struct Segment {
    uint64_t k0;
    uint64_t k1;
    double l0;
    double l1;
};

class SegmentBuilder {
public:
    SegmentBuilder(const VAbsCoordData& abs, const VAprinfo* aprinfo) : abs_(abs), aprinfo_(aprinfo) {}

    // The straight between the coordinates a and b: one stretch per norm
    // record against it, or one stretch of level 0 without a-priori data.
    void AddStraight(double a, double b)
    {
        if (!aprinfo_) {
            segments_.push_back({Index(a), Index(b), 0, 0});
            return;
        }
        // Cut to the stretch: a record reaching into a curve (the default
        // record spans the whole way) would otherwise overwrite the curve
        // with the straight's level.
        const auto records = aprinfo_->nlevelStraightList.Select(a, b, [](const auto&) { return true; }, true);
        for (const auto& r : records)
            segments_.push_back({Index(r.base), Index(r.end), double(r.value), double(r.value)});
    }

    // One stretch per pair of neighbouring level marks; the curve's ends
    // meet the norm level of the straights when a-priori data is given.
    void AddCurve(const VCurveMarks& marks)
    {
        for (size_t j = 1; j < marks.size(); ++j) {
            double l0 = marks[j - 1].value;
            double l1 = marks[j].value;
            if (j == 1)
                l0 = NormLevel(marks[j - 1].index);
            if (j + 1 == marks.size() && aprinfo_)
                l1 = NormLevel(marks[j].index);
            segments_.push_back({marks[j - 1].index, marks[j].index, l0, l1});
        }
    }

    double At(uint64_t index) const { return abs_.GetItem(std::min(index, abs_.GetCount() - 1)); }
    const std::vector<Segment>& Segments() const { return segments_; }

private:
    uint64_t Index(double x) const { return abs_.FindIndex(x, true); }
    double NormLevel(uint64_t index) const { return aprinfo_ ? aprinfo_->GetNormLevelStraight(At(index)) : 0.0; }

    const VAbsCoordData& abs_;
    const VAprinfo* aprinfo_;
    std::vector<Segment> segments_;
};

}  // namespace

bool VZLine::Calculate(const VAbsCoordData& abs, const VCurveList& curves, bool useLevel, const VAprinfo* aprinfo)
{
    if (IsLoaded())
        return true;
    if (!abs.IsLoaded())
        return FailMissingInput();
    const uint64_t n = abs.GetCount();
    CreateUnloaded(n);
    if (n == 0) {
        MarkLoaded();
        return true;
    }
    SegmentBuilder builder(abs, aprinfo && aprinfo->isLoaded ? aprinfo : nullptr);
    std::vector<const VCurveMarks*> marked;
    for (const VCurve& curve : curves.GetItems()) {
        const VCurveMarks& marks = useLevel ? curve.GetLevelMarks() : curve.GetPlanMarks();
        if (marks.size() >= 2)
            marked.push_back(&marks);
    }
    const double first = abs.GetItem(0);
    const double last = abs.GetItem(n - 1);
    if (marked.empty()) {
        builder.AddStraight(first, last);
    } else {
        builder.AddStraight(first, builder.At(marked.front()->front().index));
        for (size_t c = 0; c < marked.size(); ++c) {
            if (c > 0)
                builder.AddStraight(builder.At(marked[c - 1]->back().index), builder.At(marked[c]->front().index));
            builder.AddCurve(*marked[c]);
        }
        builder.AddStraight(builder.At(marked.back()->back().index), last);
    }
    for (const Segment& s : builder.Segments()) {
        // A stretch whose marks lie past the ride has no place on it.
        if (s.k0 >= n || s.k1 >= n)
            continue;
        const double x0 = abs.GetItem(s.k0);
        const double dx = abs.GetItem(s.k1) - x0;
        for (uint64_t k = s.k0; k < s.k1; ++k) {
            // A car standing over the whole stretch keeps the level at its start.
            const double v = dx != 0 ? (s.l1 - s.l0) * (abs.GetItem(k) - x0) / dx + s.l0 : s.l0;
            data_[k] = static_cast<float>(v);
        }
    }
    MarkLoaded();
    return true;
}
