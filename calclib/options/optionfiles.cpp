/*
 * Loads and reloads the process-wide option singletons from their files in a configuration folder.
 * Start-up replaces each singleton with a set built from its file, marks it initialised and saves
 * it. A reload reads values into the existing object and then publishes it.
 */
#include "calclib/options/optionfiles.h"

#include <exception>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/reportoptions.h"

namespace {

template <class T>
std::wstring PathOf(const std::wstring& folder)
{
    return VFileName(folder, T::kFileName).GetPath();
}

template <class T>
void LoadOne(const std::wstring& folder)
{
    T& set = VSingleton<T>::Instance();
    // The fresh set starts from the table defaults, so any option its file does not name falls
    // back to its default.
    set = T(PathOf<T>(folder));
    // The set is marked initialised before the save, so a failed save, which is only logged, still
    // leaves the loaded values in use.
    VSingleton<T>::SetInitialized();
    try {
        set.Save();
    } catch (const std::exception& e) {
        VLogStream(VLOG_ERROR) << Utf8ToWString(e.what());
    }
}

template <class T>
void ReloadOne(const std::wstring& folder)
{
    // Unlike LoadOne, this starts from the current values, so an option the file no longer names
    // keeps its value.
    VSingleton<T>::Instance().Load(PathOf<T>(folder));
    VSingleton<T>::Publish();
}

}  // namespace

void LoadOptionFiles(const std::wstring& configFolder)
{
    LoadOne<VCalcOptions>(configFolder);
    LoadOne<VDetectOptions>(configFolder);
    LoadOne<VBuildReportOptions>(configFolder);
    LoadOne<VExportOptions>(configFolder);
}

void ReloadOptionFiles(const std::wstring& configFolder)
{
    ReloadOne<VCalcOptions>(configFolder);
    ReloadOne<VDetectOptions>(configFolder);
    ReloadOne<VExportOptions>(configFolder);
}
