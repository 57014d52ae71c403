/*
 * Builds report template XML text from attribute pairs and parameter records, and writes such text
 * to a file to load into a new VXMLReportBuilder. Attribute values pass through a small escaper;
 * attribute names are written as given.
 */
#include "reportlib/testing/reporttemplatetext.h"

#include <fstream>

#include "baselib/encoding.h"
#include "reportlib/xmlreportbuilder.h"

namespace testing_support {

namespace {

// Only &, < and " are replaced, each character on its own, so a<"b becomes a&lt;&quot;b; > and
// apostrophes stay, which a double-quoted attribute allows.
std::string EscapeTemplateAttribute(const std::string& value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void AddTemplateAttribute(std::string& text, const char* name, const std::string& value)
{
    text += std::string(" ") + name + "=\"" + EscapeTemplateAttribute(value) + "\"";
}

}  // namespace

std::string MakeReportTemplateText(const std::vector<std::pair<std::string, std::string>>& reportAttributes,
                                   const std::vector<TemplateParameter>& parameters)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n<report";
    for (const auto& [name, value] : reportAttributes)
        AddTemplateAttribute(text, name.c_str(), value);
    text += "/>\n";
    // name, description and value are always written, even when empty.
    for (const TemplateParameter& p : parameters) {
        text += "<parameter";
        AddTemplateAttribute(text, "name", p.name);
        AddTemplateAttribute(text, "description", p.description);
        AddTemplateAttribute(text, "value", p.value);
        if (!p.availList.empty())
            AddTemplateAttribute(text, "avail_list", p.availList);
        if (!p.availQuery.empty())
            AddTemplateAttribute(text, "avail_query", p.availQuery);
        text += "/>\n";
    }
    return text + "</template>\n";
}

std::shared_ptr<VXMLReportBuilder> WriteAndLoadReportTemplate(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadTemplate reads the file; binary mode keeps the \n line ends as written.
    std::ofstream(path, std::ios::binary) << text;
    auto report = std::make_shared<VXMLReportBuilder>(false);
    report->LoadTemplate(Utf8ToWString(path));
    return report;
}

}  // namespace testing_support
