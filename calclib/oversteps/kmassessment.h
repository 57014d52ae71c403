#pragma once

#include <functional>
#include <memory>

class VBasicOverstep;

// The kilometre assessment accumulator of the instructions other than
// "ЦДИ-436/р": made for an instruction code, it is given every deviation of
// a kilometre in queue order (it skips the excluded ones itself) and then
// gives the kilometre's score and mark (5, 4, 3, 2; 0 not assessed).
class VKmAssessment {
public:
    virtual ~VKmAssessment() = default;
    virtual void Add(const VBasicOverstep& overstep) = 0;
    virtual int GetScore() const = 0;
    virtual int GetMark() const = 0;
};

// Makes the accumulator of an instruction code.
using VKmAssessmentFactory = std::function<std::unique_ptr<VKmAssessment>(int instruction)>;

// Installs the maker of the accumulators for the process, replacing the one
// before, which it returns (so that a test can put it back); an empty
// function removes it. Thread-safe.
VKmAssessmentFactory InstallKmAssessmentFactory(VKmAssessmentFactory factory);

// An accumulator of the installed maker. While none is installed, one that
// assesses nothing: score 0, mark 0.
std::unique_ptr<VKmAssessment> MakeKmAssessment(int instruction);
