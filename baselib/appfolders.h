#pragma once

#include <array>
#include <cstddef>

#include "baselib/filename.h"

// The folders the program works in: the data root "Korvelin3" in the user's
// profile folder with its working subfolders (created on first use), and the
// program's own folder with the folders shipped beside the executable (never
// created). Built once, then only read, from any thread.
class VAppFolders {
public:
    static const VAppFolders& Instance();

    // Builds the table from the environment and the executable's path and
    // creates the working folders that are missing.
    VAppFolders();

    const VFileName& GetDataRoot() const { return folders_[DataRootA]; }
    const VFileName& GetConfigFolder() const { return folders_[Config]; }
    const VFileName& GetLogFolder() const { return folders_[Log]; }
    const VFileName& GetLogBackupFolder() const { return folders_[LogBackup]; }
    const VFileName& GetBackupFolder() const { return folders_[Backup]; }
    const VFileName& GetReportFolder() const { return folders_[Report]; }
    const VFileName& GetSpoolerFolder() const { return folders_[Spooler]; }
    const VFileName& GetTempFolder() const { return folders_[Temp]; }
    const VFileName& GetTemplateFolder() const { return folders_[Template]; }
    const VFileName& GetGraphicsFolder() const { return folders_[Graphics]; }
    const VFileName& GetExportFolder() const { return folders_[Export]; }
    const VFileName& GetProgramTemplateFolder() const { return folders_[ProgramTemplate]; }
    const VFileName& GetProgramExportFolder() const { return folders_[ProgramExport]; }
    const VFileName& GetProgramGraphicsFolder() const { return folders_[ProgramGraphics]; }
    const VFileName& GetSqlFolder() const { return folders_[Sql]; }

private:
    // The entries in their fixed order; two data roots name the same folder.
    enum Entry : std::size_t {
        DataRootA,
        DataRootB,
        Config,
        Log,
        LogBackup,
        Backup,
        Report,
        Spooler,
        Routes,
        Video,
        Temp,
        Debug,
        Template,
        Graphics,
        Export,
        Program,
        ProgramTemplate,
        ProgramExport,
        ProgramGraphics,
        Sql,
        Ekasui,
        EkasuiSdmi,
        Xsl,
        EntryCount
    };
    std::array<VFileName, EntryCount> folders_;
};
