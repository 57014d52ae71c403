/*
 * Lists the regular files of a folder, or of its whole tree, whose names match a star mask, and
 * gives them as program file names. The three public functions all run one template, List, which
 * varies only in the iterator, in whether every file-system error is thrown, and in a test run on
 * each entry; the recent-files test reads each file's last write time. An entry enters the result
 * only when it is a regular file, its name matches the mask and survives the trip through the
 * program's encoding and file-name type, and the test accepts it.
 */
#include "vztlib/folderlist.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "baselib/encoding.h"
#include "baselib/strlib.h"

namespace fs = std::filesystem;

namespace {

// Greedy matching with backtracking to the last star: on a mismatch the star takes one more name
// character and matching resumes just after it. For "ab.txt" against "*.txt" the star takes
// nothing, then "a", then "ab", after which ".txt" matches. An empty name matches only an empty
// mask or one made of stars.
bool MatchesMask(const std::wstring& name, const std::wstring& mask)
{
    size_t n = 0, m = 0;
    size_t starMask = std::wstring::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == L'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && mask[m] == name[n]) {
            ++m;
            ++n;
        } else if (starMask != std::wstring::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match the empty rest of the name.
    while (m < mask.size() && mask[m] == L'*')
        ++m;
    return m == mask.size();
}

bool IsMissing(const std::error_code& ec)
{
    // Both codes mean the path is absent, which the listings treat as nothing to list rather than
    // as an error.
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

[[noreturn]] void Fail(const char* what, const fs::path& path, const std::error_code& ec)
{
    throw fs::filesystem_error(what, path, ec);
}

// The entry as a name of the program, when the program can name it: a name
// whose bytes are not the code page's, or which holds a character that names
// never hold, would lead the program to another file.
bool EntryName(const fs::directory_entry& entry, const std::wstring& mask, VFileName& out)
{
    const std::string bytes = entry.path().filename().string();
    const std::wstring name = StringToWString(bytes);
    if (WStringToString(name) != bytes || !MatchesMask(name, mask))
        return false;
    // The mask is tested on the bare file name, but the stored name is built from the entry's
    // whole path.
    const std::wstring full = StringToWString(entry.path().string());
    out = VFileName(full);
    return out.GetPath() == full;
}

template <class Iterator, class Take>
std::vector<VFileName> List(const std::wstring& folder, const std::wstring& mask, bool throwAll, Take take)
{
    std::vector<VFileName> result;
    std::string native;
    // A folder that cannot be put in native form, or is empty, gives an empty list even for the
    // listing that throws every error.
    if (!ToNativePath(folder, native) || native.empty())
        return result;
    std::error_code ec;
    // symlink_status does not follow a link, so a folder named through a symbolic link is not a
    // directory here and gives an empty list.
    const fs::file_status st = fs::symlink_status(native, ec);
    if (ec && throwAll && !IsMissing(ec))
        Fail("status", native, ec);
    if (ec || !fs::is_directory(st))
        return result;

    // A subfolder that may not be read is left out of a recursive listing.
    const fs::directory_options options = std::is_same_v<Iterator, fs::recursive_directory_iterator>
                                              ? fs::directory_options::skip_permission_denied
                                              : fs::directory_options::none;
    Iterator it(native, options, ec);
    if (ec) {
        if (throwAll)
            Fail("directory_iterator::directory_iterator", native, ec);
        return result;
    }
    for (const Iterator end{}; it != end;) {
        // The entry's status, which follows links, decides whether it is a regular file; any error
        // other than absence skips the entry when it is not thrown.
        const bool regular = it->is_regular_file(ec);
        if (IsMissing(ec))
            ec.clear();  // a link to nothing, or a file deleted meanwhile
        if (ec && throwAll)
            Fail("status", it->path(), ec);
        VFileName name;
        // take runs last, so the recent-files test reads the write time only of regular files
        // whose names matched.
        if (!ec && regular && EntryName(*it, mask, name) && take(*it))
            result.push_back(name);
        ec.clear();
        it.increment(ec);
        // When advancing fails, the recursive listing stops quietly, but the flat listings throw
        // whatever throwAll says.
        if (ec && std::is_same_v<Iterator, fs::recursive_directory_iterator>)
            break;  // what was listed so far
        if (ec)
            Fail("directory_iterator::operator++", native, ec);
    }
    return result;
}

fs::file_time_type LastWrite(const std::string& native)
{
    std::error_code ec;
    const fs::file_time_type t = fs::last_write_time(native, ec);
    if (ec)
        Fail("last_write_time", native, ec);
    return t;
}

}  // namespace

std::vector<VFileName> ListFilesByMask(const std::wstring& folder, const std::wstring& mask)
{
    return List<fs::directory_iterator>(folder, mask, false, [](const fs::directory_entry&) { return true; });
}

std::vector<VFileName> ListFilesByMaskRecursive(const std::wstring& folder, const std::wstring& mask)
{
    return List<fs::recursive_directory_iterator>(folder, mask, false,
                                                  [](const fs::directory_entry&) { return true; });
}

std::vector<VFileName> ListRecentFilesByMask(const std::wstring& folder, const std::wstring& mask, int days)
{
    // days is widened to 64 bits before multiplying, so a large count cannot overflow int: 7 days
    // reach 604800 seconds back from now. A file written exactly at the cutoff is left out.
    const fs::file_time_type cutoff = fs::file_time_type::clock::now() - std::chrono::seconds(std::int64_t(days) * 86400);
    return List<fs::directory_iterator>(folder, mask, true,
                                        [&](const fs::directory_entry& e) { return LastWrite(e.path().string()) > cutoff; });
}
