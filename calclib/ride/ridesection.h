#pragma once

// Opening a route section of a ride: its number and its output folder.

#include <cstddef>
#include <cstdint>
#include <string>

struct VTime;

// "YYYY.MM.DD hh.mm.ss <direction>-<way>" with every : * ? " < > | / \ of
// the result turned into "_".
std::wstring MakeRideFolderName(const VTime& now, const std::wstring& dirCode, const std::wstring& wayName);

// Makes the folder `name` in `spooler` (with the spooler's missing parents)
// and returns its path. A folder of that name that exists already belongs to
// an earlier section started in the same second: the new one gets "_2",
// "_3", ... after the name, so that no section writes into another's files.
// Throws std::runtime_error when no folder can be made.
std::wstring CreateRideFolder(const std::wstring& spooler, const std::wstring& name);

// The section index is checked first: an index not below the count throws
// std::out_of_range "invalid vector subscript" and leaves no folder and the
// recording number as it was. Otherwise the ride folder is made, then the
// number is raised by one, and the folder's path is returned.
std::wstring OpenRideSection(std::int64_t& recordingNumber, std::uint64_t sectionIndex, std::size_t sectionCount,
                             const std::wstring& spooler, const VTime& now, const std::wstring& dirCode,
                             const std::wstring& wayName);
