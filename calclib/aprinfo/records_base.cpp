/*
 * Instantiates the field-walk forms of the base records. Also defines the root of every record's
 * forms: the type code that opens each binary record, and a root with no keyed form. Holds small
 * predicates over index, km and temporary-speed records.
 */
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

template class VAprinfoFields<VAprinfoBasicRecord, VAprinfoObjectBasis>;
template class VAprinfoFields<VAprinfoBasicLabel, VAprinfoObjectBasis>;
template class VAprinfoFields<VAprinfoObjectRecord, VAprinfoBasicRecord>;
template class VAprinfoFields<VAprinfoIndexRecord, VAprinfoBasicRecord>;
template class VAprinfoFields<VAprinfoIndexDescrRecord, VAprinfoIndexRecord>;
template class VAprinfoFields<VAprinfoObjectDescrRecord, VAprinfoObjectRecord>;

// Reads a little-endian u32 through the same item reader that record fields use.
bool ReadBlockU32(const VDataBlock& block, uint32_t& value, uint64_t& position)
{
    return record_io::ReadItem(value, block, position);
}

// ------------------------------------------------------------------- root

bool VAprinfoObjectBasis::Save(VDataBlock& block, uint64_t& position) const
{
    // The type code's result does not decide the record's: its fields fail
    // on their own when the payload is short.
    record_io::WriteItem(GetSignature(), block, position);
    return true;
}

bool VAprinfoObjectBasis::Load(const VDataBlock& block, uint64_t& position)
{
    // Cleared first so that a failed read leaves 0 rather than an earlier record's code; a read
    // code must then pass CheckSignature.
    signature = 0;
    if (!record_io::ReadItem(signature, block, position))
        return false;
    return CheckSignature();
}

// Both return false; VAprinfoFields skips these calls when its Base is the root, so the keyed walk
// starts at the first derived class.
bool VAprinfoObjectBasis::SaveKeys(VDataTree&, const std::wstring&, uint64_t) const { return false; }
bool VAprinfoObjectBasis::LoadKeys(const VDataTree&, const std::wstring&, uint64_t) { return false; }

// -------------------------------------------------------------- predicates

bool IsValueSet(const VAprinfoIndexRecord& record) { return record.value != 0; }
bool IsStructureOrApproach(const VAprinfoIndexRecord& record) { return record.value == 1 || record.value == 2; }
bool HasPositiveLength(const VAprinfoKmRecord& record) { return record.len > 0; }
bool HasPassOrFreightSpeed(const VAprinfoTempSpeedRecord& record) { return record.spd.HasPassOrFreight(); }
