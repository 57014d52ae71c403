#include "calclib/aprinfo/ridefilename.h"

#include "baselib/filename.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/options/detectoptions.h"

std::wstring MakeRideFileName(const VAprinfo& aprinfo, time64_t startTime, const VDetectOptions& options)
{
    std::wstring name;
    const std::wstring car = options.GetOption(L"VPS").GetValue();
    if (options.GetOption(L"APPEND_VPS_TO_FILENAME").IsYes() && !car.empty())
        name = car + L"_";
    // A time before 1970 (an unset clock) is written as 0, not as a huge
    // unsigned number.
    const std::uint64_t seconds = startTime > 0 ? static_cast<std::uint64_t>(startTime) : 0;
    return name + aprinfo.dirCode + L"_" + aprinfo.wayName + L"_" + ToBase36(seconds);
}
