#pragma once

// What the open-base dialog decides, over ".databases" held in memory: the
// rows of the list, the buttons a selection enables, and the changes of the
// list. Each change is written to the file at once, so that a program
// killed afterwards keeps it; a file that cannot be written is said so
// ("Не удалось сохранить файл: ..."). A line of the file that does not parse
// is listed with its whole text as name, so that it can be seen and deleted;
// editing or opening it shows its parse error and changes nothing. Opening
// a base first connects to it: a base that cannot be opened is said so and
// stays where it was, and so do the current base and the file.
//
// Plain code: the operator through a VMaintenancePrompter, the computer
// through a VBaseSite. Not thread-safe; the window's thread only.

#include <cstddef>
#include <string>
#include <vector>

#include "dblib/baselist.h"

class VBaseSite;
class VMaintenancePrompter;

// The buttons a selection enables ("Отмена" always is).
struct VOpenBaseButtons {
    bool create = true;
    bool edit = false;
    bool remove = false;
    bool open = false;
    bool operator==(const VOpenBaseButtons&) const = default;
};

class VOpenBaseModel {
public:
    // The list columns: "Название", "База", "Файлы".
    static constexpr int kColumnCount = 3;
    static const wchar_t* GetColumnTitle(int column);

    // Reads the rows of the file.
    VOpenBaseModel(VBaseListFile& file, VMaintenancePrompter& prompter, VBaseSite& site);

    // Reads the rows again (the file in memory).
    void Reload();
    std::size_t GetRowCount() const { return rows_.size(); }
    // The text of a cell: the name, the connection text, the rides folder;
    // empty outside the list.
    std::wstring GetCellText(std::size_t row, int column) const;

    static VOpenBaseButtons GetButtons(std::size_t selectedRows);

    // "Новая база" on "localhost", no files, both periods never.
    static VBaseListEntry MakeNewEntry();
    // "Удалить базу "<name>" из списка? ..."
    std::wstring MakeDeleteQuestion(std::size_t row) const;

    // The entry of a row to edit; false, with the parse error shown, for a
    // line that does not parse or a row outside the list.
    bool GetEntryToEdit(std::size_t row, VBaseListEntry& entry);

    // Appends the entry as the last row, replaces a row's entry, or deletes
    // a row after the operator agreed (the rows after it move up; "Database"
    // stays); then writes the file and reads the rows again. False when
    // nothing changed (refused, declined) or the file could not be written
    // (said so; the change stays in memory for the next write).
    bool Add(const VBaseListEntry& entry);
    bool Replace(std::size_t row, const VBaseListEntry& entry);
    bool Delete(std::size_t row);

    // Makes the row the current base: its line parses, a test connection to
    // it succeeds, and the file takes the new "Database". False, with the
    // reason shown and the current base as it was, otherwise.
    bool Open(std::size_t row);
    // The last step of Open alone: "Database" written and the file saved.
    bool Choose(std::size_t row);

private:
    bool Write();
    bool ShowFailure(const std::exception& error);

    VBaseListFile& file_;
    VMaintenancePrompter& prompter_;
    VBaseSite& site_;
    std::vector<VBaseListEntry> rows_;
};
