// The four option files (calculation, decoding modes, reports, export) on
// any text: reading never throws and never adds or drops an option, and
// what a set writes reads back to the same set (the second write equals the
// first). A fuzzing run checks one set per input, picked by the input's
// length; a replay checks all four.
#include <cstdint>
#include <sstream>
#include <string>

#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/reportoptions.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace optionfiles_fuzz {

template <class Set>
void RoundTrip(const Set& set, const Set& prototype)
{
    std::ostringstream first;
    set.WriteStream(first);

    Set again = prototype;
    std::istringstream back(first.str());
    again.ReadStream(back);
    std::ostringstream second;
    again.WriteStream(second);
    Require(second.str() == first.str(), "an option file reads back to the same set");
}

template <class Set>
void Check(const std::string& bytes)
{
    // Building a set from its table costs more than copying one.
    static const Set prototype;
    // The defaults' own file reads back alike; checked once.
    static const bool prototypeChecked = [] {
        RoundTrip(prototype, prototype);
        return true;
    }();
    (void)prototypeChecked;
    Set set = prototype;
    const size_t count = set.GetOptionCount();
    std::istringstream in(bytes);
    set.ReadStream(in);
    Require(set.GetOptionCount() == count, "reading keeps the options");
    // A text that changed no value leaves the defaults, whose file was
    // checked above: writing it twice more would find nothing new.
    bool changed = false;
    for (size_t i = 0; i < count && !changed; ++i)
        changed = set.GetOptionAt(i).GetValue() != prototype.GetOptionAt(i).GetValue();
    if (changed)
        RoundTrip(set, prototype);
}

}  // namespace optionfiles_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace optionfiles_fuzz;
    fuzz_support::KeepLogSmall();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
#ifdef MV_FUZZING
    // One set a run, picked by the length, which the fuzzer changes often:
    // all four a run made each run four times as long.
    switch (size % 4) {
    case 0:
        Check<VCalcOptions>(bytes);
        break;
    case 1:
        Check<VDetectOptions>(bytes);
        break;
    case 2:
        Check<VBuildReportOptions>(bytes);
        break;
    default:
        Check<VExportOptions>(bytes);
        break;
    }
#else
    // A replay of the corpus checks every set.
    Check<VCalcOptions>(bytes);
    Check<VDetectOptions>(bytes);
    Check<VBuildReportOptions>(bytes);
    Check<VExportOptions>(bytes);
#endif
    return 0;
}
