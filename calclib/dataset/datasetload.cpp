// Opening the data set, the load protocol of stored parameters and the
// release of loaded ones.

#include <algorithm>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/dataset/blockloaders.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/datasetcodes.h"
#include "calclib/geometry/datasources.h"
#include "vztlib/datatreefile.h"
#include "vztlib/paramtypes.h"

using namespace dataset_codes;

namespace {

// Block types that Open and LoadStored pass to the file readers. In Open, the kAprinfo2Block is
// tried before kAprinfoBlock.
constexpr int32_t kAbsCoordBlock = 11;
constexpr int32_t kAprinfoBlock = 10;
constexpr int32_t kAprinfo2Block = 229;
constexpr int32_t kSpeedBlock = 100;
constexpr int32_t kRepairEstimationBlock = 266;

// Reasons handed to MakeNotLoadedMessage: one for a code outside the known range or in
// kRefusedCodes, one for SITUATION asked before the a-priori data, and one for a zero line that
// failed to read.
const wchar_t* const kUnknownParameter = L"Неизвестный параметр";
const wchar_t* const kNoAprinfo = L"Не загружена априорная информация";
const wchar_t* const kZeroLineNotLoaded = L"Не удалось загрузить параметр из файла: ";

// Registered codes that have no member to load.
constexpr std::array<int32_t, 9> kRefusedCodes{5, 11, 12, 54, 55, 56, 64, 187, 188};

// Linear search, so any table size works. Tables are small, and a code absent from all of them
// simply falls through to the next check.
template <size_t N>
bool Contains(const std::array<int32_t, N>& codes, int32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Maps the caller's integer mode: 2 gives read-write, 3 gives create, and every other value, 0 and
// 1 included, opens read-only.
VMappedFile::Mode ToFileMode(int mode)
{
    switch (mode) {
    case 2:
        return VBaseDataFile::ReadWrite;
    case 3:
        return VBaseDataFile::Create;
    default:
        return VBaseDataFile::ReadOnly;
    }
}

// The list and its block of the indexed lists that are not gap lists.
struct ListBlock {
    // Parameter code as Load receives it.
    int32_t code;
    // Block type the list is stored under in the file; nonzero in every row, which BlockOf relies
    // on.
    int32_t block;
};
// Read by LoadStored and Release to find the ugon lists; the save file keeps the same pairs in its
// own table, and the two must agree.
constexpr std::array<ListBlock, 5> kUgonBlocks{{{16, 19}, {17, 20}, {236, 275}, {237, 276}, {238, 277}}};
// Gap lists and their blocks; LoadStored picks per code whether the corrupt marks are applied.
constexpr std::array<ListBlock, 10> kZazorBlocks{
    {{42, 113}, {43, 117}, {44, 205}, {45, 206}, {171, 233}, {172, 234}, {241, 279}, {242, 280}, {256, 295}, {257, 296}}};

// Returns 0 for a code not in the table, so callers use the result directly as an if-condition.
template <size_t N>
int32_t BlockOf(const std::array<ListBlock, N>& table, int32_t code)
{
    for (const ListBlock& row : table)
        if (row.code == code)
            return row.block;
    return 0;
}

// Every code Unload handles, in its order (the float members come in
// between, from their tables).
constexpr std::array<int32_t, 17> kReleasedLists{13, 14, 15, 42, 43, 44, 45, 241, 242, 171, 172, 16, 17, 18, 22, 23, 24};
// Both arrays are appended to Unload's list after the float and double codes; a code named more
// than once is still reported once, because Unload collects into a set.
constexpr std::array<int32_t, 23> kReleasedOthers{104, 105, 106, 107, 108, 20,  90,  91,  92,  93,  97, 21,
                                                   8,   9,   147, 148, 100, 101, 178, 179, 180, 182, 183};

}  // namespace

// ------------------------------------------------------------ Open

bool VDataSet::Open(const VFileName& name, int mode)
{
    // An already open file wins: name and mode are ignored and nothing is reread.
    if (file_->IsOpen())
        return true;
    // Stored before the attempt, so a failed Open still leaves fileName_ pointing at what was
    // asked for.
    const std::wstring path = name.GetPath();
    fileName_ = name;
    // An exception from the file layer is logged and swallowed; the IsOpen check after it is what
    // decides the outcome.
    try {
        file_->Open(path, ToFileMode(mode));
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(std::string("Файл данных не открыт: ") + e.what(), VLOG_WARN));
    }
    // On failure the description, open mode and a-priori data keep their previous values.
    if (!file_->IsOpen()) {
        lastMessage_ = L"Не удалось открыть файл для чтения (" + path + L")";
        return false;
    }
    // The description is read first, because the ride time taken from it below drives the a-priori
    // load.
    file_->ReadDescription(description_);
    openMode_ = static_cast<uint32_t>(mode);

    // Stays 0 when SPEED cannot be loaded. Speed is loaded only to read its sign, then handed to
    // Unload so the samples don't stay in memory.
    movementDirection_ = 0;
    if (Load(SPEED))
        movementDirection_ = GetParameter(SPEED).GetSign();
    Unload(SPEED);
    // The result is ignored: a file without the header addon still opens.
    Load(HEADER_ADDON);

    const VTime rideTime = description_.GetTime(VDescriptionField::RideTime);
    bool aprinfo = false;
    try {
        // The newer block is preferred; when it is absent or its load returns false, the older
        // block is read into the same object.
        if (file_->HasBlockOfType(kAprinfo2Block))
            aprinfo = storedAprinfo_.LoadFromDataFile(*file_, rideTime, kAprinfo2Block);
        if (!aprinfo)
            aprinfo = storedAprinfo_.LoadFromDataFile(*file_, rideTime, kAprinfoBlock);
    } catch (const std::exception& e) {
        // A thrown read leaves storedAprinfo_ empty with BadBlock as its message, which the
        // failure message below then reports.
        VLog::Instance().Write(VLogRecord(std::string("Априорная информация файла не прочитана: ") + e.what(), VLOG_ERROR));
        storedAprinfo_.Clear();
        storedAprinfo_.message = VDataStatusText::BadBlock;
    }
    // Success needs the a-priori data. Without it the file stays open yet false is returned, so a
    // second Open call then returns true at once.
    if (aprinfo) {
        lastMessage_.clear();
        return true;
    }
    lastMessage_ = MakeNotLoadedMessage(APRINFO, storedAprinfo_.message);
    return false;
}

// ------------------------------------------------------------ Load

bool VDataSet::Load(int32_t code, uint16_t key)
{
    // No file: only what is already in memory, or what can be derived from ABS_COORD, is
    // available.
    if (!file_->IsOpen()) {
        // A data set made in memory (the ride assembly, before its file
        // exists) has what it made.
        // A keyed code is loaded per train category, not as a whole.
        const bool keyed = code == ANP_REAL || code == PSI_REAL || code == ANP_MODEL_PSP;
        // A keyed code is never short-circuited here; each key goes through LoadDerived again.
        if (IsLoaded(code) && !keyed)
            return true;
        // Stored codes cannot be read without a file, and every derivation needs the coordinates.
        if (!IsDerivedCode(code) || !IsLoaded(ABS_COORD)) {
            lastMessage_ = L"Не загружен файл.";
            return false;
        }
        // ... and derives from it what is asked for (the curve marking of a
        // ride being saved).
        std::wstring reason;
        // Empty counts as success but is not marked, so the next call derives again.
        // DependencyFailed leaves lastMessage_ as the failed dependency set it.
        switch (LoadDerived(code, key, reason)) {
        case VLoadResult::Loaded:
            MarkLoaded(code);
            return true;
        case VLoadResult::Empty:
            return true;
        case VLoadResult::DependencyFailed:
            return false;
        case VLoadResult::Failed:
            break;
        }
        lastMessage_ = MakeNotLoadedMessage(code, reason);
        return false;
    }
    // Every other code needs the coordinate grid first; ABS_COORD itself skips this, which ends
    // the recursion. The grid is loaded with key 0.
    if (code != ABS_COORD && !Load(ABS_COORD, 0))
        return false;

    // These stand for the gap list ZAZOR_SOURCE selects and are never marked.
    if (code == JOINTS_LEFT || code == JOINTS_RIGHT || code == ZAZOR_LEFT_FROM_CONFIG ||
        code == ZAZOR_RIGHT_FROM_CONFIG) {
        // Left-hand codes give side −1 and right-hand ones give 1. GetZazorSourceCode turns the
        // side and the detection options into the stored list's code, and that list is what gets
        // marked.
        const int32_t side = code == JOINTS_LEFT || code == ZAZOR_LEFT_FROM_CONFIG ? -1 : 1;
        const int32_t selected = GetZazorSourceCode(side, *detectOptions_);
        // Joint requests drop the caller's key; the config gap requests pass it on.
        return Load(selected, code == JOINTS_LEFT || code == JOINTS_RIGHT ? 0 : key);
    }

    std::wstring reason;
    VLoadResult result = VLoadResult::Failed;
    // Valid codes lie in [1, kAllParameterCodes). kAllParameterCodes itself is not a parameter;
    // Unload uses it to mean every code.
    if (code < 1 || code >= kAllParameterCodes || Contains(kRefusedCodes, code)) {
        reason = kUnknownParameter;
    } else {
        // Whatever a reader below lets escape is that code's failure.
        try {
            // LoadStored clears stored only when it has no branch for the code, so a stored read
            // that fails is not retried as a derivation.
            bool stored = false;
            result = LoadStored(code, key, reason, stored);
            if (!stored)
                result = LoadDerived(code, key, reason);
        } catch (const std::exception& e) {
            // The exception text is UTF-8 and is converted so it can join the wide log line.
            VLog::Instance().Write(VLogRecord(L"Параметр " + std::wstring(GetParameterKey(code)) +
                                                  L" не прочитан: " + Utf8ToWString(e.what()),
                                              VLOG_ERROR));
            result = VLoadResult::Failed;
            reason = VDataStatusText::BadBlock;
        }
    }
    // Same mapping as the no-file branch: only Loaded marks the code as loaded.
    switch (result) {
    case VLoadResult::Loaded:
        MarkLoaded(code);
        return true;
    case VLoadResult::Empty:
        return true;
    case VLoadResult::DependencyFailed:
        return false;
    case VLoadResult::Failed:
        break;
    }
    lastMessage_ = MakeNotLoadedMessage(code, reason);
    return false;
}

VLoadResult VDataSet::LoadStored(int32_t code, uint16_t key, std::wstring& reason, bool& stored)
{
    // Set true up front; only the default branch of the final switch clears it.
    stored = true;
    VMainFile& file = *file_;
    // Turns a loader's bool into a result and records the status text only on failure, so reason
    // stays empty on success.
    const auto done = [&](bool ok, const std::wstring& status) {
        if (!ok)
            reason = status;
        return ok ? VLoadResult::Loaded : VLoadResult::Failed;
    };
    // Read after Load has made sure of ABS_COORD; the list loaders below receive this point count.
    const uint64_t points = absCoord_.GetCount();
    // Per-code block type from the code table; several branches below use a fixed block of their
    // own instead.
    const int32_t block = GetParameterBlockType(code);

    // The checks run in this order, so a code found in an earlier table never reaches a later one.
    if (Contains(kCorruptFloatCodes, code)) {
        // These floats are read through the corrupt flags, so the corrupt marks must load first;
        // otherwise the load fails as a dependency.
        if (!Require(CORRUPT))
            return VLoadResult::DependencyFailed;
        VParameter& p = GetParameter(code);
        return done(p.Load(file, block, corruptFlags_.GetFlags(code)), p.GetStatus());
    }
    if (Contains(kPlainFloatCodes, code)) {
        // The 4-byte loader alone: these were never kept as 16-bit records.
        VParameter& p = GetParameter(code);
        // The qualified call uses the template's float loader directly, not whatever Load the
        // VParameter object itself provides.
        return done(p.VTemplateParameter<float>::Load(file, block), p.GetStatus());
    }
    if (Contains(kPulseCodes, code) || Contains(kUlongCodes, code)) {
        // ulongs_ holds pointers, so the entry is dereferenced.
        VTemplateParameter<unsigned int>& p = *ulongs_.at(code);
        return done(p.Load(file, block), p.GetStatus());
    }
    // Corrupt blocks take the block from their table row, not from GetParameterBlockType.
    for (const CodeBlock& row : kCorruptBlocks) {
        if (row.code == code) {
            VTemplateParameter<unsigned int>& p = corruptBlocks_.at(code);
            return done(p.Load(file, row.block), p.GetStatus());
        }
    }
    if (Contains(kDoubleCodes, code)) {
        VTemplateParameter<double>& p = doubles_.at(code);
        return done(p.Load(file, block), p.GetStatus());
    }
    if (Contains(kPictureCodes, code)) {
        VPictureList& list = pictureLists_.at(code);
        return done(list.Load(file, block), list.GetStatus());
    }
    // A zero line is read with its own code as the block number; SaveCode writes it the same way.
    // The status on failure is the fixed zero-line message.
    if (Contains(kZeroLineCodes, code))
        return done(zeroLines_.at(code).Load(file, code), kZeroLineNotLoaded);
    // The non-zero block from BlockOf both selects this branch and names the block that LoadSorted
    // reads.
    if (const int32_t ugonBlock = BlockOf(kUgonBlocks, code)) {
        VUgonList& list = ugonLists_.at(code);
        return done(LoadSorted(list, *this, ugonBlock, points), list.GetStatus());
    }
    // RA lists read without corrupt marks. PPR lists apply the marks without loading them first.
    // Every other gap list makes CORRUPT a dependency.
    if (const int32_t zazorBlock = BlockOf(kZazorBlocks, code)) {
        VZazorList& list = zazorLists_.at(code);
        if (code == RA_ZAZOR_LEFT || code == RA_ZAZOR_RIGHT)
            return done(list.Load(file, zazorBlock), list.GetStatus());
        // The express lists take the marks as they are; the others need them.
        if (code != PPR_ZAZOR_LEFT && code != PPR_ZAZOR_RIGHT && !Require(CORRUPT))
            return VLoadResult::DependencyFailed;
        return done(list.LoadWithCorrupt(file, zazorBlock, corruptFlags_.GetFlags(code)), list.GetStatus());
    }

    switch (code) {
    // A fixed block; SaveCode writes ABS_COORD to kSavedAbsCoordBlock, which has to stay equal to
    // it.
    case ABS_COORD:
        return done(absCoord_.Load(file, kAbsCoordBlock), absCoord_.GetStatus());
    case SPEED: {
        VParameter& speed = GetParameter(SPEED);
        // The cast assumes the object kept for SPEED really is a VSpeedData.
        return done(static_cast<VSpeedData&>(speed).Load(file, kSpeedBlock), speed.GetStatus());
    }
    case GPS_STATUS:
        return done(gpsStatus_.Load(file, block), gpsStatus_.GetStatus());
    case APRINFO:
    case APRINFO_2: {
        // Both codes fill the same working aprinfo_. Unlike Open, there is no second try on the
        // older block when the newer one is present but fails.
        const int32_t type = file.HasBlockOfType(kAprinfo2Block) ? kAprinfo2Block : kAprinfoBlock;
        const bool ok = VAprinfoBlockLoader(aprinfo_, *this, description_.GetTime(VDescriptionField::RideTime), type);
        return done(ok, aprinfo_.message);
    }
    // SITUATION has no block of its own: it is built from aprinfo_ that is already loaded, and it
    // does not load APRINFO itself.
    case SITUATION:
        if (!aprinfo_.isLoaded)
            return done(false, kNoAprinfo);
        situation_.SetAprinfo(aprinfo_);
        return VLoadResult::Loaded;
    case CORRUPT:
        return done(corruptFlags_.Load(file), corruptFlags_.GetStatus());
    case COMMENT:
        return done(comment_.Load(file, block), comment_.GetStatus());
    case OPTIONS: {
        // Options count only if both reads succeed; && skips the ride options when the text fails.
        // The status always comes from the text.
        const bool ok = optionsText_.Load(file, block) && rideOptions_.ReadFromDataFile(file, block);
        return done(ok, optionsText_.GetStatus());
    }
    case OVRS3:
        // This loader takes the point count as a signed 64-bit value.
        return done(recordedOversteps_.Load(file, block, static_cast<int64_t>(points)), recordedOversteps_.GetStatus());
    case OP_MARKS:
        return done(opMarks_.Load(file, block, points), opMarks_.GetStatus());
    case MAG_ZAZOR:
        return done(magZazor_.Load(file, block, points), magZazor_.GetStatus());
    case RFID:
        return done(rfid_.Load(file, block, points), rfid_.GetStatus());
    case LINE_MARKS:
        // Line marks use storedAprinfo_, the copy Open read, not the working aprinfo_.
        return done(lineMarks_.Load(file, kLineMarksBlockType, absCoord_, storedAprinfo_), lineMarks_.GetStatus());
    case SIDEWAYS:
        return done(sideways_.Load(file, kSidewaysBlockType, points), sideways_.GetStatus());
    case HISTORY:
        return done(history_.Load(file, block), history_.GetStatus());
    case CURVE_MARKS:
    case MODEL_CURVES: {
        // GetCurveList picks the list by code; it loads through the data set rather than straight
        // from the file.
        VCurveList& list = GetCurveList(code);
        return done(list.Load(*this, block), list.GetStatus());
    }
    case CONTROL_AREA:
        return done(controlAreas_.Load(file, kControlAreaBlockType, points), controlAreas_.GetStatus());
    case JOINT_DEFECTS:
        // Joint defects carry no status of their own, so a failure is always reported as a bad
        // record.
        return done(jointDefects_.Load(file), VDataStatusText::BadRecord);
    case HEADER_ADDON: {
        // Checked before the load so the failure can tell a missing block from a damaged one.
        const bool has = file.HasBlockOfType(kHeaderAddonBlockType);
        return done(headerAddon_.Load(*this, kHeaderAddonBlockType),
                    has ? VDataStatusText::BadBlock : VDataStatusText::BlockMissing);
    }
    case REPAIR_ESTIMATION: {
        // The status is cleared on success, so a stale message from an earlier failure does not
        // linger.
        const bool ok = ReadDataTreeFromFile(repairEstimation_, file, kRepairEstimationBlock);
        repairEstimationStatus_ = ok ? std::wstring() : GetMissingBlockText();
        return done(ok, repairEstimationStatus_);
    }
    case RA_RAILGAP:
        return done(railgaps_.Load(*this), railgaps_.GetLastMessage());
    case PROF_MARKS: {
        // LoadProfileMarks finds the blocks and hands them to this reader. Its own status wins
        // when it sets one; otherwise the marks' status is reported.
        const auto read = [this](const VDataBlock& marks, const VAbsCoordData& abs, const VAprinfo& aprinfo) {
            return profMarks_.Load(marks, abs, aprinfo);
        };
        std::wstring status;
        const bool ok = LoadProfileMarks(*this, false, status, read);
        return done(ok, status.empty() ? profMarks_.GetStatus() : status);
    }
    default:
        // No stored form: Load now tries LoadDerived.
        stored = false;
        return VLoadResult::Failed;
    }
}

// ------------------------------------------------------------ Unload

std::set<int32_t> VDataSet::Unload(int32_t code)
{
    // The list is rebuilt on every call, and its order is the order of release.
    std::vector<int32_t> handled{ABS_COORD, APRINFO, CORRUPT};
    handled.insert(handled.end(), kGenericFloatCodes.begin(), kGenericFloatCodes.end());
    handled.insert(handled.end(), kMemberFloatCodes.begin(), kMemberFloatCodes.end());
    handled.push_back(ANP_REAL);
    handled.push_back(PSI_REAL);
    handled.insert(handled.end(), kDoubleCodes.begin(), kDoubleCodes.end());
    handled.insert(handled.end(), kReleasedLists.begin(), kReleasedLists.end());
    handled.insert(handled.end(), kReleasedOthers.begin(), kReleasedOthers.end());
    // The derived deviation lists and the rail-cant areas: computed once,
    // they would keep their memory and serve the old result after a reload.
    for (const auto& entry : derivedOversteps_)
        handled.push_back(entry.first);
    handled.push_back(PR_NGR_AREAS);

    std::set<int32_t> released;
    // kAllParameterCodes releases everything in the list. Any other code is released only when
    // listed; an unlisted code returns an empty set and stays marked loaded.
    for (const int32_t c : handled) {
        if (code != kAllParameterCodes && c != code)
            continue;
        // A failed release leaves the code marked loaded and out of the returned set.
        if (!Release(c))
            continue;
        ForgetLoaded(c);
        released.insert(c);
    }
    return released;
}

bool VDataSet::Release(int32_t code)
{
    // Assigns a fresh default-constructed object of the member's own type, which drops its
    // contents and any loaded state along with them.
    const auto reset = [](auto& container) { container = std::remove_reference_t<decltype(container)>(); };
    // Float parameters are released through the object at key 0; a throw is logged and reported as
    // not released.
    if (code == ANP_REAL || code == PSI_REAL ||
        std::find(kGenericFloatCodes.begin(), kGenericFloatCodes.end(), code) != kGenericFloatCodes.end() ||
        std::find(kMemberFloatCodes.begin(), kMemberFloatCodes.end(), code) != kMemberFloatCodes.end()) {
        try {
            VParameter& p = GetParameter(code, 0);
            // The caches are cleared as well, so values computed from the old samples are not
            // served after a reload.
            p.Unload();
            p.ResetCaches();
        } catch (const std::exception&) {
            VLog::Instance().Write(
                VLogRecord(L"Не удалось выгрузить параметр: " + std::wstring(GetParameterName(code)), VLOG_ERROR));
            return false;
        }
        return true;
    }
    if (Contains(kDoubleCodes, code)) {
        doubles_.at(code).Unload();
        return true;
    }
    // Only the non-zero test matters here; the block number itself is not used.
    if (const int32_t b = BlockOf(kZazorBlocks, code); b != 0) {
        reset(zazorLists_.at(code));
        return true;
    }
    if (BlockOf(kUgonBlocks, code) != 0) {
        reset(ugonLists_.at(code));
        return true;
    }
    // The queue is passed along so ReleaseDerivedOversteps can empty it in place.
    if (const auto queue = derivedOversteps_.find(code); queue != derivedOversteps_.end()) {
        ReleaseDerivedOversteps(code, queue->second);
        return true;
    }
    switch (code) {
    case ABS_COORD:
        absCoord_.Unload();
        break;
    case PR_NGR_AREAS:
        reset(prNgrAreas_);
        break;
    case APRINFO:
        aprinfo_.Clear();
        break;
    case CORRUPT:
        corruptFlags_.Clear();
        break;
    case OVRS3:
        reset(recordedOversteps_);
        break;
    case STATISTICS:
        statistics_.reset();
        break;
    case OP_MARKS:
        reset(opMarks_);
        break;
    case MAG_ZAZOR:
        reset(magZazor_);
        break;
    case RFID:
        reset(rfid_);
        break;
    case CURVE_MARKS:
    case MODEL_CURVES:
        GetCurveList(code).Clear();
        break;
    case SIDEWAYS:
        sideways_.Clear();
        break;
    case PLAN:
        plan_.Reset();
        break;
    // The ideal plan and its alternative go together; so do each of the element-list pairs below.
    case IDEAL_PLAN:
        idealPlan_.Reset();
        altIdealPlan_.Reset();
        break;
    case PLAN_ELEM_LIST:
        planElems_.Clear();
        altPlanElems_.Clear();
        break;
    case MODEL_PLAN_ELEM_LIST:
        modelPlanElems_.Clear();
        altModelPlanElems_.Clear();
        break;
    case HISTORY:
        reset(history_);
        break;
    case COMMENT:
        comment_.Unload();
        break;
    case OPTIONS:
        optionsText_.Unload();
        break;
    case WAY_MARKERS:
        wayMarkers_.Clear();
        break;
    case WAY_MARKERS_DEVIATION:
        coordCorrection_.Clear();
        break;
    case PROF_MARKS:
        profMarks_.Clear();
        break;
    case PROFILE_SLOPE_ELEMENT:
    case PROFILE_SLOPE_KM:
    case PROFILE_SLOPE_PK:
    case PROFILE_SLOPE_HPK:
    case PROFILE_SLOPE_FICTION:
        GetSlopeList(code).Clear();
        break;
    // A code without a case still reports true, so Unload marks it as no longer loaded.
    default:
        // The members of the profile, the statistics and the slopes come
        // with their calculations; until then there is nothing to empty.
        break;
    }
    return true;
}

void VDataSet::ReleaseDerivedOversteps(int32_t code, VDerivedOverstepQueue& queue)
{
    // Cleared first, so the queue reads as not loaded even though its lists are rebuilt below.
    queue.loaded = false;
    // Swapping with an empty deque gives up the stored blocks, not just the elements.
    std::deque<std::shared_ptr<VBasicOverstep>>().swap(queue.oversteps);
    // The lists behind some queues keep a loaded flag of their own: they go
    // too, or the next load would hand out their old deviations.
    switch (code) {
    // Each list is replaced by a new object, which resets its own loaded flag; the canting lists
    // are rebuilt with their side, −1 for left and 1 for right.
    case DIFF_WIDTH_OVERSTEP:
        diffWidthOversteps_ = VDiffWidthOverstepList();
        break;
    case CANTING_LEFT_OVERSTEPS:
        cantingLeft_ = VCantingOverstepList(-1);
        break;
    case CANTING_RIGHT_OVERSTEPS:
        cantingRight_ = VCantingOverstepList(1);
        break;
    case RAIL_JAGGY_KM_LIST:
        jaggyKms_ = VJaggyKmList();
        break;
    default:
        break;
    }
}
