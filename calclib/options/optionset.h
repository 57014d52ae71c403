#pragma once

// Errors: asking a set for an option it does not hold is a program error and
// throws (VException family); an option file that cannot be read or parsed is
// logged and its defaults stay; a write-back that fails is logged, never thrown
// from a destructor.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "calclib/options/option.h"

// An ordered set of options grouped into pages, looked up by the hash of the
// option's name, with its own option file.
//
// Threads: a set is not guarded. The process-wide sets are changed on the
// user-interface thread only; a worker reads its own copy or the immutable
// snapshot of VSingleton<T>::Snapshot, never the live process-wide object.
//
// Write-back: only the process-wide object (VSingleton<T>) writes its values
// back to its file when it is destroyed. Copies (a dialog's working copy, a
// ride's copy, a snapshot) and sets built from a file never do, so a stale
// copy cannot overwrite the user's file.
class VBaseDataFile;

class VOptionSet {
public:
    VOptionSet();
    VOptionSet(const VOptionSet& other);
    VOptionSet& operator=(const VOptionSet& other);
    virtual ~VOptionSet();

    void AddPage(const std::wstring& name);
    // Appends a copy; a later option of the same name takes over the look-up.
    void AddOption(const VOption& option);

    size_t GetOptionCount() const { return options_.size(); }
    // std::out_of_range at or past the count.
    VOption& GetOptionAt(size_t position);
    const VOption& GetOptionAt(size_t position) const;
    // std::runtime_error "Переменная %1% отсутствует в списке." when absent.
    VOption& GetOption(const std::wstring& name);
    const VOption& GetOption(const std::wstring& name) const;
    // std::runtime_error "Переменная отсутствует в списке." when absent.
    VOption& GetOptionByHash(uint64_t nameHash);
    const VOption& GetOptionByHash(uint64_t nameHash) const;

    const std::vector<std::wstring>& GetPages() const { return pages_; }
    const std::wstring& GetPath() const { return path_; }
    const std::wstring& GetLoadStatus() const { return loadStatus_; }

    void ResetToDefaults();

    // Applies an option text: the options it names take its values, the
    // others keep theirs.
    void ReadStream(std::istream& in);
    // Reads the file into the set; a file that cannot be opened leaves the
    // set as it was (debug log record). Never throws. The result is the
    // number of the file's lines that named an option of the set: 0 for a
    // file that could not be opened or named none.
    size_t ReadFrom(const std::wstring& path);
    // The set's path becomes the given path, then ReadFrom.
    void Load(const std::wstring& path);

    void WriteStream(std::ostream& out) const;
    // Writes the whole set to the file (whole, through a temporary name);
    // std::runtime_error "Не удалось записать файл конфигурации %1%" when it
    // cannot, and then the file is left as it was.
    void SaveAs(const std::wstring& path) const;
    // SaveAs of the set's own path; nothing when the set has none.
    void Save() const;

    // Applies the option text kept in the first block of the type of an open
    // data file. On failure (file not open, block missing or damaged) the
    // load status takes the block's error text, the values stay and the
    // result is false; on success the load status is empty.
    bool ReadFromDataFile(VBaseDataFile& file, int blockType);
    void ResetLoadStatus();

    // Called by VSingleton<T> on the process-wide object only: from now on
    // this object writes itself back to its path when it is destroyed.
    void OnSingletonCreated();

protected:
    void SetPath(const std::wstring& path) { path_ = path; }
    void SetLoadStatus(const std::wstring& status) { loadStatus_ = status; }

private:
    // The number of lines that named an option of the set.
    size_t ReadText(std::string bytes, const std::wstring& source);
    enum class LineKind { Other, Option, Bad };
    // Bad for a line that is neither empty, a comment nor "NAME=value";
    // Option for one that named an option of the set.
    LineKind ApplyLine(const std::string& line);
    // The position of the option whose name has the hash; the option count
    // when there is none.
    size_t FindPosition(uint64_t nameHash) const;
    // Enters the option at the position under its hash, taking over the slot
    // of an earlier option of the same name.
    void IndexOption(uint64_t nameHash, size_t position);

    std::wstring path_;
    std::vector<VOption> options_;
    // The positions by name hash, open addressed: a table of a power of two
    // slots, at most half of them used, each hash looked for from the slot of
    // its low bits onwards up to the first empty one. Every option query of a
    // ride goes through here, so it costs a few compares and no division.
    struct IndexSlot {
        static constexpr size_t kEmpty = static_cast<size_t>(-1);
        uint64_t hash = 0;
        size_t position = kEmpty;
    };
    std::vector<IndexSlot> index_;
    std::vector<std::wstring> pages_;
    std::wstring loadStatus_;
    // Not copied: a copy never writes back.
    bool writeBack_ = false;
};
