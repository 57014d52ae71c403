#pragma once

// The parts the pit, alignment and distortion records share (and the
// cross-level records, whose runs are no waves): the fields taken from the
// wave and the track situation, the degree-4 restriction search, the
// test-run lowering, the near-limit tests and the bridge restriction. A
// family's record maker fills a VRecordBuilder (for a wave a
// VWaveRecordBuilder), applies its rules and moves the data into its class.

#include <cstdint>
#include <deque>
#include <memory>

#include "calclib/detection/speedstepdown.h"
#include "calclib/detectors/recordpoints.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/geometry/wave.h"
#include "calclib/oversteps/overstep.h"

struct VCloseToLimitRecord;
struct VInterval;

// Variant bits of the type word.
inline constexpr uint32_t kOnBridgeBit = 1u << 24;
inline constexpr uint32_t kInsulatedJointBit = 1u << 25;
inline constexpr uint32_t kFreightRuleBit = 1u << 26;

// The rounded length of a wave: Round(|x1 - x2|), at least 1.
double GetRoundedWaveLength(const VWave& wave);

// The record of a wave.
class VWaveRecordBuilder : public VRecordBuilder {
public:
    // The fields of the wave and the place: begin and end at the extremes
    // (in the wave's order) with their counters and positions; the own point
    // nearest the middle when the extremes lie within the samples, else the
    // middle; the railway coordinate; both measured values = auxValue; the
    // value and length given; side and degree; the permitted and temporary
    // speeds at the rounded coordinate, the restriction a copy of the
    // permitted ones; the facts of the situation; the ride's options.
    VWaveRecordBuilder(const VWave& wave, double auxValue, double value, double length, int32_t side,
                       int64_t degree, const VWaveContext& context);
};

// The restriction search of a degree-4 record: from its restriction, floor
// 0, while holds(speeds) (the family's degree-4 condition on that set).
template <class Holds>
void SearchDegree4Restriction(VRecordBuilder& record, const VWaveContext& context, Holds&& holds)
{
    if (record.GetDegree() == 4)
        record.Restriction() = SearchRestrictionSpeeds(record.Restriction(), 0, context.IsCp617(), holds);
}

// The rules every wave family opens with under "ЦП-617". On a section of a
// test-run class the temporary speeds are lowered while testRun(speeds)
// holds (the family's test-run condition) and become the restriction when
// that changed them, with the comment "о". On a bridge or in a tunnel the
// comment "м" and, from degree 3, the restriction searched down, floor 0,
// while atDegree(3, speeds) or atDegree(4, speeds) holds.
template <class TestRunHolds, class DegreeHolds>
void ApplyCp617TestRunAndBridgeRules(VRecordBuilder& record, TestRunHolds&& testRun, DegreeHolds&& atDegree)
{
    if (record.GetSectionClass() != 0) {
        VSpeeds lowered = record.GetTempSpeeds();
        LowerForTestRun(lowered, testRun);
        if (lowered != record.GetTempSpeeds())
            record.Restriction() = lowered;
        record.AddComment(L"о");
    }
    if (record.IsOnBridgeOrTunnel()) {
        record.AddComment(L"м");
        if (record.GetDegree() >= 3)
            record.Restriction() = SearchRestrictionSpeeds(record.Restriction(), 0, true, [&](const VSpeeds& s) {
                return atDegree(3, s) || atDegree(4, s);
            });
    }
}

// Near the limit of degree 2 by the norm row [lo, hi] of the record: value
// above ceil((3 hi + lo) / 4 - 0.5). False without a row.
bool IsNearLimitByNormRow(double value, const VInterval& row);
// Near the limit by the speed-band table: the band picked from the first
// row that holds the record's passenger or freight speed contains the value.
bool IsNearLimitBySpeedBand(double value, const VSpeeds& speeds, VInterval VCloseToLimitRecord::*band);
// The bridge rule: while the restriction's largest speed is above the speed
// of the bridge table, a step down. No speed: nothing changes.
void ApplyBridgeRestriction(VSpeeds& restriction, const VSpeed& limit, bool cp617);
// A record on a bridge or in a tunnel under the instructions other than
// "ЦП-617": the comment "м", the bridge rule with the family's limit of its
// value, and the bridge bit of the type.
void ApplyBridgeRule(VWaveRecordBuilder& record, const VSpeed& limit);

// The worst of the findings of one wave (the first of equals); null when
// there are none.
VOverstepPtr PickWorstFinding(const std::deque<VOverstepPtr>& findings, const VDetectOptions& options);

// The test-run tables of distortions and alignments: with V = Round(value)
// and M the largest speed, whether a line of the instruction's table (and,
// under instructions other than "ЦДИ-436/р", of the section class 1 to 4;
// any other class: false) holds. No passenger or freight speed: false.
bool IsTestRunDistortion(const VWaveContext& context, const VSpeeds& speeds, int32_t sectionClass, double value);
bool IsTestRunRich(const VWaveContext& context, const VSpeeds& speeds, int32_t sectionClass, double value);
// The same for cross levels, of the deviation d (a whole number of mm).
bool IsTestRunLevel(const VWaveContext& context, const VSpeeds& speeds, int32_t sectionClass, double deviation);

// The value of a wave above the working zero lines (the segments at its two
// extremes), counting the break points of the line in the wave's range and
// in the range widened by `expand`: with one break point the least of the
// three readings; with none inside but one in the widened range the lesser
// of the plain amplitude and the reading over both segments; else that
// reading. Each reading rounded by the ride's rule. NaN when two or more
// break points lie in the range (the wave gives nothing).
double GetZeroLineWaveValue(const VWave& wave, const line_t& first, const line_t& second, int64_t breaksInRange,
                            int64_t breaksNear, const VWaveContext& context);
// The same above the family's working zero line (the plan line for
// alignment, else the level line), its break points counted in the wave's
// range and in the range widened by the family's tuning value.
double GetZeroLineWaveValue(const VWave& wave, VWaveFamily family, const VWaveContext& context);
