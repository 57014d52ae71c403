#pragma once

// The rows of the export-settings confirmation (sdmiexportdialog.h): per
// ride file its name, the car's maker, name and EKASUI identifier as the
// file records them (else as the decoding options give them), and the
// three source options. Plain code: the dialog shows what these give.

#include <string>

class VDetectOptions;

// The option values the confirmation shows, read once.
struct VExportOptionValues {
    std::wstring widthSource;
    std::wstring vps;
    std::wstring vpsEkasui;
    std::wstring vpsVendor;
    std::wstring zazorSource;
    std::wstring temperatureSource;
};

// WIDTH_SOURCE, VPS, VPS_EKASUI, VPS_VENDOR, ZAZOR_SOURCE,
// TEMPERATURE_SOURCE; a missing option throws the option set's error.
VExportOptionValues ReadExportOptionValues(const VDetectOptions& options);

struct VExportSettingsRow {
    std::wstring fileName;
    std::wstring vendor;
    std::wstring vps;
    std::wstring carId;
    std::wstring widthSource;
    std::wstring zazorSource;
    std::wstring temperatureSource;
    // Latin letters and digits only (the empty text too).
    bool carIdValid = true;
};

// The row of one file: its header add-on when the file opens and holds one,
// each of the three car texts that is empty there taken from the options.
// The file is opened for reading and closed again; nothing is written.
VExportSettingsRow MakeExportSettingsRow(const std::wstring& path, const VExportOptionValues& options);
