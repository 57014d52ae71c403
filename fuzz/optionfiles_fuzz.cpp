// The four option files (calculation, decoding modes, reports, export) on
// any text: reading never throws and never adds or drops an option, and
// what a set writes reads back to the same set (the second write equals the
// first).
#include <cstdint>
#include <sstream>
#include <string>

#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/reportoptions.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace {

template <class Set>
void Check(const std::string& bytes)
{
    // Building a set from its table costs more than copying one.
    static const Set prototype;
    Set set = prototype;
    const size_t count = set.GetOptionCount();
    std::istringstream in(bytes);
    set.ReadStream(in);
    Require(set.GetOptionCount() == count, "reading keeps the options");
    std::ostringstream first;
    set.WriteStream(first);

    Set again = prototype;
    std::istringstream back(first.str());
    again.ReadStream(back);
    std::ostringstream second;
    again.WriteStream(second);
    Require(second.str() == first.str(), "an option file reads back to the same set");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check<VCalcOptions>(bytes);
    Check<VDetectOptions>(bytes);
    Check<VBuildReportOptions>(bytes);
    Check<VExportOptions>(bytes);
    return 0;
}
