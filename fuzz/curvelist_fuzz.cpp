// The curve list's read from a ride's data set, on any block of the curve
// types in the data set's file, in the tree form and the older binary form:
// it must never crash, read past the payload or allocate from a stored
// count; a list it reads must hold only consistent older curves, and a list
// read from a tree must come back equal through the list's own save and load.
//
// Input: type selector (1 byte: odd for MODEL_CURVES, else CURVE_MARKS),
// has-value (1 byte, bit 0), value (4 bytes), record count (8 bytes, stored
// as the block header's 32 bits), then the payload. The ride has 1000 frames
// every 0.25 m; its data file lives in the scratch folder.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "calclib/dataset/dataset.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/curvelistio.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/datablock.h"
#include "vztlib/parameters.h"
#include "fuzz_support.h"

namespace curvelist_fuzz {

// The ride's data set with its file created, made once.
VDataSet& Ride()
{
    static VDataSet* const ride = [] {
        auto* ds = new VDataSet();
        VAbsCoordData& a = ds->GetAbsCoord();
        a.Create(1000, 0, 0.0);
        for (uint64_t i = 0; i < 1000; ++i)
            a.GetItem(i) = 0.25 * static_cast<double>(i);
        if (!ds->CreateFile(VFileName(Utf8ToWString(fuzz_support::ScratchPath("curves.vzt")))))
            fuzz_support::Fail("no scratch data file");
        return ds;
    }();
    return *ride;
}

// Bit for bit, so that a stored NaN equals itself.
bool SameMarks(const VCurveMarks& a, const VCurveMarks& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].index != b[i].index || std::memcmp(&a[i].value, &b[i].value, sizeof(double)) != 0)
            return false;
    return true;
}

bool Same(const VCurve& a, const VCurve& b)
{
    return a.GetModelStatus() == b.GetModelStatus() && a.GetModelComment() == b.GetModelComment() &&
           a.GetSpeeds() == b.GetSpeeds() && a.IsModel() == b.IsModel() &&
           a.GetInstruction() == b.GetInstruction() && SameMarks(a.GetPlanMarks(), b.GetPlanMarks()) &&
           SameMarks(a.GetLevelMarks(), b.GetLevelMarks());
}

}  // namespace curvelist_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace curvelist_fuzz;
    fuzz_support::KeepLogSmall();
    static const bool ready = [] {
        VSingleton<VDetectOptions>::SetInitialized();
        return true;
    }();
    (void)ready;
    if (size < 15)
        return 0;
    const int32_t type = (data[0] & 1) ? kModelCurvesBlockType : kCurveMarksBlockType;
    const bool hasValue = (data[1] & 1) != 0;
    uint32_t value = 0;
    uint64_t count = 0;
    std::memcpy(&value, data + 2, 4);
    std::memcpy(&count, data + 6, 8);
    const uint8_t* payload = data + 14;
    const size_t payloadSize = size - 14;

    VDataBlock block;
    if (!block.Allocate(type, VDataElementType::Untyped, payloadSize, count, 0, 0, hasValue, false))
        return 0;
    uint64_t position = 0;
    block.Write(payload, payloadSize, position);
    block.SetValue(value);

    VDataSet& ride = Ride();
    if (!WriteDataBlock(block, ride.GetFile()))
        return 0;
    // A block stored without a record count (count 0, record size 0) reads
    // back as one record of the whole payload.
    const uint64_t stored = count == 0 ? 1 : static_cast<uint32_t>(count);
    VCurveList list;
    if (!list.Load(ride, type)) {
        if (list.IsLoaded() || list.GetCount() != 0 || list.GetStatus().empty())
            std::abort();
        return 0;
    }
    if (!list.IsLoaded())
        std::abort();
    const bool tree = hasValue && payloadSize >= 4 && std::memcmp(payload, "\x13\xAE\xEC\xAB", 4) == 0;
    if (!tree) {
        if (list.GetCount() > stored)
            std::abort();
        for (uint64_t i = 0; i < list.GetCount(); ++i)
            if (!list.GetItem(i).IsLevelConsistent(true))
                std::abort();
        return 0;
    }
    if (list.GetCount() == 0)
        return 0;  // an empty list is not stored
    if (!list.Save(ride, type, ride.GetAbsCoord()))
        std::abort();
    VCurveList back;
    if (!back.Load(ride, type) || back.GetCount() != list.GetCount())
        std::abort();
    for (uint64_t i = 0; i < list.GetCount(); ++i)
        if (!Same(list.GetItem(i), back.GetItem(i)))
            std::abort();
    return 0;
}
