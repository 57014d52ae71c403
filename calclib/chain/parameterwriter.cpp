/*
 * Moves results out of the chain. VParameterWriter queues each frame on unchanged and hands it to
 * the recorder. Its deviation inputs only record, either one at a time or every deviation of a
 * kilometre by index. VKmDataAggregator just queues the kilometre records.
 */
#include "calclib/chain/parameterwriter.h"

#include "calclib/chain/riderecorderaccess.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"

VParameterWriter::VParameterWriter(VRideRecorderAccess* recorder) : recorder_(recorder) {}

void VParameterWriter::Put(const std::shared_ptr<VMvParameter>& frame)
{
    output_.push_back(frame);
    // A null frame is still passed on but not recorded.
    if (recorder_ && frame)
        recorder_->WriteFrame(*frame);
}

void VParameterWriter::Put(const std::shared_ptr<VBasicOverstep>& overstep)
{
    if (recorder_ && overstep)
        recorder_->WriteOverstep(*overstep);
}

void VParameterWriter::Put(const std::shared_ptr<VMVKmData>& km)
{
    if (!recorder_ || !km)
        return;
    // Null entries inside a kilometre are skipped.
    for (size_t i = 0; i < km->GetOverstepCount(); ++i)
        if (const auto& overstep = km->GetOverstep(i))
            recorder_->WriteOverstep(*overstep);
}

void VKmDataAggregator::Put(const std::shared_ptr<VMVKmData>& km)
{
    output_.push_back(km);
}
