// A whole data file of any bytes opened by the ride's data set: every
// derived code of the data set loaded (the keyed ones for two categories),
// then the curves marked by the zero lines the file holds. Nothing throws
// but the marking's refusal of a code that is no curve list, and a marking
// leaves a list whose marks lie on the ride's points.

#include <cstdint>
#include <string>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "calclib/dataset/dataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "fuzz_support.h"
#include "vztlib/paramtypes.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    static const bool ready = [] {
        VSingleton<VDetectOptions>::SetInitialized();
        VSingleton<VCalcOptions>::SetInitialized();
        return true;
    }();
    (void)ready;
    const std::string path = fuzz_support::ScratchPath("derived.vzt");
    fuzz_support::WriteFile(path, data, size);

    VDataSet ds;
    try {
        ds.Open(VFileName(Utf8ToWString(path)), 1);
        if (!ds.GetFile().IsOpen())
            return 0;
        for (int32_t code = 1; code < kAllParameterCodes; ++code)
            if (IsDerivedCode(code))
                ds.Load(code);
        for (const VTrainCategory category : {VTrainCategory(0), VTrainCategory(4)})
            for (const int32_t code : {ANP_REAL, PSI_REAL, ANP_MODEL_PSP})
                ds.Load(code, category);
        for (const int32_t code : {CURVE_MARKS, MODEL_CURVES})
            ds.MarkCurvesByZeroLines(nullptr, code);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz_support::Fail("a derived load or the marking threw");
    }
    const uint64_t points = ds.GetAbsCoord().GetCount();
    for (const int32_t code : {CURVE_MARKS, MODEL_CURVES})
        for (const VCurve& curve : ds.GetCurveList(code).GetItems())
            for (const VCurveMark& mark : curve.GetPlanMarks())
                Require(mark.index < points, "a plan mark lies on the ride");
    return 0;
}
