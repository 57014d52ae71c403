// The joint assessment on the gap lists and the absolute coordinates read
// from a data file of any bytes. Whatever the file holds (coordinates that
// are not numbers, frame indexes far past the ride, either form of a gap
// list), the assessment never fails on the data it was given, every joint it
// makes has a coordinate that is a number, the joints come in coordinate
// order, and there are no more joints than gaps.
//
// Input: the bytes of a data file. Read: ABS_COORD (block type 11), DPP
// (211), the left and right gap lists (113, 117).
#include <cmath>
#include <cstdint>
#include <string>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "calclib/joints/complexjoint.h"
#include "calclib/joints/jointassess.h"
#include "fuzz_support.h"
#include "vztlib/datafile.h"
#include "vztlib/indexlist.h"
#include "vztlib/parameters.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    const std::string path = fuzz_support::ScratchPath("joints.vzt");
    fuzz_support::WriteFile(path, data, size);
    VBaseDataFile file;
    try {
        file.Open(Utf8ToWString(path), VBaseDataFile::ReadOnly);
    } catch (const VException&) {
        return 0;
    }
    VAbsCoordData coords;
    VTemplateParameter<uint32_t> counters;
    VZazorList left, right;
    coords.Load(file, 11);
    counters.Load(file, 211);
    left.Load(file, 113);
    right.Load(file, 117);

    VJointRideData ride;
    if (coords.IsLoaded())
        ride.coords = coords.GetData();
    if (counters.IsLoaded())
        ride.counters = counters.GetData();
    ride.leftGaps = &left;
    ride.rightGaps = &right;
    VComplexJointList list;
    if (!AssessJoints(list, ride))
        return 0;
    const auto& joints = list.GetJoints();
    Require(joints.size() <= left.GetItems().size() + right.GetItems().size(), "no more joints than gaps");
    for (size_t i = 0; i < joints.size(); ++i) {
        Require(std::isfinite(joints[i].GetCoord()), "a joint's coordinate is a number");
        Require(i == 0 || joints[i - 1].GetCoord() <= joints[i].GetCoord(), "joints in coordinate order");
        const int64_t index = joints[i].GetIndex();
        Require(index >= -1, "a joint's index is a frame or none");
    }
    return 0;
}
