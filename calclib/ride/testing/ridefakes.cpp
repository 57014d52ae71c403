/*
 * Test doubles for the ride processor's neighbours: a recorder, a sheet processor, a kilometre
 * processor, an express detector and a section-stage maker. Each stores what it receives so tests
 * can inspect it, and a helper builds a ride description. The recorder numbers its segments in the
 * order they are added and closes them all at FinalizeAll. The section maker hands each section a
 * FakeKmProcessor that cuts a kilometre every perKm frames.
 */
#include "calclib/ride/testing/ridefakes.h"

#include <filesystem>
#include <stdexcept>

#include "baselib/encoding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"

namespace testing_support {

FakeRideRecorder::FakeRideRecorder(std::wstring folder, time64_t firstStart)
    : folder_(std::move(folder)), firstStart_(firstStart)
{
}

void FakeRideRecorder::WriteFrame(const VMvParameter& frame)
{
    ++frameCount;
    if (keepFrames)
        frames.push_back(frame.frameNumber);
}

void FakeRideRecorder::WriteOverstep(const VBasicOverstep& overstep)
{
    // Only the address is stored, so the entry is usable only while the caller's overstep is
    // alive.
    oversteps.push_back(&overstep);
}

VTime FakeRideRecorder::AddSegment(const VAprinfo& aprinfo, const VRecordingStart& start)
{
    Segment segment;
    // The index is the count before the push. The first segment is therefore "segment0" and starts
    // at firstStart, and the third is "segment2" and starts two seconds later.
    segment.folder = folder_ + L"/segment" + std::to_wstring(segments.size());
    std::filesystem::create_directories(WStringToString(segment.folder));
    segment.dirCode = aprinfo.dirCode;
    segment.wayName = aprinfo.wayName;
    segment.start = start;
    segment.startTime = VTime(firstStart_ + static_cast<time64_t>(segments.size()));
    segments.push_back(segment);
    return segment.startTime;
}

std::wstring FakeRideRecorder::GetLastSegmentFolder() const
{
    // Returns an empty string when no segment has been added yet.
    return segments.empty() ? std::wstring() : segments.back().folder;
}

VTime FakeRideRecorder::GetStartTime(std::size_t index) const
{
    // at() throws std::out_of_range for an index past the segments added.
    return segments.at(index).startTime;
}

void FakeRideRecorder::WriteRideId(const VHostInfo& ids)
{
    // Only segments still open take the guid, so after FinalizeAll no segment records any more.
    for (Segment& segment : segments)
        if (segment.open)
            segment.ids.push_back(ids.guid);
}

void FakeRideRecorder::FinalizeAll()
{
    ++finalizeCalls;
    for (Segment& segment : segments)
        segment.open = false;
}

void FakeSheets::Put(const std::shared_ptr<VMVKmData>& km)
{
    kms.push_back(km);
    auto page = std::make_shared<Page>();
    page->km = km;
    pages_.push_back(std::move(page));
}

void FakeSheets::SetPrintGeometry(bool print)
{
    printGeometry = print;
    // Only the geometry switch is counted; the other two setters just store their flag.
    ++switchSettings;
}

void FakeKmProcessor::Put(const VRideFramePtr& frame)
{
    frames.push_back(frame->frameNumber);
    // With perKm 3, frames 1 to 7 close kilometres after the third and the sixth frame. The
    // seventh frame's kilometre stays open until Flush.
    if (++open_ == perKm_)
        Close();
}

void FakeKmProcessor::Flush()
{
    if (open_ > 0)
        Close();
}

void FakeKmProcessor::Close()
{
    // The emitted kilometre is empty with a default place; only how many are emitted carries
    // meaning.
    out_.push_back(std::make_shared<VMVKmData>(VMVKmPlace{}));
    open_ = 0;
}

void FakeExpressDetector::Put(const VRideFramePtr& frame)
{
    frames.push_back(frame->frameNumber);
}

VSectionStageMaker FakeSectionStages::Maker()
{
    // The lambda captures `this`, so the FakeSectionStages must outlive the maker and every call
    // to it.
    return [this](const VSectionStageStart& start, VRideSectionStages& stages) {
        starts.push_back(start);
        auto km = std::make_shared<FakeKmProcessor>(perKm);
        kmProcessors.push_back(km);
        stages.kmProcessor = km;
        stages.kmRater = std::make_shared<VDummyProcessor<VRideKmPtr>>();
    };
}

VMvRideDescr MakeRideDescr(std::size_t sections, const VTime& start, int32_t typeOfTrail)
{
    VMvRideDescr descr;
    descr.startTime = start;
    descr.typeOfTrail = typeOfTrail;
    descr.chief = L"Иванов";
    descr.dfxFileName = L"ride.dfx";
    // Way codes run from "1" and guids from "guid0", one of each per section, and each item gets
    // fresh default way points.
    for (std::size_t i = 0; i < sections; ++i) {
        auto way = std::make_shared<VDirWay>();
        way->dirCode = L"27001";
        way->wayCode = std::to_wstring(i + 1);
        way->siteCode = L"17";
        VRouteItem item(way, std::make_shared<VWayPoint>(), std::make_shared<VWayPoint>());
        item.host.guid = L"guid" + std::to_wstring(i);
        descr.route.push_back(item);
    }
    return descr;
}

}  // namespace testing_support
