// The XSLT transformation on any two texts (split at the first zero byte;
// without one, the input is both document and stylesheet, as a report
// applies itself): a result or a runtime error, never a crash. The
// stylesheet may not read files here either, so that nothing outside the
// scratch folder is touched; writing and the network are forbidden anyway.
#include <libxslt/security.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "reportlib/xmldocument.h"
#include "reportlib/xmltransform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    static const bool noReading = [] {
        InitXmlLibraries();
        xsltSecurityPrefsPtr prefs = xsltGetDefaultSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, xsltSecurityForbid);
        return true;
    }();
    (void)noReading;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string xml = zero == std::string::npos ? input : input.substr(0, zero);
    const std::string stylesheet = zero == std::string::npos ? input : input.substr(zero + 1);
    try {
        const std::string output = TransformXml(xml, stylesheet);
        fuzz_support::Require(!output.empty(), "a result is never empty");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
