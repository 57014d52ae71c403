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
// before; an empty function removes it. Thread-safe.
void InstallKmAssessmentFactory(VKmAssessmentFactory factory);

// The installed maker, empty when none is: what a ride takes at its start.
VKmAssessmentFactory GetKmAssessmentFactory();

// An accumulator of the maker; while it is empty or makes none, one that
// assesses nothing: score 0, mark 0.
std::unique_ptr<VKmAssessment> MakeKmAssessment(const VKmAssessmentFactory& factory, int instruction);
// The same with the installed maker.
std::unique_ptr<VKmAssessment> MakeKmAssessment(int instruction);

// For tests: installs a maker for the guard's life, then puts back the one
// before.
class VScopedKmAssessmentFactory {
public:
    explicit VScopedKmAssessmentFactory(VKmAssessmentFactory factory);
    ~VScopedKmAssessmentFactory();
    VScopedKmAssessmentFactory(const VScopedKmAssessmentFactory&) = delete;
    VScopedKmAssessmentFactory& operator=(const VScopedKmAssessmentFactory&) = delete;

private:
    VKmAssessmentFactory saved_;
};
