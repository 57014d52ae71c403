/*
 * Builds the process-wide table of parameter types from a constant row list and answers look-ups
 * by code and by block type. The registry is a map ordered by code. It is filled once, on the
 * first call to GetParameterTypeRegistry, and every free look-up function reads that one instance.
 * A code that is not found falls back to the lowest registered entry.
 */
#include "vztlib/paramtypes.h"

namespace {

// Stands in for the lowest code of a registry that has no entry at all.
const VParameterTypeInfo& EmptyEntry()
{
    // The entry is static, so the reference and the c_str pointers taken from it outlive the call;
    // it is reached only when the registry holds no entries.
    static const VParameterTypeInfo empty;
    return empty;
}

}  // namespace

const VParameterTypeInfo& VParameterTypeRegistry::Get(int code) const
{
    auto it = entries_.find(code);
    if (it != entries_.end())
        return it->second;
    return entries_.empty() ? EmptyEntry() : entries_.begin()->second;
}

int VParameterTypeRegistry::GetCodeByBlockType(int blockType) const
{
    // The map is walked in ascending code order, so the lowest matching code wins. Block type 0 is
    // shared by many codes, so asking for it yields 0 with the program's table.
    for (const auto& [code, info] : entries_)
        if (info.blockType == blockType)
            return code;
    return entries_.empty() ? 0 : entries_.begin()->first;
}

void RegisterParameterType(VParameterTypeRegistry& registry, int32_t code, int32_t blockType, const std::wstring& key,
                           const std::wstring& name, const std::wstring& unit)
{
    registry.entries_.try_emplace(code, VParameterTypeInfo{code, blockType, key, name, unit});
}

namespace {

// The table as constant data: one loop fills the registry, instead of a
// function of 266 inline calls that is slow to compile and to instrument.
struct ParameterTypeRow {
    int32_t code;
    int32_t blockType;
    const wchar_t* key;
    const wchar_t* name;
    const wchar_t* unit;
};

// The macro reorders each table row, which lists the key before the block type, into the struct's
// field order.
constexpr ParameterTypeRow kParameterTypeRows[] = {
#define MV_PARAMETER_TYPE_ROW(code, enumerator, key, blockType, name, unit) {code, blockType, key, name, unit},
    MV_PARAMETER_TYPES(MV_PARAMETER_TYPE_ROW)
#undef MV_PARAMETER_TYPE_ROW
};

}  // namespace

VParameterTypeRegistry BuildParameterTypeRegistry()
{
    VParameterTypeRegistry registry;
    for (const auto& row : kParameterTypeRows)
        RegisterParameterType(registry, row.code, row.blockType, row.key, row.name, row.unit);
    return registry;
}

const VParameterTypeRegistry& GetParameterTypeRegistry()
{
    // A function-local static is initialized exactly once, even when several threads make the
    // first call at the same time.
    static const VParameterTypeRegistry registry = BuildParameterTypeRegistry();
    return registry;
}

int GetParameterBlockType(int code)
{
    return GetParameterTypeRegistry().Get(code).blockType;
}

int GetParameterByBlockType(int blockType)
{
    return GetParameterTypeRegistry().GetCodeByBlockType(blockType);
}

const wchar_t* GetParameterKey(int code)
{
    return GetParameterTypeRegistry().Get(code).key.c_str();
}

const wchar_t* GetParameterName(int code)
{
    return GetParameterTypeRegistry().Get(code).name.c_str();
}

const wchar_t* GetParameterUnit(int code)
{
    return GetParameterTypeRegistry().Get(code).unit.c_str();
}
