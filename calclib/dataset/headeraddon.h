#pragma once

// The header add-on of a ride (HEADER_ADDON, block 239): named texts that
// describe the ride and the car. The block holds, per entry in key order, the
// key and the value in the block string form (tag, byte count, UTF-8).

#include <cstdint>
#include <map>
#include <string>

#include "baselib/utf16order.h"

class VBaseDataFile;
class VDataBlock;
class VDataSet;

inline constexpr int32_t kHeaderAddonBlockType = 239;

// Keys ordered by their UTF-16 code units, a shorter key first on a common
// prefix (the order the stored blocks have).
using VUtf16KeyLess = VUtf16Less;

class VHeaderAddon {
public:
    using Map = std::map<std::wstring, std::wstring, VUtf16KeyLess>;

    const std::wstring VPS = L"VPS";
    const std::wstring VPS_NUMBER = L"VPS_NUMBER";
    const std::wstring VPS_EKASUI = L"VPS_EKASUI";
    const std::wstring VPS_VENDOR = L"VPS_VENDOR";
    const std::wstring VPS_MODEL = L"VPS_MODEL";
    const std::wstring CHIEF = L"CHIEF";
    const std::wstring ACCOMPANIED = L"ACCOMPANIED";
    const std::wstring PROG_VERSION = L"PROG_VERSION";
    const std::wstring MACHINE_ID = L"MACHINE_ID";
    const std::wstring SESSION_ID = L"SESSION_ID";
    const std::wstring RIDE_ID = L"RIDE_ID";
    const std::wstring DFX_PATH = L"DFX_PATH";

    // The value, or the empty text for a key that is not there.
    const std::wstring& Get(const std::wstring& key) const;
    void Set(const std::wstring& key, const std::wstring& value);

    const std::wstring& GetVpsVendor() const { return Get(VPS_VENDOR); }
    const std::wstring& GetVpsEkasui() const { return Get(VPS_EKASUI); }

    void SetVps(const std::wstring& value) { Set(VPS, value); }
    void SetVpsNumber(const std::wstring& value) { Set(VPS_NUMBER, value); }
    void SetVpsEkasui(const std::wstring& value) { Set(VPS_EKASUI, value); }
    void SetVpsVendor(const std::wstring& value) { Set(VPS_VENDOR, value); }
    void SetVpsModel(const std::wstring& value) { Set(VPS_MODEL, value); }
    void SetChief(const std::wstring& value) { Set(CHIEF, value); }
    void SetAccompanied(const std::wstring& value) { Set(ACCOMPANIED, value); }
    void SetProgVersion(const std::wstring& value) { Set(PROG_VERSION, value); }
    void SetMachineId(const std::wstring& value) { Set(MACHINE_ID, value); }
    void SetSessionId(const std::wstring& value) { Set(SESSION_ID, value); }
    void SetRideId(const std::wstring& value) { Set(RIDE_ID, value); }
    void SetDfxPath(const std::wstring& value) { Set(DFX_PATH, value); }

    const Map& GetValues() const { return values_; }
    bool IsLoaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }
    // Empty and not loaded.
    void Clear();

    // Reads the first block of the type from the data set's file. False when
    // the block is missing or cut short; the pairs read before the damage stay.
    bool Load(VDataSet& dataSet, int blockType);
    bool Load(VBaseDataFile& file, int blockType);
    // Writes the entries as the block of the type in place of the older one;
    // false, writing nothing, for an empty map.
    bool Save(VDataSet& dataSet, int blockType) const;
    bool Save(VBaseDataFile& file, int blockType) const;

    // The block's records into the map (the first value of a key wins); false
    // at the first string that does not read whole.
    bool ReadBlock(const VDataBlock& block);
    // The block for writing; false for an empty map.
    bool StoreToBlock(VDataBlock& block, int blockType) const;

private:
    Map values_;
    bool loaded_ = false;
};
