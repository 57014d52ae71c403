// A report template on any bytes: loaded through a file in the scratch
// folder, its settings and parameters read, then built without a database
// (placeholders, parameters and their substitution lists, previews off, the
// service element, empty elements, the checksum). Whatever the bytes, the
// loading and the build either succeed or raise a standard exception; a
// QUERY or CHART fails cleanly for want of a database, and nothing is
// written: HOME is the scratch folder, and no picture can be made without
// rows or charts.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "baselib/encoding.h"
#include "fuzz_support.h"
#include "reportlib/xmlreportbuilder.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    static const bool home = [] {
        setenv("HOME", fuzz_support::ScratchFolder().c_str(), 1);
        unsetenv("USERPROFILE");
        return true;
    }();
    (void)home;
    const std::string path = fuzz_support::ScratchPath("template.xml");
    fuzz_support::WriteFile(path, data, size);

    VXMLReportBuilder builder(size % 2 == 1, std::locale::classic());
    try {
        builder.LoadTemplate(Utf8ToWString(path));
    } catch (const std::exception&) {
        Require(builder.GetParameterCount() == 0, "a failed load keeps no parameters");
        return 0;
    }
    for (size_t i = 0; i < builder.GetParameterCount(); ++i) {
        try {
            (void)builder.GetParameterDescription(i);
            (void)builder.GetParameterValue(i);
            (void)builder.GetParameterChoices(i, nullptr);
            builder.SetParameterValue(i, L"Да");
        } catch (const std::exception&) {
        }
    }
    builder.SetParameter(L"P", L"%P%<&>");
    try {
        const std::string built =
            builder.BuildReport(Utf8ToWString(fuzz_support::ScratchFolder()), L"", nullptr, nullptr, nullptr);
        Require(built.rfind("<?xml", 0) == 0, "a built document starts with its declaration");
        Require(built.find("<?db_id") != std::string::npos, "a built document names its database");
    } catch (const std::exception&) {
    }
    return 0;
}
