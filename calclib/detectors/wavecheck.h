#pragma once

// The common part of the pit, alignment and distortion checks: a wave is
// tested whole, or, when the family's rule splits it, as its two ends of the
// split length, each with the split flag; the worst of the findings (the
// first of equals) goes to the output, the others are dropped. The checks
// keep nothing between waves; Flush and Finish do nothing.

#include <cstdint>
#include <deque>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/geometry/wave.h"
#include "calclib/oversteps/overstep.h"

class VWaveCheckBase : public VRingQueuedProcessor<VWavePtr, VOverstepPtr> {
public:
    explicit VWaveCheckBase(const VWaveContext& context) : context_(context) {}

    // Grades one wave; appends at most one deviation to the findings.
    virtual void TestWave(const VWave& wave, std::deque<VOverstepPtr>& findings, bool split) const = 0;

    const VWaveContext& GetContext() const { return context_; }

protected:
    // False when neither end of the wave, were it split, can make a
    // deviation: the wave is then not cut. By default both may.
    virtual bool MayFindInEnds(const VWave& wave) const { return true; }
    // splitLength 0: tested whole.
    void Grade(const VWave& wave, double splitLength);
    // Grades a wave no longer (rounded length) than the family's limit,
    // longLimit under "ЦДИ-436/р", shortLimit elsewhere; under "ЦДИ-436/р" a
    // wave longer than the split length whose extremes lie within its
    // samples (and, with splitValidOnly, none of them corrupt) is tested as
    // its two ends (unless MayFindInEnds rules them out).
    void GradeUpTo(const VWave& wave, double longLimit, double shortLimit, double splitLength,
                   bool splitValidOnly = false);
    // The degrees from 4 down to `lowest`: the first whose holds(degree) is
    // true, on a wave with no corrupt sample, makes its record by
    // make(degree); a null record (rejected) sends the wave on to the next
    // lower degree. The record found goes to the findings, marked "*" when
    // split.
    template <class Holds, class Make>
    static void TestDegrees(const VWave& wave, int64_t lowest, std::deque<VOverstepPtr>& findings, bool split,
                            Holds&& holds, Make&& make)
    {
        for (int64_t degree = 4; degree >= lowest; --degree) {
            if (!holds(degree))
                continue;
            if (!wave.IsValid())
                return;
            VOverstepPtr record = make(degree);
            if (!record)
                continue;
            if (split)
                record->AddComment(L"*");
            findings.push_back(std::move(record));
            return;
        }
    }

    VWaveContext context_;
    std::deque<VOverstepPtr> findings_;
};
