/*
 * Builds the program's folder table once. Both data roots point at the same "Korvelin3" folder in
 * the user profile. Each working subfolder is joined to its root and then created. The folders
 * shipped beside the executable are only joined to the program's folder, never created. Instance
 * hands out one function-local static, so the table is built on the first call and only read
 * afterwards.
 */
#include "baselib/appfolders.h"

const VAppFolders& VAppFolders::Instance()
{
    // The language initialises a function-local static exactly once, even when several threads
    // make the first call together.
    static const VAppFolders folders;
    return folders;
}

VAppFolders::VAppFolders()
{
    folders_[DataRootA] = VFileName(GetUserProfileName(), L"Korvelin3");
    folders_[DataRootB] = VFileName(GetUserProfileName(), L"Korvelin3");

    const struct {
        Entry entry;
        Entry root;
        const wchar_t* name;
    } working[] = {
        {Config, DataRootB, L"config"},     {Log, DataRootB, L"log"},         {LogBackup, DataRootB, L"logbackup"},
        {Backup, DataRootA, L"backup"},     {Report, DataRootA, L"report"},   {Spooler, DataRootA, L"spooler"},
        {Routes, DataRootA, L"routes"},     {Video, DataRootA, L"video"},     {Temp, DataRootB, L"temp"},
        {Debug, DataRootB, L"debug"},       {Ekasui, DataRootA, L"ekasui"},   {EkasuiSdmi, DataRootA, L"ekasui_sdmi"},
        {Template, DataRootA, L"template"}, {Export, DataRootA, L"export"},   {Graphics, DataRootA, L"graphics"},
    };
    // Runs only after both roots are set, because each subfolder path is made from its root's
    // entry in the same table.
    for (const auto& w : working)
        folders_[w.entry] = VFileName(folders_[w.root], w.name);
    // A folder that cannot be made is left alone: work in it fails later on its own.
    for (const auto& w : working)
        CreateFolder(folders_[w.entry]);

    VFileName program;
    program.SetPath(GetProgramFileName().GetFolder());
    folders_[Program] = program;
    const struct {
        Entry entry;
        const wchar_t* name;
    } shipped[] = {
        {Sql, L"sql"}, {Xsl, L"xsl"}, {ProgramTemplate, L"template"}, {ProgramExport, L"export"}, {ProgramGraphics, L"graphics"},
    };
    for (const auto& s : shipped)
        folders_[s.entry] = VFileName(program, s.name);
}
