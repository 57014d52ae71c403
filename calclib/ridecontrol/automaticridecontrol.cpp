/*
 * Starts and stops rides on outside request, working through the window and database interfaces it
 * holds by reference. Start picks a database for each route section: first by the given
 * identifier, then, if the first section still has none, section by section over the known list.
 * It then looks up each section's direction name and logs the choices. Last, it either switches a
 * running ride to the first section or hands the ride to the window to prepare. Stop finishes the
 * ride and reconnects the window to the database of the ride's settings.
 */
#include "calclib/ridecontrol/automaticridecontrol.h"

#include <exception>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/ridecontrol/ridedatabases.h"
#include "calclib/ridecontrol/ridewindowaccess.h"
#include "dblib/baselist.h"

namespace {

void Log(int level, const std::wstring& text) { VLog::Instance().Write(VLogRecord(text, level)); }

// The current database of the settings: the entry their text describes, an
// empty one when the text cannot be read.
VBaseListEntry CurrentDatabase(const VMvConfig& config)
{
    // A text that cannot be read is logged and gives an empty entry; callers read its empty
    // database name as no database chosen.
    try {
        return VBaseListEntry(config.currentDatabaseText.value);
    } catch (const std::exception& e) {
        Log(VLOG_ERROR, CStringToWString(e.what()));
        return VBaseListEntry();
    }
}

void ShowStep(VProgressInterface& progress, const std::wstring& text, int position, int range)
{
    progress.SetText(0, text);
    progress.SetRange(0, range);
    progress.SetPosition(0, position);
    progress.Update();
}

// The database of every section by the identifier; the current one becomes
// the base found.
void ChooseById(VRideDatabaseAccess& databases, VProgressInterface& progress, const std::vector<VBaseListEntry>& known,
                const std::wstring& id, VBaseListEntry& current, std::vector<VRouteItem>& route)
{
    const std::wstring text = L"Поиск базы по ID: " + id;
    Log(VLOG_INFO, text);
    // The range counts the current base as step 0 and each known base after it; with 3 known bases
    // the range is 4 and the positions run from 0 to 3.
    ShowStep(progress, text, 0, static_cast<int>(known.size()) + 1);
    if (databases.DatabaseHasId(current, id)) {
        Log(VLOG_INFO, L"Выбрана текущая база: " + current.GetConnectionString());
    } else {
        for (size_t i = 0; i < known.size(); ++i) {
            ShowStep(progress, text, static_cast<int>(i) + 1, static_cast<int>(known.size()) + 1);
            if (databases.DatabaseHasId(known[i], id)) {
                current = known[i];
                Log(VLOG_INFO, L"Выбрана база: " + current.GetConnectionString());
                break;
            }
        }
    }
    // When no base holds the id, current is still the entry from the settings, and it is assigned
    // anyway if its database name is non-empty.
    if (!current.database.empty())
        for (VRouteItem& section : route)
            section.baseEntry = current;
}

// The database of each section that holds it, trying the one found for the
// section before first.
void ChooseBySection(VRideDatabaseAccess& databases, VProgressInterface& progress,
                     const std::vector<VBaseListEntry>& known, VBaseListEntry& current, std::vector<VRouteItem>& route)
{
    // current moves with each match, so each later section first tries the base found for the one
    // before it; a section that no base holds keeps its entry unchanged.
    for (size_t s = 0; s < route.size(); ++s) {
        VRouteItem& section = route[s];
        const std::wstring text = L"Поиск базы по участку направления-пути: " + section.dirWay->GetText();
        Log(VLOG_INFO, text);
        ShowStep(progress, text, static_cast<int>(s), static_cast<int>(route.size()));
        if (databases.DatabaseHasSection(current, *section.dirWay)) {
            Log(VLOG_INFO, L"Выбрана текущая база: " + current.GetConnectionString());
            section.baseEntry = current;
            continue;
        }
        for (const VBaseListEntry& entry : known) {
            if (databases.DatabaseHasSection(entry, *section.dirWay)) {
                current = entry;
                Log(VLOG_INFO, L"Выбрана база: " + current.GetConnectionString());
                section.baseEntry = current;
                break;
            }
        }
    }
}

void LookUpDirectionName(VRideDatabaseAccess& databases, VRouteItem& section)
{
    VDirWay& way = *section.dirWay;
    Log(VLOG_DEBUG, L"Определяем имя направления с кодом " + way.dirCode);
    const VDirectionNameAnswer answer = databases.QueryDirectionNames(section.baseEntry, way.dirCode);
    // Without a connection the name is left as it was; a read error is only logged, and any names
    // returned are still used, taking the first when there are several.
    if (!answer.connected) {
        Log(VLOG_ERROR, L"Не удалось открыть базу " + answer.connectionString);
        return;
    }
    if (answer.error)
        Log(VLOG_ERROR, L"Ошибка чтения имени направления (" + *answer.error + L")");
    if (answer.names.size() > 1)
        Log(VLOG_WARN, L"Не уникальная запись имени направления");
    if (answer.names.empty()) {
        Log(VLOG_ERROR, L"Отсутствует запись имени направления");
        return;
    }
    way.dirName = answer.names.front();
    Log(VLOG_DEBUG, way.dirName);
}

}  // namespace

// Only references are kept, so the window and the database access must outlive this object.
VAutomaticRideControl::VAutomaticRideControl(VRideWindowAccess& window, VRideDatabaseAccess& databases)
    : window_(window), databases_(databases)
{
}

void VAutomaticRideControl::Stop(const VMvRideDescr& ride)
{
    window_.SetStatusText(L"Автоматическая остановка поездки");
    window_.FinishRide(false);
    // A ride the registration system started may have left the window's
    // connection on another base.
    window_.ReconnectDatabase(CurrentDatabase(ride.config));
}

void VAutomaticRideControl::Start(std::shared_ptr<VMvRideDescr> ride, const std::wstring& databaseId,
                                  const VHostInfo& rideId)
{
    if (!ride)
        return;
    window_.SetStatusText(L"Автоматический запуск поездки");
    window_.SetRideId(rideId);
    std::unique_ptr<VProgressInterface> progress = window_.OpenProgress(L"Выбор базы данных");
    VLogProgress noWindow;
    // When the window opens no progress display, the steps go to a local VLogProgress instead, so
    // the choosing code always has something to report to.
    VProgressInterface& shown = progress ? *progress : noWindow;
    shown.SetText(0, L"Подготовка данных");
    shown.Update();

    const std::vector<VBaseListEntry> known = databases_.ReadKnownDatabases();
    VBaseListEntry current = CurrentDatabase(ride->config);
    std::vector<VRouteItem>& route = ride->route;

    // An empty id gives every section the base from the settings; the id "default" skips the
    // choice by id and leaves each section's entry as the route brought it.
    if (databaseId.empty()) {
        Log(VLOG_INFO, L"Не указан dbid, при поездке будет использована заранее выбранная пользователем база");
        for (VRouteItem& section : route)
            section.baseEntry = current;
    } else if (databaseId != L"default") {
        ChooseById(databases_, shown, known, databaseId, current, route);
    }
    // Only the first section's entry is checked; if it has no database, every section is searched
    // for by its direction and way.
    if (!route.empty() && route.front().baseEntry.database.empty())
        ChooseBySection(databases_, shown, known, current, route);

    for (VRouteItem& section : route)
        LookUpDirectionName(databases_, section);
    for (const VRouteItem& section : route) {
        const VBaseListEntry& base = section.baseEntry;
        Log(VLOG_INFO, L"Участок маршрута " + section.dirWay->GetText() + L": база " + base.name + L" / подключение " +
                           base.GetConnectionString() + L" / файлы " + base.ridesFolder);
    }
    ride->config.AutoStart = true;

    // A running ride takes only the first section, as an emergency change; an empty route ends
    // here, after AutoStart has been set.
    if (window_.IsRideRunning()) {
        if (route.empty())
            return;
        VRouteItem& first = route.front();
        // The section the running ride changes to runs by the packet's
        // options, over the ride's own; its a-priori data is loaded by them.
        first.detectChoice = ride->detectChoice;
        auto aprinfo = std::make_shared<VAprinfo>(1);
        // On failure the message is shown in a message box and no change is requested; on success,
        // a non-empty message is still logged as an error.
        if (!window_.LoadRouteAprinfo(*aprinfo, first, ride->startTime)) {
            window_.ShowMessageBox(aprinfo->message, first.dirWay->GetShortText());
            return;
        }
        if (!aprinfo->message.empty())
            Log(VLOG_ERROR, aprinfo->message);
        first.aprinfo = aprinfo;
        window_.RequestEmergencyChange(first);
        Log(VLOG_INFO, L"Назначена смена направления-пути -> " + first.dirWay->GetShortText());
    } else {
        // The ride becomes the window's current ride before it is prepared.
        window_.SetCurrentRide(ride);
        window_.PrepareRide();
    }
}
