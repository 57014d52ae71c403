#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "vztlib/paramtypes_table.h"

// The parameter code: which kind of ride data (a measured channel, a computed
// curve, a list of marks, a block of settings) a value belongs to.
enum VParameterCode : int32_t {
#define MV_PARAMETER_CODE_ENUMERATOR(code, enumerator, key, blockType, name, unit) enumerator = code,
    MV_PARAMETER_TYPES(MV_PARAMETER_CODE_ENUMERATOR)
#undef MV_PARAMETER_CODE_ENUMERATOR
};

// One entry of the registry.
struct VParameterTypeInfo {
    int32_t code = 0;
    // Type of the parameter's block in the data file; 0 = no block of its own.
    int32_t blockType = 0;
    std::wstring key;
    std::wstring name;
    std::wstring unit;
};

// Parameter code -> block type, key, display name and unit.
class VParameterTypeRegistry {
public:
    using Map = std::map<int32_t, VParameterTypeInfo>;

    // The entry of the code; a code that is not registered reads as the
    // entry of the lowest code (code 0 in the program's registry).
    const VParameterTypeInfo& Get(int code) const;
    // The first code, in ascending order, whose entry has this block type;
    // the lowest code when none has it.
    int GetCodeByBlockType(int blockType) const;

    const Map& GetEntries() const { return entries_; }

private:
    friend void RegisterParameterType(VParameterTypeRegistry&, int32_t, int32_t, const std::wstring&,
                                      const std::wstring&, const std::wstring&);
    Map entries_;
};

// Adds an entry; a code that is already registered keeps its first entry.
void RegisterParameterType(VParameterTypeRegistry& registry, int32_t code, int32_t blockType, const std::wstring& key,
                           const std::wstring& name, const std::wstring& unit);
// A registry holding every row of the parameter-type table.
VParameterTypeRegistry BuildParameterTypeRegistry();
// The process-wide registry, built once and never changed: any thread may
// read it without a lock.
const VParameterTypeRegistry& GetParameterTypeRegistry();

// Look-ups in the process-wide registry. The texts stay valid for the life
// of the process.
int GetParameterBlockType(int code);
int GetParameterByBlockType(int blockType);
const wchar_t* GetParameterKey(int code);
const wchar_t* GetParameterName(int code);
const wchar_t* GetParameterUnit(int code);
