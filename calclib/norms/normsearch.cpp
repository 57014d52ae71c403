#include "calclib/norms/normsearch.h"

#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"

constinit const VInterval EmptyNormInterval{0.0, 0.0, false, false};

bool IsPublishedInstructionCP617()
{
    return VSingleton<VDetectOptions>::Snapshot()->IsInstructionCP617();
}
