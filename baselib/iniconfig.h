#pragma once

#include <string>

#include "baselib/datatree.h"

class VFileName;

// An INI configuration file held as a data tree: read on construction, its
// settings used through the tree's getters and setters, written back by Save
// as sorted "name=value" lines (a setting read from "[Main]" / "CompactMode"
// is written as "Main/CompactMode=..." and reads back under the same name).
class VIniConfig : public VDataTree {
public:
    // Reads and imports the file, its encoding detected (a byte-order mark or
    // valid UTF-8, else CP1251); a missing or empty file gives a record that
    // holds only "<formatImported>". A line with an empty value ("Foo=") is
    // kept as an empty text, so a save writes it back. A file that fails to
    // import is logged and its settings are not found.
    explicit VIniConfig(const std::wstring& path);
    explicit VIniConfig(const VFileName& file);

    const std::wstring& GetPath() const { return path_; }

    // Writes the file anew (UTF-8 with byte-order mark, CR LF), under a
    // temporary name synced to the disk and renamed into place, so that a
    // power cut leaves the old file or the new one. Texts are
    // written as they are (a line break or a zero character as a blank),
    // numbers (and yes/no values, stored as 0 or 1) as
    // decimal texts, so that the next start reads them back; other values get
    // an empty right side. Refuses (false) for an empty record and after a
    // failed import, so a broken file is never overwritten, and (with an
    // error record, before writing anything) when a name cannot be read back
    // as itself: empty, blank at either end, starting with "#", or holding
    // "=", ";", "[", "]" or a control character. Without settings the file
    // holds only the byte-order mark, which reads back as empty.
    bool Save() const;

private:
    std::wstring path_;
};
