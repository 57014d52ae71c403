#pragma once

// Templates of the report tests: each text in a file of its own in a
// temporary folder, loaded by a new builder.

#include <locale>
#include <memory>
#include <string>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "reportlib/xmlreportbuilder.h"

namespace templatefolder {

class TemplateFolder {
public:
    std::wstring Write(const std::string& text)
    {
        const std::string path = dir_.file("t" + std::to_string(++count_) + ".xml");
        testing_support::WriteBytes(path, text);
        return Utf8ToWString(path);
    }
    std::unique_ptr<VXMLReportBuilder> Load(const std::string& text, bool protect = false,
                                            const std::locale& userLocale = std::locale::classic())
    {
        auto builder = std::make_unique<VXMLReportBuilder>(protect, userLocale);
        builder->LoadTemplate(Write(text));
        return builder;
    }
    const testing_support::TempDir& Dir() const { return dir_; }

private:
    testing_support::TempDir dir_;
    int count_ = 0;
};

inline bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The built document without its declaration and prolog instructions: from
// the root's start tag on, without the last line end.
inline std::string Body(const std::string& built)
{
    std::size_t at = 0;
    while ((at = built.find('<', at)) != std::string::npos && (built.compare(at, 2, "<?") == 0))
        ++at;
    std::string body = at == std::string::npos ? std::string() : built.substr(at);
    while (!body.empty() && body.back() == '\n')
        body.pop_back();
    return body;
}

}  // namespace templatefolder
