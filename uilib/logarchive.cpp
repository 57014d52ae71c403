#include "uilib/logarchive.h"

#include <zip.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/strlib.h"
#include "calclib/options/passwordmask.h"
#include "vztlib/folderlist.h"

namespace {

const char* const kArchiveLogFolder = "log";
const char* const kArchiveConfigFolder = "config";

void LogNotAdded(const std::wstring& path)
{
    VLog::Instance().Write(VLogRecord(L"Не удалось добавить в архив файл " + path, VLOG_ERROR));
}

std::string EntryName(const char* folder, const VFileName& file)
{
    std::wstring name = file.GetPath();
    const size_t slash = name.rfind(L'/');
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    return std::string(folder) + "/" + WStringToUtf8(name);
}

// A zip_t closed without writing when it goes out of scope unclosed.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

std::wstring ZipErrorText(zip_error_t* error)
{
    return Utf8ToWString(zip_error_strerror(error));
}

// The source of one collected file, or null when it cannot be made.
zip_source_t* MakeSource(zip_t* archive, const VLogArchiveFile& file)
{
    if (file.fromCopy)
        return zip_source_buffer(archive, file.copy.data(), file.copy.size(), 0);
    // An empty file: libzip reads a length of 0 as "to the end", which
    // would take what was written since.
    if (file.length == 0)
        return zip_source_buffer(archive, nullptr, 0, 0);
    std::string native;
    if (!ToNativePath(file.path, native))
        return nullptr;
    return zip_source_file(archive, native.c_str(), 0, static_cast<zip_int64_t>(file.length));
}

// Removes what is left at the path of a failed archive: an older archive
// the operator chose to replace would be taken for the new one.
void RemoveFailedArchive(const std::string& native)
{
    std::error_code ec;
    std::filesystem::remove(native, ec);
}

}  // namespace

std::vector<VLogArchiveFile> CollectLogArchiveFiles(const std::wstring& logFolder, const std::wstring& configFolder,
                                                    int days)
{
    std::vector<VLogArchiveFile> files;
    // "*" matches every name: the settings are dot-files without an extension.
    for (const VFileName& name : ListRecentFilesByMask(logFolder, L"*", days)) {
        VLogArchiveFile file;
        file.path = name.GetPath();
        file.entryName = EntryName(kArchiveLogFolder, name);
        std::string native;
        std::error_code ec;
        const std::uintmax_t size = ToNativePath(file.path, native) ? std::filesystem::file_size(native, ec) : 0;
        if (native.empty() || ec) {
            LogNotAdded(file.path);  // gone since it was listed
            continue;
        }
        file.length = size;
        files.push_back(std::move(file));
    }
    for (const VFileName& name : ListFilesByMask(configFolder, L"*")) {
        VLogArchiveFile file;
        file.path = name.GetPath();
        file.entryName = EntryName(kArchiveConfigFolder, name);
        std::string bytes;
        if (!ReadFileBytes(file.path, bytes)) {
            LogNotAdded(file.path);
            continue;
        }
        file.fromCopy = true;
        file.copy = MaskOptionPasswords(bytes);
        files.push_back(std::move(file));
    }
    return files;
}

std::wstring WriteLogArchive(const std::wstring& path, const std::vector<VLogArchiveFile>& files)
{
    std::string native;
    if (!ToNativePath(path, native) || native.empty()) {
        zip_error_t error;
        zip_error_init_with_code(&error, ZIP_ER_INVAL);
        const std::wstring text = ZipErrorText(&error);
        zip_error_fini(&error);
        return text;
    }
    int code = 0;
    ZipArchive archive(zip_open(native.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::wstring text = ZipErrorText(&error);
        zip_error_fini(&error);
        return text;
    }
    zip_dir_add(archive.get(), kArchiveLogFolder, ZIP_FL_ENC_UTF_8);
    zip_dir_add(archive.get(), kArchiveConfigFolder, ZIP_FL_ENC_UTF_8);
    for (const VLogArchiveFile& file : files) {
        zip_source_t* source = MakeSource(archive.get(), file);
        if (!source) {
            LogNotAdded(file.path);
            continue;
        }
        if (zip_file_add(archive.get(), file.entryName.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            LogNotAdded(file.path);
        }
    }
    // The archive is written here: a full disk or a folder that cannot be
    // written fails only now.
    if (zip_close(archive.get()) != 0) {
        const std::wstring text = ZipErrorText(zip_get_error(archive.get()));
        archive.reset();  // discarded: libzip has removed its temporary file
        RemoveFailedArchive(native);
        return text;
    }
    archive.release();  // closed and freed by zip_close
    return std::wstring();
}

VLogArchiveResult MakeLogArchive(const std::wstring& path, int days)
{
    VLogArchiveResult result;
    try {
        const VAppFolders& folders = VAppFolders::Instance();
        const std::vector<VLogArchiveFile> files =
            CollectLogArchiveFiles(folders.GetLogFolder().GetPath(), folders.GetConfigFolder().GetPath(), days);
        const std::wstring error = WriteLogArchive(path, files);
        if (!error.empty()) {
            VLog::Instance().Write(VLogRecord(L"Не удалось создать ZIP-файл " + path + L": " + error, VLOG_ERROR));
            result.failed = true;
        }
    } catch (const std::exception&) {
        result.error = std::current_exception();
    }
    return result;
}
