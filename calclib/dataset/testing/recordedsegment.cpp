#include "calclib/dataset/testing/recordedsegment.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "baselib/appfolders.h"
#include "calclib/intake/mvparameter.h"

namespace testing_support {

namespace {

void Clear(VFloatSlot& s) { s.corrupt = s.corruptIn = false; }

}  // namespace

VMvParameter MakeRecorderFrame(int32_t number, double absCoord, int32_t curve)
{
    VMvParameter f;
    f.frameNumber = number;
    f.absCoord = f.boundAbsCoord = f.correctedAbsCoord = absCoord;
    f.wayPassed = number * 0.25;
    f.speed = 60.0f;
    f.curveSide = curve;
    for (VFloatSlot* s : {&f.pitLeft, &f.pitRight, &f.richLeft, &f.richRight, &f.width, &f.widthFront, &f.widthBack,
                          &f.wearLeft, &f.wearRight, &f.level, &f.gradient, &f.curv, &f.kurs, &f.zazorLeft,
                          &f.zazorRight, &f.magZazorLeft, &f.magZazorRight, &f.pprIznVertLeft, &f.pprIznVertRight,
                          &f.ppr.width, &f.ppr.nakLeft, &f.ppr.nakRight, &f.ppr.podLeft, &f.ppr.podRight,
                          &f.ppr.iznLeft, &f.ppr.iznRight, &f.ppr.iznIntLeft, &f.ppr.iznIntRight, &f.ppr.iznExtLeft,
                          &f.ppr.iznExtRight, &f.ppr.stepVertLeft, &f.ppr.stepVertRight, &f.ppr.stepHorLeft,
                          &f.ppr.stepHorRight, &f.ppr.impulseLeft, &f.ppr.impulseRight, &f.ppr.ballastArmLeft,
                          &f.ppr.ballastArmRight, &f.ppr.sleeperBoxLeft, &f.ppr.sleeperBoxRight})
        Clear(*s);
    return f;
}

void WriteStreamBytes(const std::wstring& folder, const std::wstring& name, const std::string& bytes)
{
    std::ofstream out(WStringToUtf8(folder) + "/" + WStringToUtf8(name) + ".tmp", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RemoveSegmentFolders()
{
    namespace fs = std::filesystem;
    const fs::path temp(WStringToUtf8(VFileName(VAppFolders::Instance().GetTempFolder(), L"x").GetFolder()));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(temp, ec)) {
        if (entry.path().filename().string().rfind("mv.", 0) == 0) {
            // Writable again first, so a test that took the rights away does
            // not leave its folder behind.
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            for (const auto& inner : fs::recursive_directory_iterator(entry.path(), ec))
                if (inner.is_directory(ec))
                    fs::permissions(inner.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(entry.path(), ec);
        }
    }
}

int64_t CountRecords(const std::wstring& path, uint32_t recordSize)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(WStringToUtf8(path)), ec);
    if (ec)
        return -1;
    return static_cast<int64_t>(size / recordSize);
}

}  // namespace testing_support
