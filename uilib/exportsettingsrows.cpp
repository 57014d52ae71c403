/*
 * Builds one export-settings row per ride file. Each row holds the file's name and the car texts
 * from the file's header add-on, with option values filling whichever texts are empty. The three
 * source options are copied as ReadExportOptionValues read them once.
 */
#include "uilib/exportsettingsrows.h"

#include "baselib/filename.h"
#include "baselib/strlib.h"
#include "calclib/dataset/dataset.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

VExportOptionValues ReadExportOptionValues(const VDetectOptions& options)
{
    VExportOptionValues values;
    values.widthSource = options.GetOption(L"WIDTH_SOURCE").GetValue();
    values.vps = options.GetOption(L"VPS").GetValue();
    values.vpsEkasui = options.GetOption(L"VPS_EKASUI").GetValue();
    values.vpsVendor = options.GetOption(L"VPS_VENDOR").GetValue();
    values.zazorSource = options.GetOption(L"ZAZOR_SOURCE").GetValue();
    values.temperatureSource = options.GetOption(L"TEMPERATURE_SOURCE").GetValue();
    return values;
}

VExportSettingsRow MakeExportSettingsRow(const std::wstring& path, const VExportOptionValues& options)
{
    VExportSettingsRow row;
    VFileName name;
    name.SetPath(path);
    // The name is the path with the length of its folder cut off the front.
    row.fileName = name.GetPath().substr(name.GetFolder().size());
    {
        // The data set lives only in this block, so its file is closed before the row is finished.
        VDataSet ride;
        ride.Open(VFileName(path), VDataSet::OpenedForReading);
        if (ride.GetDataFile() && ride.Load(HEADER_ADDON)) {
            const VHeaderAddon& addon = ride.GetHeaderAddon();
            row.vendor = addon.GetVpsVendor();
            row.vps = addon.Get(addon.VPS);
            row.carId = addon.GetVpsEkasui();
        }
    }
    if (row.vendor.empty())
        row.vendor = options.vpsVendor;
    if (row.vps.empty())
        row.vps = options.vps;
    if (row.carId.empty())
        row.carId = options.vpsEkasui;
    row.widthSource = options.widthSource;
    row.zazorSource = options.zazorSource;
    row.temperatureSource = options.temperatureSource;
    // Checked after the fallback, so an identifier taken from the options is validated too.
    row.carIdValid = IsLatinAlnum(row.carId);
    return row;
}
