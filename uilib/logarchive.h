#pragma once

// Log archives: the log files of the last days and every file of the
// configuration folder packed into one ZIP file that the operator sends to
// the office after a fault. Folder entries "log" and "config", then one
// entry per file, "log/<name>" or "config/<name>", names in UTF-8.
//
// What goes in is what the files held when they were collected: a log file
// is added with the length it had then (the program's own log grows while
// the archive is written), a configuration file as the bytes read then, with
// the value of every password option replaced by "******" (the archive
// leaves the car; the files on disk keep their values).
//
// No window here: the archive is written on a worker thread while the log
// page stays live; the log viewer (logviewer.h) tells the operator.
//
// Errors: a listing or a read that fails throws
// std::filesystem::filesystem_error; an archive that cannot be written is a
// result (libzip's error text), and no archive is then left at its path.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// One file to pack as it was when collected.
struct VLogArchiveFile {
    std::wstring path;
    // "log/<name>" or "config/<name>", UTF-8.
    std::string entryName;
    // Bytes of the file to take from its start (a file read from disk).
    std::uint64_t length = 0;
    // True: the entry holds `copy` in place of the file's bytes.
    bool fromCopy = false;
    std::string copy;
};

// The regular files of the log folder (not its subfolders) last written
// within `days` × 24 hours, then every regular file of the configuration
// folder, whatever its name (dot-files and names without a dot included).
// A missing folder gives no files.
std::vector<VLogArchiveFile> CollectLogArchiveFiles(const std::wstring& logFolder, const std::wstring& configFolder,
                                                    int days);

// Writes the archive at `path` (an existing file is replaced): the folder
// entries and the files in order. A file that cannot be added is logged at
// level 1 ("Не удалось добавить в архив файл <path>") and left out. Returns
// an empty text when the archive was written, else libzip's error text; no
// archive is then left at the path.
std::wstring WriteLogArchive(const std::wstring& path, const std::vector<VLogArchiveFile>& files);

// What became of one archive.
struct VLogArchiveResult {
    // Set when an exception stopped the work (the files could not be
    // listed): nothing was written.
    std::exception_ptr error;
    // The archive could not be written (logged at level 1 with libzip's text).
    bool failed = false;
};

// Collects from the program's log and configuration folders (VAppFolders)
// and writes the archive. Safe on any thread.
VLogArchiveResult MakeLogArchive(const std::wstring& path, int days);
