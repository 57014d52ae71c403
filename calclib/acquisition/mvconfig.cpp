/*
 * Gives each setting its value from the shared ini tree when the item is built, stores values back
 * only through Save, and loads the current database from the known-bases file. The file
 * constructor expands MV_CONFIG_ITEMS so each keyed setting gets its key, default and file, while
 * an unkeyed one gets neither key nor file. The ReadItem overloads pick the typed getter, and
 * ItemText gives the stored text. LoadProgramConfig builds the file object, assigns a new
 * VMvConfig into the singleton, loads the database, and only then marks the singleton initialised.
 */
#include "calclib/acquisition/mvconfig.h"

#include <exception>
#include <utility>

#include "baselib/appfolders.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "dblib/baselist.h"

namespace {

bool ReadItem(const VIniConfig& file, const std::wstring& key, bool def, bool& out)
{
    return file.TryGetBool(key, &out, def);
}

bool ReadItem(const VIniConfig& file, const std::wstring& key, int32_t def, int32_t& out)
{
    // Reads through a plain int, then copies the result into out whatever the read returned.
    int v = def;
    const bool ok = file.TryGetInt(key, &v, def);
    out = v;
    return ok;
}

bool ReadItem(const VIniConfig& file, const std::wstring& key, const std::wstring& def, std::wstring& out)
{
    return file.TryGetString(key, &out, def);
}

// Gives the "1"/"0" text that Store writes for a bool.
std::wstring ItemText(bool v) { return v ? L"1" : L"0"; }
std::wstring ItemText(int32_t v) { return std::to_wstring(v); }
std::wstring ItemText(const std::wstring& v) { return v; }

}  // namespace

template <class T>
VConfigItem<T>::VConfigItem(std::wstring key_, T defaultValue, std::shared_ptr<VIniConfig> file_)
    : key(std::move(key_)), file(std::move(file_)), value(std::move(defaultValue))
{
    // An item without file or key keeps its default and stays not loaded: the default constructor,
    // AutoStart and currentDatabaseText take this path.
    if (!file || key.empty())
        return;
    // The default is kept apart because ReadItem writes into value, and both the log line and the
    // fallback below need the original.
    const T def = value;
    loaded = ReadItem(*file, key, def, value);
    // The file has the setting, but not as a number: it counts as loaded
    // (so nothing takes it for a setting the file lacks) and keeps its
    // default.
    if (!loaded && file->HasString(key)) {
        VLog::Instance().Write(VLogRecord(L"Настройка " + key + L" в файле " + file->GetPath() + L": значение \"" +
                                              file->GetStringRef(key) + L"\" не является числом, взято " +
                                              ItemText(def),
                                          VLOG_WARN));
        // Puts the default back, since a failed read may have changed value.
        value = def;
        loaded = true;
    }
}

template <class T>
bool VConfigItem<T>::Store() const
{
    // Unkeyed items (AutoStart, currentDatabaseText) and items built with no file store nothing.
    if (key.empty() || !file)
        return false;
    file->SetString(key, ItemText(value));
    return true;
}

// The member definitions exist only here; the header's extern declarations rely on these three
// instantiations.
template class VConfigItem<bool>;
template class VConfigItem<int32_t>;
template class VConfigItem<std::wstring>;

VMvConfig::VMvConfig()
    :
#define MV_CONFIG_DEFAULT(NAME, TYPE, DEFAULT, KEYED) NAME(std::wstring(), TYPE(DEFAULT), nullptr),
      MV_CONFIG_ITEMS(MV_CONFIG_DEFAULT)
#undef MV_CONFIG_DEFAULT
      currentDatabase(std::make_shared<VBaseListEntry>())
{
}

// Each entry X(NAME, TYPE, DEFAULT, KEYED) becomes NAME(key, TYPE(DEFAULT), file). For example,
// CompactMode gets L"CompactMode", false and file_, while AutoStart gets an empty key and null.
// The items are declared before file, so they copy file_ before the move below takes it.
VMvConfig::VMvConfig(std::shared_ptr<VIniConfig> file_)
    :
#define MV_CONFIG_WIDEN(TEXT) L##TEXT
#define MV_CONFIG_KEY(NAME) MV_CONFIG_WIDEN(#NAME)
#define MV_CONFIG_FROM_FILE(NAME, TYPE, DEFAULT, KEYED) \
    NAME(KEYED ? std::wstring(MV_CONFIG_KEY(NAME)) : std::wstring(), TYPE(DEFAULT), KEYED ? file_ : nullptr),
      MV_CONFIG_ITEMS(MV_CONFIG_FROM_FILE)
#undef MV_CONFIG_FROM_FILE
#undef MV_CONFIG_KEY
#undef MV_CONFIG_WIDEN
      file(std::move(file_)),
      currentDatabase(std::make_shared<VBaseListEntry>())
{
}

// Copies share the tree; storing into it on destruction would let a ride's
// copy, destroyed on the ride thread, write into the tree that the user
// interface saves. Only Save stores.
VMvConfig::~VMvConfig() = default;

bool VMvConfig::Save()
{
    VLog::Instance().Write(VLogRecord(file ? L"MV CONFIG = NOT NULL" : L"MV CONFIG = NULL", VLOG_DEBUG));
// Store returns false for unkeyed items; the result is not needed.
#define MV_CONFIG_STORE(NAME, TYPE, DEFAULT, KEYED) NAME.Store();
    MV_CONFIG_ITEMS(MV_CONFIG_STORE)
#undef MV_CONFIG_STORE
    if (file && !file->Save()) {
        // The "<errorMessage>" child only selects the longer log text for a file that was damaged
        // at start.
        const bool damaged = file->HasChild(L"<errorMessage>");
        VLog::Instance().Write(VLogRecord(L"Настройки программы не записаны в файл " + file->GetPath() +
                                              (damaged ? L": файл не был прочитан при запуске и сохранён без изменений"
                                                       : std::wstring()),
                                          VLOG_ERROR));
    }
    // A failed write is only logged; the result stays true.
    return true;
}

void VMvConfig::LoadDatabases(const VFileName& name)
{
    // Cleared first so that a second call whose file lacks the key does not report the earlier
    // load. The earlier text stays in value.
    currentDatabaseText.loaded = false;
    const VBaseListFile list(name.GetPath());
    std::wstring text;
    if (list.Read(L"Database", text)) {
        currentDatabaseText.value = text;
        currentDatabaseText.loaded = true;
    }
    try {
        // Parsing may throw; the catch falls back to an empty entry, so currentDatabase is never
        // left null.
        currentDatabase = std::make_shared<VBaseListEntry>(currentDatabaseText.value);
    } catch (const std::exception& e) {
        VLogStream(VLOG_ERROR) << L"Текущая база данных в файле " << name.GetPath() << L" не прочитана: " << e.what();
        currentDatabase = std::make_shared<VBaseListEntry>();
    }
}

std::vector<std::wstring> VMvConfig::GetReceivers() const
{
    std::vector<std::wstring> out;
    // Keeps the fixed order and skips empty items: Recv1="a", Recv2="", Recv3="b" gives {"a","b"}.
    for (const VConfigItem<std::wstring>* item : {&Recv1, &Recv2, &Recv3, &Recv4, &Recv5, &Recv6}) {
        if (!item->value.empty())
            out.push_back(item->value);
    }
    return out;
}

void LoadProgramConfig()
{
    const VFileName& folder = VAppFolders::Instance().GetConfigFolder();
    auto file = std::make_shared<VIniConfig>(VFileName(folder, VMvConfig::kFileName));
    // Replaces the whole process-wide object, including each item's file pointer.
    VSingleton<VMvConfig>::Instance() = VMvConfig(file);
    VSingleton<VMvConfig>::Instance().LoadDatabases(VFileName(folder, L".databases"));
    VSingleton<VMvConfig>::SetInitialized();
}
