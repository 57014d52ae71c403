// A whole data file of any bytes opened by the ride's data set, with every
// code loaded (eight picked by the input's length in a fuzzing run): opening
// and loading never throw (a damaged block is that code's failure), and the
// side tracks, control areas, straight marks and a float parameter that load
// from a single block save into the file and load back equal (in a fuzzing
// run for one input in eight).

#include <cstdint>
#include <cstring>
#include <string>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "calclib/dataset/dataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "fuzz_support.h"
#include "vztlib/paramtypes.h"

using fuzz_support::Require;

namespace dataset_fuzz {

bool SameFloats(const VParameter& a, const VParameter& b)
{
    return a.GetCount() == b.GetCount() &&
           (a.GetCount() == 0 ||
            std::memcmp(a.GetData().data(), b.GetData().data(), a.GetCount() * sizeof(float)) == 0);
}

}  // namespace dataset_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace dataset_fuzz;
    fuzz_support::KeepLogSmall();
    static const bool ready = [] {
        VSingleton<VDetectOptions>::SetInitialized();
        VSingleton<VCalcOptions>::SetInitialized();
        return true;
    }();
    (void)ready;
    const std::string path = fuzz_support::ScratchPath("ride.vzt");
    fuzz_support::WriteFile(path, data, size);
    const VFileName name(Utf8ToWString(path));

    constexpr int32_t kRoundTrip[] = {SIDEWAYS, CONTROL_AREA, LINE_MARKS, LEVEL};
    bool loaded[4] = {};
    {
        VDataSet ds;
        try {
            ds.Open(name, 1);
            if (!ds.GetFile().IsOpen())
                return 0;
#ifdef MV_FUZZING
            // A fuzzing run loads eight codes picked by the input's length.
            for (size_t k = 0; k < 8; ++k)
                ds.Load(static_cast<int32_t>((size + 37 * k) % (kAllParameterCodes + 1)));
#else
            for (int32_t code = 0; code <= kAllParameterCodes; ++code)
                ds.Load(code);
#endif
            ds.Unload(kAllParameterCodes);
            for (int k = 0; k < 4; ++k)
                loaded[k] = ds.Load(kRoundTrip[k]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            fuzz_support::Fail("opening or loading threw");
        }
#ifdef MV_FUZZING
        // The save and the second reading cost most: one input in eight.
        if (size % 8 != 0)
            return 0;
#endif
        bool any = false;
        for (int k = 0; k < 4; ++k) {
            if (loaded[k]) {
                ds.MarkChanged(kRoundTrip[k]);
                any = true;
            }
        }
        if (!any)
            return 0;
        VDataSet reference;
        reference.Open(name, 1);
        // The copies to compare with, taken before the file changes.
        const std::vector<VSideway> sideways = ds.GetSideways().GetItems();
        const std::vector<VControlArea> areas = ds.GetControlAreas().GetItems();
        const std::vector<VLineMark> marks = ds.GetLineMarks().GetItems();
        VParameter level;
        if (loaded[3])
            level.Create(ds.GetParameter(LEVEL).GetCount(), 0, 0.0f);
        for (uint64_t i = 0; i < level.GetCount(); ++i)
            level.GetItem(i) = ds.GetParameter(LEVEL).GetItem(i);
        reference.GetFile().Close();
        if (!ds.Save(L"")) {
            // Only a file that cannot be opened for writing may refuse.
            Require(ds.GetLastMessage().rfind(L"Не удалось открыть файл для записи", 0) == 0, "a save fails only to open");
            return 0;
        }

        VDataSet back;
        back.Open(name, 1);
        Require(back.GetFile().IsOpen(), "the saved file opens");
        // An empty list leaves no block behind.
        if (loaded[0] && sideways.empty())
            Require(!back.HasBlock(SIDEWAYS), "no side-track block for none");
        else if (loaded[0])
            Require(back.Load(SIDEWAYS) && back.GetSideways().GetItems() == sideways, "side tracks come back");
        if (loaded[1] && areas.empty())
            Require(!back.HasBlock(CONTROL_AREA), "no control-area block for none");
        else if (loaded[1])
            Require(back.Load(CONTROL_AREA) && back.GetControlAreas().GetItems() == areas, "control areas come back");
        if (loaded[2] && marks.empty())
            Require(!back.HasBlock(LINE_MARKS), "no straight-mark block for none");
        else if (loaded[2])
            Require(back.Load(LINE_MARKS) && back.GetLineMarks().GetItems() == marks, "straight marks come back");
        if (loaded[3])
            Require(back.Load(LEVEL) && SameFloats(back.GetParameter(LEVEL), level), "the level comes back");
    }
    return 0;
}
