#include "calclib/aprinfo/markerlist.h"

#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"

bool IsMarkerKindEnabled(int32_t type, const VDetectOptions& options)
{
    switch (type) {
    case 1:
    case 2:
    case 3: return true;
    case 5: return options.UseCoordCorrectionRfid();
    case 6:
    case 7:
    case 8: return options.UseCoordCorrectionGps();
    default: return false;
    }
}

bool IsMarkerKindEnabled(int32_t type)
{
    return IsMarkerKindEnabled(type, *VSingleton<VDetectOptions>::Snapshot());
}
