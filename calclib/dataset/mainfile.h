#pragma once

// The ride's data file: the block file of vztlib with the ride's type check
// and one block of a type at most.
//
// Errors, for the whole data-set library: the file layer throws (VException
// family) and the data set turns that into a bool and its last message; the
// readers and writers of the data set's members return a bool and leave a
// status text; outside data (a damaged block) never escapes as an exception.
// The typed getters of the data set throw VSimpleException for a code of the
// wrong kind.

#include <cstdint>

#include "calclib/dataset/description.h"
#include "vztlib/datafile.h"

class VMainFile : public VBaseDataFile {
public:
    // A ride file holds the coordinates (block 11) and names either its way
    // (with the way's a-priori block 10) or a station, never both.
    bool CheckFileType() override;
    // Refuse a block whose type the file holds already (nothing is written);
    // replacing a block goes through ReplaceBlock, which these do not stop.
    void AppendBlock(const void* header, const void* payload) override;
    void InsertBlock(const void* header, const void* payload, uint64_t index) override;

    bool HasBlockOfType(int typeCode) const { return FindBlock(typeCode, 0) < GetBlockCount(); }

    // The description area of the open file; false while no header is mapped
    // (and for a write into a file open for reading).
    bool ReadDescription(VDataSetDescription& description) const;
    bool WriteDescription(const VDataSetDescription& description);
};

// The type rule on a description and the blocks present.
bool IsRideFileType(const VDataSetDescription& description, bool hasCoordinates, bool hasAprinfo);
