#pragma once

// Alignment deviations of one rail (side -1 left, +1 right).
//
// A wave of the alignment stream, whose extremes lie half a wave apart, is
// measured against the working plan zero line and graded from degree 4 down
// to 1 by its full length (twice the distance of the extremes): its value is
// first corrected by the check's corrector, and a record that the rail's
// acceptance rule (AcceptRichCandidate) rejects sends the wave on to the
// next lower degree. Ignored: a wave longer than 30 m, one over two or more
// break points of the plan line, under "ЦДИ-436/р" one flat at its middle;
// a full length above 60 m ("ЦДИ-436/р") or 40 m gives nothing.
//
// The correctors: the rounded value (symmetric alignment), the factor of the
// length table ("ЦДИ-436/р" and the others), the palette of norm curves
// ("ЦП-617").

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/speeds.h"
#include "calclib/detectors/wavecheck.h"
#include "calclib/detectors/waveconditions.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/oversteps/overstep_classes.h"

// The correction of an alignment value before grading.
class VRichCorrector {
public:
    virtual ~VRichCorrector() = default;
    virtual double Correct(int64_t degree, const VSpeeds& speeds, double value, double length) const = 0;
};

// The value rounded by the ride's rule.
class VRichCorrectorDefault : public VRichCorrector {
public:
    explicit VRichCorrectorDefault(bool roundToLess) : roundToLess_(roundToLess) {}
    double Correct(int64_t degree, const VSpeeds& speeds, double value, double length) const override;

private:
    bool roundToLess_;
};

// The value times the factor of the length, interpolated in a table of
// twelve points (1/1.3 up to 8 m, 1/0.7 from 30 m on), then rounded.
class VRichCorrectionTable : public VRichCorrector {
public:
    explicit VRichCorrectionTable(bool roundToLess) : roundToLess_(roundToLess) {}
    double Correct(int64_t degree, const VSpeeds& speeds, double value, double length) const override;
    // The factor of the length (NaN for NaN).
    static double GetFactor(double length);

private:
    bool roundToLess_;
};

// A curve of the palette: a value of the wave length, given on (0, 10]
// (constant), (10, 20] and (20, 40] (linear); undefined elsewhere.
struct VRichPaletCurve {
    double at10 = 0;
    double at20 = 0;
    double at40 = 0;
    // NaN where undefined.
    double GetValue(double length) const;
};

struct VRichPaletRow {
    int64_t degree = 0;
    int32_t lowerSpeed = 0;
    bool lowerInclusive = true;
    int32_t upperSpeed = 0;
    bool upperInclusive = true;
    VRichPaletCurve upper;
    VRichPaletCurve lower;
};

// The value scaled by the lower bound of the alignment norm over the lower
// curve of the first palette row of the degree whose speed band holds the
// largest speed. Without such a row, or where a curve of the row is
// undefined at the length, the rounded value itself (the scale would divide
// by 0).
class VRichPalet : public VRichCorrector {
public:
    VRichPalet(std::vector<VRichPaletRow> rows, std::shared_ptr<const VDetectOptions> options, bool roundToLess);
    double Correct(int64_t degree, const VSpeeds& speeds, double value, double length) const override;
    const std::vector<VRichPaletRow>& GetRows() const { return rows_; }

private:
    std::vector<VRichPaletRow> rows_;
    std::shared_ptr<const VDetectOptions> options_;
    bool roundToLess_;
};

// The fifteen rows, speed band 121-250 first, degrees 2, 3, 4 within a band.
std::vector<VRichPaletRow> MakeRichPaletRows();

// The corrector of a check: SYMMETRIC_RICH: the default; "ЦП-617": the
// palette; else the table.
std::shared_ptr<const VRichCorrector> MakeRichCorrector(const VWaveContext& context);

// The alignment record of a wave: the corrected value, the full length.
std::shared_ptr<VRichOverstep> MakeRichOverstep(const VWave& wave, double value, double length, int32_t side,
                                                int64_t degree, const VWaveContext& context);

class VCheckRich : public VWaveCheckBase {
public:
    VCheckRich(int32_t side, const VWaveContext& context);

    void Put(const VWavePtr& wave) override;
    void TestWave(const VWave& wave, std::deque<VOverstepPtr>& findings, bool split) const override;
    const VRichCorrector& GetCorrector() const { return *corrector_; }

private:
    int32_t side_;
    std::shared_ptr<const VRichCorrector> corrector_;
};

class VRichOverstepDetector : public VWaveOverstepDetector {
public:
    VRichOverstepDetector(int32_t side, const VWaveContext& context)
        : VWaveOverstepDetector(VWaveFamily::Rich, side, std::make_unique<VCheckRich>(side, context), context)
    {
    }
};
