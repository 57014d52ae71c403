#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The known databases and the current one, kept in the file ".databases" of
// the configuration folder: lines "key=value" at the top level, "Database"
// for the current base and "Database1", "Database2", ... for the list.

// Description of one known base. Its text form is one line of six fields
// separated by ';' (older lines have four or five).
class VBaseListEntry {
public:
    // Four empty texts; both periods "never".
    VBaseListEntry();
    // Parses a line; std::runtime_error "Ошибка разбора строки: ..." when it
    // does not have four to six fields. An empty line gives empty texts and
    // the periods of a four-field line.
    explicit VBaseListEntry(const std::wstring& line);

    // All six fields, the numbers in decimal.
    std::wstring ToString() const;
    // The server, ':' and the database path, or the path alone without server.
    std::wstring GetConnectionString() const;
    // False when a text holds ';', which its line cannot keep.
    bool IsStorable() const;

    std::wstring name;
    std::wstring server;
    std::wstring database;
    std::wstring ridesFolder;
    int32_t backupDays;
    int32_t checkDays;
};

// ".databases" held in memory. Values are stored escaped as the program's
// key/value configuration files store them (a backslash doubled, line breaks
// as \n, a value with leading blanks quoted); reading undoes the escaping.
// Lines other than top-level keys (comments, groups) are kept as they are.
// A line that cannot be read is never a setting and is written back byte for
// byte (its file then stays in the code page it was read in).
class VBaseListFile {
public:
    // Reads the file; a missing file is an empty list without current base.
    explicit VBaseListFile(std::wstring path);

    bool Read(const std::wstring& key, std::wstring& value) const;
    bool HasKey(const std::wstring& key) const;
    void Write(const std::wstring& key, const std::wstring& value);
    bool DeleteKey(const std::wstring& key);
    // Writes the whole file under a temporary name and renames it into place;
    // false (and an error record) when it cannot be written.
    bool Flush();

    // The list in row order, read from "Database1" up to the first missing
    // number. A line that cannot be parsed is logged and listed with the
    // whole line as its name, so that it can be seen and deleted.
    std::vector<VBaseListEntry> ReadList() const;
    // Writes the entry as row rowCount (the number of rows shown).
    void AddEntry(size_t rowCount, const VBaseListEntry& entry);
    void ReplaceEntry(size_t row, const VBaseListEntry& entry);
    // Moves the rows after it up by one and removes the last key.
    void DeleteEntry(size_t row);
    // Copies the row to "Database" (six fields) and flushes the file. False
    // when the file cannot be written: "Database" is then as it was before,
    // in memory too. Throws the parse error of a row that does not parse,
    // changing nothing.
    bool ChooseCurrent(size_t row);

    bool HasCurrent() const { return HasKey(L"Database"); }
    const std::wstring& GetPath() const { return path_; }
    std::wstring GetCurrentLine() const;

    static std::wstring ListKey(size_t number);
    static std::wstring EscapeValue(const std::wstring& value);
    static std::wstring UnescapeValue(const std::wstring& value);

private:
    struct Line {
        bool isKey;
        std::wstring key;
        std::wstring raw;  // the stored value for a key, the whole line otherwise
        std::string bytes;  // a line that could not be read: its bytes as read
        bool damaged = false;
    };
    Line* Find(const std::wstring& key);
    const Line* Find(const std::wstring& key) const;

    std::wstring path_;
    std::vector<Line> lines_;
    // The file was read in the code page (it is not UTF-8).
    bool cp1251_ = false;
};

// The current base named by a ".databases" file, for start-up: false and an
// entry with empty texts when the file names none; a line that cannot be
// parsed is logged and gives the same, so start-up goes on.
bool ReadCurrentBase(const std::wstring& path, VBaseListEntry& entry);
