// The two containers of the keyed a-priori data: the a-priori block of the
// ride's data file (also read in the older binary form of earlier files) and
// the temporary a-priori file of a recording. Neither loses what it had: the
// block of the older type goes only once the new block is in the file and
// reads back, and the a-priori file is written beside its name and renamed
// into place.

#include <cstring>
#include <string>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "baselib/messages.h"
#include "baselib/strlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/datatreefile.h"
#include "vztlib/paramtypes.h"

namespace {

// Block type codes of the a-priori data: the one written, and the one of
// the "new format" entry that is read first when present and removed once
// the data are written again.
constexpr int kAprinfoBlockType = 10;
constexpr int kAprinfoNewFormatBlockType = 229;

// The older binary form: this mark, a u32 version, the version's data.
constexpr char kOlderFormMark[] = "APRINFO ";
constexpr uint64_t kOlderFormMarkSize = 8;
constexpr uint64_t kOlderFormHeadSize = 12;

// Gives back the file's view of a block read in place, however the reading
// ends.
class ViewRelease {
public:
    ViewRelease(VDataBlock& block, VBaseDataFile& file, int typeCode) : block_(block), file_(file), type_(typeCode) {}
    ~ViewRelease() { block_.ReleaseFileBlock(file_, type_); }
    ViewRelease(const ViewRelease&) = delete;
    ViewRelease& operator=(const ViewRelease&) = delete;

private:
    VDataBlock& block_;
    VBaseDataFile& file_;
    int type_;
};

// Whether the file's first block of the type holds exactly the payload of
// the block (unpacked and checked against its checksum on the way).
bool BlockReadsBack(VBaseDataFile& file, int typeCode, const VDataBlock& written)
{
    VDataBlock stored;
    const ViewRelease release(stored, file, typeCode);
    return stored.Load(file, typeCode, false) && stored.GetSize() == written.GetSize() &&
           std::memcmp(stored.GetPayload(), written.GetPayload(), static_cast<size_t>(written.GetSize())) == 0;
}

// Removes every block of the type; false when one cannot be removed.
bool DeleteBlocksOfType(VBaseDataFile& file, int typeCode)
{
    try {
        file.DeleteBlocksOfType(typeCode);
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(Utf8ToWString(e.what()), VLOG_ERROR));
        return false;
    }
    return true;
}

void LogDamagedFile(const VFileName& file, const std::wstring& what)
{
    VLog::Instance().Write(VLogRecord(L"Файл априорной информации повреждён (" + what + L"): " + file.GetPath(), VLOG_ERROR));
}

}  // namespace

// ------------------------------------------------------------- the block

bool VAprinfo::SaveToDataFile(VBaseDataFile& file, int typeCode)
{
    VDataTree tree;
    SaveToTree(tree);
    VDataBlock block;
    bool written = StoreDataTreeToBlock(tree, block, typeCode, 0) && WriteDataBlock(block, file) &&
                   BlockReadsBack(file, typeCode, block);
    // The block of the other a-priori type would be read first: it goes, but
    // only once the data are safely in the file under the new type.
    if (written && typeCode != kAprinfoNewFormatBlockType)
        written = DeleteBlocksOfType(file, kAprinfoNewFormatBlockType);
    if (!written) {
        message = VDataStatusText::CannotWriteBlock;
        return false;
    }
    message.clear();
    return true;
}

bool VAprinfo::LoadFromBlock(const VDataBlock& block, const VTime& rideTime)
{
    if (isLoaded)
        return true;
    if (block.HasValue()) {
        VDataTree tree;
        if (!ReadDataTreeFromBlock(tree, block))
            return false;
        return LoadFromTree(tree);
    }

    // The older binary form; a payload too short for its mark and version is
    // refused before anything is read.
    char mark[kOlderFormMarkSize];
    uint64_t position = 0;
    if (block.GetSize() < kOlderFormHeadSize || !block.Read(mark, kOlderFormMarkSize, position) ||
        std::memcmp(mark, kOlderFormMark, kOlderFormMarkSize) != 0) {
        message = VDataStatusText::BadVersionOrRecordSize;
        return false;
    }
    unsigned char versionBytes[4];
    if (!block.Read(versionBytes, 4, position))
        return false;
    bool read = false;
    switch (vzt_bytes::LoadU32(versionBytes)) {
    case 1:
        read = LoadOldFormatV1(block, position);
        break;
    case 2:
        read = LoadOldFormatV2(block, position);
        break;
    default:
        return false;
    }
    if (!read)
        return false;
    dateRide = rideTime;
    AddDefaults();
    isLoaded = true;
    message.clear();
    speedStatus = 3;  // the speeds come from the measurement file
    return true;
}

bool VAprinfo::LoadFromDataFile(VBaseDataFile& file, const VTime& rideTime, int typeCode)
{
    if (isLoaded)
        return true;
    Clear();
    VDataBlock block;
    if (!block.Load(file, typeCode, false)) {
        message = block.GetStatus();
        return false;
    }
    bool result = false;
    {
        const ViewRelease release(block, file, typeCode);
        result = LoadFromBlock(block, rideTime);
    }
    block.Clear();
    paramCode = GetParameterByBlockType(typeCode);
    return result;
}

// ------------------------------------------------------- the a-priori file

bool VAprinfo::SaveToFile(const VFileName& file) const
{
    VDataTree tree;
    SaveToTree(tree);
    VDataBlock block;
    if (!StoreDataTreeToBlock(tree, block, 0, 0) || block.GetRecordCount() > UINT32_MAX)
        return false;
    std::string bytes(4, '\0');
    vzt_bytes::StoreU32(bytes.data(), static_cast<uint32_t>(block.GetRecordCount()));
    bytes.append(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(block.GetSize()));
    if (!WriteFileReplacing(file.GetPath(), bytes)) {
        VLog::Instance().Write(VLogRecord(MakeSaveFailedMessage(file.GetPath()), VLOG_ERROR));
        return false;
    }
    return true;
}

bool VAprinfo::LoadFromFile(const VFileName& file)
{
    if (GetFileSize(file) <= 0)
        return false;
    std::string bytes;
    if (!ReadFileBytes(file.GetPath(), bytes) || bytes.empty())
        return false;
    if (bytes.size() < 4) {
        LogDamagedFile(file, L"нет числа ключей");
        return false;
    }

    const uint32_t count = vzt_bytes::LoadU32(bytes.data());
    const uint64_t size = bytes.size() - 4;
    Clear();
    VDataTree tree;
    bool whole = count == 0 && size == 0;
    if (size != 0) {
        // The block reads the file's bytes in place; what is read before any
        // damage stays in the tree.
        VDataBlock block;
        whole = block.Attach(0, VDataElementType::Untyped, bytes.data() + 4, size, count, 0, 0, false, false) &&
                ReadDataTreeFromBlock(tree, block);
    }
    LoadFromTree(tree);
    if (!whole) {
        LogDamagedFile(file, L"прочитано ключей " + std::to_wstring(tree.GetCount()) + L" из " + std::to_wstring(count));
        return false;
    }
    return true;
}
