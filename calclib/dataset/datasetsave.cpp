// Saving the data set: the changed codes written as their blocks in a fixed
// order, the header brought up to date, the file reopened for reading.

#include <algorithm>
#include <cmath>

#include "baselib/log.h"
#include "calclib/dataset/blockloaders.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/datasetcodes.h"
#include "calclib/geometry/curvelistio.h"
#include "vztlib/datatreefile.h"
#include "vztlib/paramtypes.h"

using namespace dataset_codes;

namespace {

// These must equal the block numbers the load code reads, or a saved block would not be found on
// the next Load.
constexpr int32_t kSavedAbsCoordBlock = 11;
constexpr int32_t kSavedAprinfoBlock = 10;
constexpr int32_t kSavedSpeedBlock = 100;
constexpr int32_t kSavedRepairEstimationBlock = 266;

// Stand-ins in the write order for the entries that are not one code.
constexpr int32_t kAprinfoEntry = -1;
// Negative, so these can never collide with a parameter code, which Load only accepts from 1 up.
constexpr int32_t kFloatTableEntry = -2;

// The write order of the save, one code an entry.
constexpr int32_t kWriteOrder[] = {
    // header, corrupt marks and frame counters
    ABS_COORD, HEADER_ADDON, CORRUPT, CORRUPT_BLOCK, HAND_CORRUPT_BLOCK, CORRUPT_EXT_BLOCK, 158, PPR_FILE_CODE,
    PPR_KADR_CODE, PPR_DPP, SPEED, DPP,
    // the a-priori data (APRINFO and APRINFO_2 as one)
    kAprinfoEntry,
    // deviations and lists
    OVRS3, OP_MARKS, MAG_ZAZOR, UGON_LEFT, UGON_RIGHT, BEACONS_LEFT, BEACONS_RIGHT, SLEEPERS, RFID, PICTURES,
    RA_PICTURES, PPR_GRAPH, TRACKMEASURE, RA_RAILGAP,
    // the generic float parameters in their table's order
    kFloatTableEntry,
    GPS_TIME, GPS_LATITUDE, GPS_LONGITUDE, GPS_ALTITUDE,
    PPR_FILE_CODE, PPR_KADR_CODE, PPR_DPP, LSF_NAME_LEFT, LSF_INDEX_LEFT, LSF_NAME_RIGHT, LSF_INDEX_RIGHT,
    RA_SYSCOORD, LOCAL_TIME, RIDE_TIME,
    GPS_STATUS,
    ZAZOR_LEFT, ZAZOR_RIGHT, MAG_ZAZOR_LEFT, MAG_ZAZOR_RIGHT, PPR_ZAZOR_LEFT, PPR_ZAZOR_RIGHT, RA_ZAZOR_LEFT,
    RA_ZAZOR_RIGHT, RAIL_LEN_LEFT, RAIL_LEN_RIGHT,
    CURVE_MARKS, MODEL_CURVES, PROF_MARKS, SIDEWAYS, CONTROL_AREA,
    // the straight sections are derived: dropped without a block
    LINES,
    LINE_MARKS,
    ZEROLINE_PLAN, ZEROLINE_LEVEL, ZEROLINE_RICH_LEFT, ZEROLINE_RICH_RIGHT,
    HISTORY, COMMENT, COMPLEX_JOINTS, JOINT_DEFECTS, OPTIONS, REPAIR_ESTIMATION};

// Same pairs as the loader's tables; row order does not matter, because lookup is by code.
constexpr int32_t kSavedUgonBlocks[][2] = {{16, 19}, {17, 20}, {236, 275}, {237, 276}, {238, 277}};
constexpr int32_t kSavedZazorBlocks[][2] = {{42, 113}, {43, 117}, {44, 205}, {45, 206}, {241, 279},
                                       {242, 280}, {256, 295}, {257, 296}, {171, 233}, {172, 234}};

// The detail goes in parentheses only when it is non-empty.
void LogNotWritten(int32_t code, const std::wstring& detail)
{
    std::wstring line = L"Не удалось записать в файл параметр: " + std::wstring(GetParameterName(code));
    if (!detail.empty())
        line += L" (" + detail + L")";
    VLog::Instance().Write(VLogRecord(line, VLOG_ERROR));
}

// Rejects NaN and anything outside [−500000, 30000000].
bool UsableCoordinate(double x)
{
    return !std::isnan(x) && x >= -500000 && x <= 30000000;
}

}  // namespace

// Any failure returns a default-constructed section rather than an error.
VRideSection VDataSet::GetRideSection()
{
    VRideSection section;
    // Loads the coordinates on demand; if that fails, the default section comes back.
    if (!IsLoaded(ABS_COORD) && !Load(ABS_COORD))
        return section;
    if (absCoord_.GetCount() == 0)
        return section;
    const double x0 = absCoord_.GetData().front();
    const double x1 = absCoord_.GetData().back();
    // Both ends at zero counts as having no coordinates at all.
    if ((x0 == 0 && x1 == 0) || !UsableCoordinate(x0) || !UsableCoordinate(x1))
        return section;
    // The working a-priori data is preferred, then the copy Open read; with neither, the raw
    // values are split plainly.
    const bool working = aprinfo_.isLoaded || IsLoaded(APRINFO);
    const VAprinfo* aprinfo = working ? &aprinfo_ : (storedAprinfo_.isLoaded ? &storedAprinfo_ : nullptr);
    if (aprinfo) {
        section.start = aprinfo->GetRealCoord(x0);
        section.end = aprinfo->GetRealCoord(x1);
        return section;
    }
    // Truncation is toward zero: 12345.6 gives km 12 and 345.6, while −1500 gives km −1 and −500.
    const auto plain = [](double x) {
        const int32_t km = static_cast<int32_t>(x / 1000);
        return VWayCoord(km, static_cast<float>(x - 1000.0 * km));
    };
    section.start = plain(x0);
    section.end = plain(x1);
    return section;
}

// Returns false for any code it has no writer for; Save counts that as a failure.
bool VDataSet::SaveCode(int32_t code)
{
    VMainFile& file = *file_;
    const int32_t block = GetParameterBlockType(code);
    // Tables are checked in order, as in LoadStored.
    if (std::find(kGenericFloatCodes.begin(), kGenericFloatCodes.end(), code) != kGenericFloatCodes.end())
        return GetParameter(code).Save(file, block);
    for (const auto& row : kSavedUgonBlocks) {
        if (row[0] == code) {
            std::vector<VUgon>& items = ugonLists_.at(code).GetItems();
            // Sorts by index in place, so the list in memory is reordered too; a stable sort keeps
            // equal indices in their existing order.
            std::stable_sort(items.begin(), items.end(), [](const VUgon& a, const VUgon& b) { return a.index < b.index; });
            return ugonLists_.at(code).Save(file, row[1]);
        }
    }
    for (const auto& row : kSavedZazorBlocks)
        if (row[0] == code)
            return zazorLists_.at(code).Save(file, row[1]);
    for (const CodeBlock& row : kCorruptBlocks)
        if (row.code == code)
            return corruptBlocks_.at(code).Save(file, row.block);
    if (std::find(kPictureCodes.begin(), kPictureCodes.end(), code) != kPictureCodes.end())
        return pictureLists_.at(code).Save(file, block);
    if (std::find(kZeroLineCodes.begin(), kZeroLineCodes.end(), code) != kZeroLineCodes.end())
        return zeroLines_.at(code).Save(file, code);
    if (std::find(kDoubleCodes.begin(), kDoubleCodes.end(), code) != kDoubleCodes.end())
        return doubles_.at(code).Save(file, block);
    if (std::find(kPulseCodes.begin(), kPulseCodes.end(), code) != kPulseCodes.end() ||
        std::find(kUlongCodes.begin(), kUlongCodes.end(), code) != kUlongCodes.end())
        return ulongs_.at(code).get()->Save(file, block);

    switch (code) {
    case ABS_COORD:
        return absCoord_.Save(file, kSavedAbsCoordBlock);
    case HEADER_ADDON:
        return headerAddon_.Save(file, kHeaderAddonBlockType);
    case CORRUPT:
        return corruptFlags_.Save(file);
    case SPEED:
        return GetParameter(SPEED).Save(file, kSavedSpeedBlock);
    case OVRS3:
        return recordedOversteps_.Save(file, block);
    case OP_MARKS:
        return opMarks_.Save(file, block);
    case MAG_ZAZOR:
        return magZazor_.Save(file, block);
    case RFID:
        return rfid_.Save(file, block);
    case RA_RAILGAP:
        return railgaps_.Save(file);
    case GPS_STATUS:
        return gpsStatus_.Save(file, block);
    case CURVE_MARKS:
    case MODEL_CURVES:
        return GetCurveList(code).Save(*this, block, absCoord_);
    case PROF_MARKS:
        return profMarks_.Save(file, kProfileMarksBlockType, absCoord_);
    case SIDEWAYS:
        return sideways_.Save(file, kSidewaysBlockType);
    case CONTROL_AREA:
        return controlAreas_.Save(file, kControlAreaBlockType);
    case LINE_MARKS:
        return lineMarks_.Save(file, kLineMarksBlockType);
    case HISTORY:
        return history_.Save(file);
    case COMMENT:
        return comment_.Save(file, block);
    case COMPLEX_JOINTS:
        return complexJoints_.Save(file);
    case JOINT_DEFECTS:
        return jointDefects_.Save(file);
    case OPTIONS:
        return optionsText_.Save(file, block);
    case REPAIR_ESTIMATION:
        return WriteDataTreeToFile(repairEstimation_, file, kSavedRepairEstimationBlock);
    default:
        return false;
    }
}

bool VDataSet::Save(const std::wstring& givenPath)
{
    // 1. The file to write.
    std::wstring path;
    // A read-only file is closed and reopened read-write at the same path, so givenPath only
    // matters when no file is open.
    if (openMode_ == OpenedForReading) {
        path = file_->IsOpen() ? file_->GetFileName() : fileName_.GetPath();
        try {
            file_->Close();
            file_->Open(path, VBaseDataFile::ReadWrite);
        } catch (const std::exception& e) {
            VLog::Instance().Write(VLogRecord(std::string("Файл данных не открыт для записи: ") + e.what(), VLOG_WARN));
        }
        // The read-only reopen keeps the set readable, and the mode records whether it worked.
        // Nothing has been written at this point.
        if (!file_->IsOpen()) {
            try {
                file_->Open(path, VBaseDataFile::ReadOnly);
            } catch (const std::exception& e) {
                VLog::Instance().Write(VLogRecord(std::string("Файл данных не открыт: ") + e.what(), VLOG_ERROR));
            }
            openMode_ = file_->IsOpen() ? OpenedForReading : NotOpen;
            lastMessage_ = L"Не удалось открыть файл для записи (" + path + L")";
            return false;
        }
        openMode_ = OpenedForWriting;
    } else if (openMode_ == OpenedForWriting || openMode_ == Created) {
        path = file_->IsOpen() ? file_->GetFileName() : fileName_.GetPath();
    } else {
        // With no file open, a new one is created at the given path.
        path = givenPath;
        if (!CreateFile(VFileName(path))) {
            lastMessage_ = L"Не удалось создать файл(" + path + L")";
            return false;
        }
    }

    // 2.-4. The header.
    if (!absCoord_.IsLoaded())
        Load(ABS_COORD);
    // The header is rewritten before any code, with the point count and the ride section taken
    // from the current coordinates.
    description_.SetU32(VDescriptionField::PointCount, static_cast<uint32_t>(absCoord_.GetCount()));
    description_.SetRideSection(GetRideSection());
    description_.SetTime(VDescriptionField::SaveTime, VTime());
    file_->WriteDescription(description_);
    // Changed a-priori data becomes the stored copy. A non-negative direction type is written into
    // the header, so the header is written a second time.
    if (IsChanged(APRINFO)) {
        storedAprinfo_ = aprinfo_;
        if (storedAprinfo_.dirType >= 0) {
            SetDirectionType(static_cast<uint8_t>(storedAprinfo_.dirType));
            file_->WriteDescription(description_);
        }
    } else if (!storedAprinfo_.isLoaded) {
        // Otherwise the stored copy is read only from the older block; the newer one is not tried
        // here.
        storedAprinfo_.LoadFromDataFile(*file_, description_.GetTime(VDescriptionField::RideTime), kSavedAprinfoBlock);
    }

    // 5. The changed codes; a failure is logged and the next code written.
    bool failed = false;
    // Unchanged codes are skipped. A throw counts as a failure. Only success clears the changed
    // flag, so a failed code is retried on the next save and listed in the final message.
    const auto write = [&](int32_t code) {
        if (!IsChanged(code))
            return;
        bool ok = false;
        try {
            ok = SaveCode(code);
        } catch (const std::exception& e) {
            VLog::Instance().Write(VLogRecord(std::string("Ошибка записи в файл данных: ") + e.what(), VLOG_ERROR));
        }
        if (ok) {
            ClearChanged(code);
            return;
        }
        failed = true;
        LogNotWritten(code, code == COMPLEX_JOINTS ? complexJoints_.GetStatusText() : std::wstring());
    };
    // The float entry expands to the whole table in place. LINES is dropped without writing
    // anything.
    for (const int32_t entry : kWriteOrder) {
        if (entry == kFloatTableEntry) {
            for (const int32_t code : kGenericFloatCodes)
                write(code);
        } else if (entry == kAprinfoEntry) {
            if (!IsChanged(APRINFO) && !IsChanged(APRINFO_2))
                continue;
            bool ok = false;
            try {
                // Both a-priori codes are written together, always to the older block.
                ok = aprinfo_.SaveToDataFile(*file_, kSavedAprinfoBlock);
            } catch (const std::exception& e) {
                VLog::Instance().Write(VLogRecord(std::string("Ошибка записи в файл данных: ") + e.what(), VLOG_ERROR));
            }
            if (ok) {
                ClearChanged(APRINFO);
                ClearChanged(APRINFO_2);
            } else {
                failed = true;
                LogNotWritten(APRINFO, std::wstring());
            }
        } else if (entry == LINES) {
            ClearChanged(LINES);
        } else {
            // A code listed twice is written once: the first success clears its flag, so the
            // second entry is skipped. After a failure, the second entry tries again.
            write(entry);
        }
    }

    // 6. Closed and opened again for reading.
    try {
        if (file_->IsOpen())
            file_->Close();
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(std::string("Файл данных не закрыт: ") + e.what(), VLOG_ERROR));
    }
    // Open's own early return checks only the file, which is now closed. Open rereads the
    // description and the a-priori data, and its result is not checked.
    openMode_ = NotOpen;
    Open(VFileName(path), OpenedForReading);

    // 7.-8. The message.
    if (!failed) {
        lastMessage_.clear();
        return true;
    }
    // Lists every code whose changed flag is still set, which includes codes not named in the
    // write order.
    lastMessage_ = L"Следующие параметры не были записаны:";
    for (const int32_t code : changed_)
        lastMessage_ += L"\n" + std::wstring(GetParameterName(code));
    return false;
}
