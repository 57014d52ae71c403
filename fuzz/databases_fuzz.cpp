// The ".databases" file on any bytes: reading the list and the current base
// never throws (start-up goes on whatever the file holds), and a file that
// is written back reads back to the same list and current base.
//
// Then the open-base dialog's changes over that file: the input's last
// byte counts the operations (up to 15) of three bytes each before it (the
// kind: add, replace, delete, choose; a row; a seed of the texts), the
// bytes before them are the file. After every operation the file read back
// from disk equals a model kept here, nothing is thrown, and "Database"
// changes only by a choice.
//
// The same head as ".update_dialog" and ".dbedit": the update dialog's two
// choices read without a throw (false where absent), and the choices the
// dialog's "Да" writes read back; the backup folder read without a throw.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "dblib/baselist.h"
#include "dblib/dbupdate.h"
#include "dblib/maintenanceprompter.h"
#include "fuzz_support.h"
#include "uilib/basedescription.h"
#include "uilib/openbasemodel.h"

using fuzz_support::Require;

namespace databases_fuzz {

std::vector<std::wstring> Rows(const VBaseListFile& file)
{
    std::vector<std::wstring> rows;
    for (const auto& e : file.ReadList())
        rows.push_back(e.name + L"|" + e.ToString());
    rows.push_back(file.GetCurrentLine());
    return rows;
}

// The operator agrees to every deletion and reads nothing.
class AgreeingOperator : public VHeadlessPrompter {
public:
    bool AskYesNo(const std::wstring&, const std::wstring&, bool) override { return true; }
    void ShowMessage(const std::wstring&, const std::wstring&, VPromptIcon) override {}
};

// Choices are made without a test connection here.
class NoSite : public VBaseSite {
public:
    bool IsFile(const std::wstring&) const override { return false; }
    bool IsFolder(const std::wstring&) const override { return false; }
    bool MakeFolder(const std::wstring&, std::wstring&) override { return false; }
    void TestConnection(const std::wstring&, const std::wstring&) override { fuzz_support::Fail("a choice connected"); }
};

// The numbered keys of the file and its current base, as the operations
// should leave them. The list is the keys from "Database1" up to the first
// missing number; a key after a gap waits until the gap is filled.
struct Model {
    std::map<size_t, std::wstring> keys;
    std::optional<std::wstring> current;

    size_t Count() const
    {
        size_t n = 0;
        while (keys.count(n + 1))
            ++n;
        return n;
    }
    std::vector<std::wstring> Lines() const
    {
        std::vector<std::wstring> lines;
        for (size_t n = 1; keys.count(n); ++n)
            lines.push_back(keys.at(n));
        return lines;
    }
};

// Every numbered key up to the highest one that operations can reach.
Model Read(const VBaseListFile& file, size_t highest)
{
    Model model;
    std::wstring value;
    for (size_t n = 1; n <= highest; ++n)
        if (file.Read(VBaseListFile::ListKey(n), value))
            model.keys[n] = value;
    if (file.Read(L"Database", value))
        model.current = value;
    return model;
}

VBaseListEntry MakeEntry(uint8_t seed)
{
    VBaseListEntry entry;
    entry.name = L"База " + std::to_wstring(seed);
    entry.server = seed % 3 == 0 ? L"" : L"srv" + std::to_wstring(seed % 5);
    entry.database = L"C:\\bases\\b" + std::to_wstring(seed) + L".fdb";
    entry.ridesFolder = seed % 7 == 0 ? L" rides " : L"/rides";
    entry.backupDays = seed;
    entry.checkDays = -seed;
    // Now and then a text the file cannot keep.
    if (seed % 11 == 0)
        entry.name += L";";
    return entry;
}

// Applies one operation to the model; false when the model's file would
// not change (refused or out of the list).
bool Apply(Model& model, uint8_t kind, size_t row, const VBaseListEntry& entry)
{
    const size_t count = model.Count();
    const bool exists = row < count;
    switch (kind) {
    case 0:
        if (!entry.IsStorable())
            return false;
        model.keys[count + 1] = entry.ToString();
        return true;
    case 1:
        if (!exists || !entry.IsStorable())
            return false;
        model.keys[row + 1] = entry.ToString();
        return true;
    case 2:
        if (!exists)
            return false;
        for (size_t j = row + 1; j < count; ++j)
            model.keys[j] = model.keys[j + 1];
        model.keys.erase(count);
        return true;
    default:
        if (!exists)
            return false;
        try {
            model.current = VBaseListEntry(model.keys[row + 1]).ToString();
            return true;
        } catch (const std::exception&) {
            return false;  // a line that does not parse is never chosen
        }
    }
}

void RunOperations(const std::string& path, size_t headSize, const uint8_t* ops, size_t count)
{
    const std::wstring wpath = Utf8ToWString(path);
    VBaseListFile file(wpath);
    AgreeingOperator prompter;
    NoSite site;
    VOpenBaseModel open(file, prompter, site);
    // A key line takes ten bytes at least: no reachable key lies beyond.
    const size_t highest = 2 * (headSize / 10) + 40;
    Model model = Read(file, highest);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t kind = ops[3 * i] % 4;
        const size_t row = ops[3 * i + 1] % (model.Count() + 1);
        const VBaseListEntry entry = MakeEntry(ops[3 * i + 2]);
        const std::optional<std::wstring> currentBefore = model.current;
        const bool changes = Apply(model, kind, row, entry);
        bool done = false;
        try {
            switch (kind) {
            case 0:
                done = open.Add(entry);
                break;
            case 1:
                done = open.Replace(row, entry);
                break;
            case 2:
                done = open.Delete(row);
                break;
            default:
                done = open.Choose(row);
                break;
            }
        } catch (...) {
            fuzz_support::Fail("an operation threw");
        }
        if (changes && !done)
            return;  // the scratch file could not be written: nothing to compare
        Require(done == changes, "an operation changes the file exactly when the model changes");
        Require(kind == 3 || model.current == currentBefore, "only a choice changes the current base");
        Require(open.GetRowCount() == model.Count(), "the rows shown are the model's");
        const VBaseListFile again(wpath);
        const Model onDisk = Read(again, highest);
        Require(onDisk.keys == model.keys, "the list on disk is the model's");
        Require(onDisk.current == model.current, "the current base on disk is the model's");
    }
}

// The update dialog's settings and the backup folder over the bytes.
void ReadDialogSettings(const uint8_t* data, size_t size)
{
    const std::string folder = fuzz_support::ScratchPath("settings");
    std::filesystem::create_directories(folder);
    fuzz_support::WriteFile(folder + "/.update_dialog", data, size);
    fuzz_support::WriteFile(folder + "/.dbedit", data, size);
    VUpdateDBRequest request;
    request.configFolder = Utf8ToWString(folder);
    try {
        ReadUpdateChoices(request);
        ReadBackupFolder(request.configFolder);
    } catch (...) {
        fuzz_support::Fail("reading the dialog's settings threw");
    }
    // "Да" remembers the choices turned over; without the check it asks
    // nothing and touches no base.
    request.checkBeforeUpdate = false;
    request.backupBeforeUpdate = !request.backupBeforeUpdate;
    AgreeingOperator prompter;
    Require(ConfirmDatabaseUpdate(request, prompter), "the update may run without a check");
    VUpdateDBRequest again;
    again.configFolder = request.configFolder;
    again.checkBeforeUpdate = true;
    ReadUpdateChoices(again);
    // A file the reader refused is never overwritten: only what was written
    // must read back.
    const std::string before = size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    if (fuzz_support::ReadFile(folder + "/.update_dialog") != before) {
        Require(!again.checkBeforeUpdate, "the check box reads back cleared");
        Require(again.backupBeforeUpdate == request.backupBeforeUpdate, "the backup box reads back");
    }
}

}  // namespace databases_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace databases_fuzz;
    fuzz_support::KeepLogSmall();
    size_t ops = size == 0 ? 0 : data[size - 1] % 16;
    if (size > 0 && 1 + 3 * ops > size)
        ops = (size - 1) / 3;
    const size_t head = size == 0 ? 0 : size - 1 - 3 * ops;

    const std::string path = fuzz_support::ScratchPath(".databases");
    fuzz_support::WriteFile(path, data, head);
    const std::wstring wpath = Utf8ToWString(path);

    VBaseListEntry current;
    const bool hasCurrent = ReadCurrentBase(wpath, current);
    VBaseListFile file(wpath);
    Require(hasCurrent == false || file.HasCurrent(), "a current base without its key");
    const std::vector<std::wstring> before = Rows(file);

    // A line that cannot be read is written back as it was, so that it is
    // skipped again and never becomes a setting: every file reads back alike.
    if (!file.Flush())
        return 0;
    const VBaseListFile again(wpath);
    Require(Rows(again) == before, "the list reads back as it was written");

    RunOperations(path, head, data + head, ops);
    ReadDialogSettings(data, head);
    return 0;
}
