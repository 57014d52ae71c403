#pragma once

// Report templates as the report tree and its parameter grid meet them: a
// `report` element with its attributes and `parameter` elements, for the
// tests and the benchmark of the trees.

#include <memory>
#include <string>
#include <utility>
#include <vector>

class VXMLReportBuilder;

namespace testing_support {

struct TemplateParameter {
    std::string name;
    std::string description;
    std::string value;
    // Left out when empty.
    std::string availList;
    std::string availQuery;
};

// The text of a template whose `report` element has these attributes (name
// and value, in order) and which holds these parameters; values are
// escaped for XML.
std::string MakeReportTemplateText(const std::vector<std::pair<std::string, std::string>>& reportAttributes,
                                   const std::vector<TemplateParameter>& parameters = {});

// Writes the text to the path and loads it into a new builder (reports not
// protected); what the builder throws is passed on.
std::shared_ptr<VXMLReportBuilder> WriteAndLoadReportTemplate(const std::string& path, const std::string& text);

}  // namespace testing_support
