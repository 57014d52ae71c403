#pragma once

#include <string>
#include <vector>

#include "baselib/filename.h"

// Folder listings by a mask in which "*" matches any run of characters (none
// too) and every other character itself, case and all, against the whole
// file name. Only regular files are listed; subfolders are not entered
// (but by ListFilesByMaskRecursive). The order is the file system's.

// An empty list when the folder is missing or not a folder. Throws
// std::filesystem::filesystem_error "directory_iterator::operator++" when the
// listing breaks off.
std::vector<VFileName> ListFilesByMask(const std::wstring& folder, const std::wstring& mask);

// The same through every subfolder, hidden ones included (symbolic links to
// folders are not followed); a subfolder that may not be read is left out,
// and a listing that breaks off gives what it found before. Never throws.
std::vector<VFileName> ListFilesByMaskRecursive(const std::wstring& folder, const std::wstring& mask);

// Only the files last written strictly after now minus `days` × 24 hours.
// Every file-system error is thrown ("status", "directory_iterator::directory_iterator",
// "directory_iterator::operator++", "last_write_time").
std::vector<VFileName> ListRecentFilesByMask(const std::wstring& folder, const std::wstring& mask, int days);
