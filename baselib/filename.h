#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every path of the program: the folders from the root down, plus a file
// name. The file name and every folder (but a first one that is a drive such
// as "C:") hold none of the characters : * ? " < > | / \ — they are replaced
// by "_" when a name or folder is set. An empty file name makes the object
// name a folder. Paths join and split at "/"; folder texts also split at "\"
// so that older Windows-style texts read as folders.
class VFileName {
public:
    // The user's profile folder, with an empty file name.
    VFileName();
    // From a full path (SetPath).
    explicit VFileName(const std::wstring& path);
    explicit VFileName(const wchar_t* path);
    // A folder path and a file name.
    VFileName(const std::wstring& folder, const std::wstring& name);
    // The same, then SetExtension(extension).
    VFileName(const std::wstring& folder, const std::wstring& name, const std::wstring& extension);
    // A name inside a folder: the folder's parts and its file name (when not
    // empty) as one more part, then `name` as the file name.
    VFileName(const VFileName& folder, const std::wstring& name);
    VFileName(const VFileName&) = default;
    VFileName& operator=(const VFileName&) = default;

    // Every folder followed by the separator, then the file name.
    std::wstring GetPath() const;
    // Every folder followed by the separator.
    std::wstring GetFolder() const;
    // True when no file is named (the file name is empty).
    bool IsEmpty() const { return name_.empty(); }

    // Splits at the last "/": the text after it is the file name, the text up
    // to it goes to SetFolder. Without a "/" the whole text is the file name
    // and there are no folders.
    void SetPath(const std::wstring& path);
    // Splits at every "/" and "\", keeping empty pieces but one empty last
    // piece; the file name is not touched.
    void SetFolder(const std::wstring& folder);
    void SetFolder(const wchar_t* folder);
    void NormalizeFolders();
    void SetName(const std::wstring& name);
    // Replaces everything from the last dot of the file name (or appends)
    // with the text as given, such as ".tmp".
    void SetExtension(const std::wstring& extension);
    // The profile folder: $USERPROFILE when set, else $HOME; no folders when
    // neither is set. The file name is cleared.
    void SetUserProfileFolder();

private:
    std::vector<std::wstring> folders_;
    std::wstring name_;
};

// Creation time, last write time (seconds since 1970 UTC) and size; -1 where
// the file system gives none; the size is -1 for anything but a regular file.
struct VFileTimes {
    std::int64_t creationTime = -1;
    std::int64_t lastWriteTime = -1;
    std::int64_t size = -1;
};

std::wstring GetPathSeparator();
// Replaces each of : * ? " < > | / \ and every control character by "_".
void MakeValidFileName(std::wstring& name);
// Two characters: a Latin letter and a colon.
bool IsDriveSpec(const std::wstring& text);

// The profile folder as a name whose file name is the user's folder.
VFileName GetUserProfileName();
// The full path of the running executable.
VFileName GetProgramFileName();

// The file-system functions below take the path's narrow form; a path that
// the process code page cannot express names no file.

// True when the path exists (file, folder or link).
bool FileExists(const VFileName& name);
// The size of a regular file; -1 for a missing path, a folder or a link.
// Throws std::filesystem::filesystem_error "file_size" when the size of an
// existing file cannot be read.
std::int64_t GetFileSize(const VFileName& name);
bool CreateFolder(const VFileName& folder);
// True at once for an existing folder; else creates it with its missing
// parents. Never throws.
bool CreateFolderPath(const std::wstring& path);
// True when the file was deleted, false when it did not exist; throws
// std::filesystem::filesystem_error "remove" on any other failure (a folder
// in its place included).
bool RemoveFile(const VFileName& name);
// False with all fields -1 for a missing path. Throws a runtime error "Null
// pointer" for a null record.
bool GetFileTimes(VFileTimes* times, const VFileName& name);
bool GetFileTimes(const VFileName& name, VFileTimes* times);

// Base-36 digits 0-9a-z, most significant first; "0" for 0.
std::wstring ToBase36(std::uint64_t value);
// "prefix[YYYYMMDD.hhmmss.pid].extension" from the current local time.
std::wstring MakeTimeStampedFileName(const std::wstring& prefix, const std::wstring& extension);
// "YYYY.MM.DD hh.mm.ss a-b" from the current local time, made a valid file name.
std::wstring MakeDatedName(const std::wstring& a, const std::wstring& b);
