#pragma once

#include <cstdint>
#include <memory>

#include "baselib/speeds.h"

class VBasicOverstep;

// The kilometre assessment of the instructions "ЦП-515" (1) and "ЦП-617"
// (3): made for an instruction code, it is given every deviation of a
// kilometre in queue order and then answers the kilometre's score (10, 40,
// 150 or 500) and mark (5 excellent down to 2 unsatisfactory). Under
// "ЦДИ-436/р" (2) the score is the sum of the penalty points; any other code
// scores 0 and marks 5.
//
// The counted number of a deviation is its amount (GetAmount), its points
// are GetPenalty. An excluded deviation only raises the greatest passenger
// speed seen; the score is not computed afresh for it.
//
// A local object of one caller: no lock, no shared state.
class VKmAssessment {
public:
    explicit VKmAssessment(int instruction) : instruction_(instruction) {}

    void Add(const VBasicOverstep& overstep);
    void Add(const std::shared_ptr<VBasicOverstep>& overstep) { Add(*overstep); }

    // Instructions 1 and 3 the score, 2 the point sum, otherwise 0.
    int GetScore() const;
    // Instruction 2 with a restriction counted: 2. Otherwise the best mark
    // whose threshold (GetMarkThreshold) the score does not pass; under
    // instruction 2 a greatest passenger speed above 60 km/h counts as fast.
    int GetMark() const;

    int GetInstruction() const { return instruction_; }
    // Points of the counted deviations, except those of type 90.
    int32_t GetPointSum() const { return pointSum_; }
    // Restricting deviations of the counted types, less the third-degree
    // ones marked "t+" (alignment) or "ис" (pit).
    uint64_t GetRestrictingCount() const { return restrictingCount_; }
    uint64_t GetDegree2Count() const { return degree2Count_; }
    uint64_t GetDegree3Count() const { return degree3Count_; }
    uint64_t GetDegree3GaugeCount() const { return degree3GaugeCount_; }
    // Degree-2 pits, distortions and alignments (5, 6, 11, 13, 14).
    uint64_t GetDegree2MainCount() const { return degree2MainCount_; }
    // Speed restrictions on the kilometre.
    uint64_t GetRestrictions() const { return restrictions_; }
    // The greatest passenger speed of the deviations seen; not set before.
    const VSpeed& GetMaxSpeed() const { return maxSpeed_; }

private:
    void UpdateScore();

    int instruction_;
    int32_t pointSum_ = 0;
    int32_t score_ = 10;
    uint64_t restrictingCount_ = 0;
    uint64_t degree2Count_ = 0;
    uint64_t degree3Count_ = 0;
    uint64_t degree3GaugeCount_ = 0;
    uint64_t degree2MainCount_ = 0;
    uint64_t restrictions_ = 0;
    VSpeed maxSpeed_;
};
