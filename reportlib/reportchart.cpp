// The charts of reports: a CHART element drawn from the database through the
// graphics library's report chart, its picture put into the document as a
// data URI or a file beside the report.

#include <sstream>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/filename.h"
#include "baselib/singleton.h"
#include "calclib/options/reportoptions.h"
#include "dblib/ibblob.h"
#include "grlib/charttemplate.h"
#include "reportlib/placeholders.h"
#include "reportlib/xmldocument.h"
#include "reportlib/xmlreportbuilder.h"

namespace {

VChartAttributes ReadAttributes(const xmlNode* element)
{
    VChartAttributes attributes;
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        const std::string name = reinterpret_cast<const char*>(attribute->name);
        attributes.emplace_back(Utf8ToWString(name), GetAttribute(element, name.c_str()));
    }
    return attributes;
}

}  // namespace

void VXMLReportBuilder::ProcessChart(xmlNode* element)
{
    const bool svg =
        VSingleton<VBuildReportOptions>::Instance().GetOption(L"CHART_IMAGE_FORMAT").GetValue() == L"SVG";
    const std::wstring mimeType = svg ? L"image/svg+xml" : L"image/png";

    // The graph children describe the curves and go; the other children are
    // the template the picture's reference is put into.
    VChartTemplate description;
    description.attributes = ReadAttributes(element);
    for (xmlNode* child = element->children; child;) {
        xmlNode* next = child->next;
        if (IsElementNamedNoCase(child, "graph")) {
            description.graphs.push_back(VChartTemplateGraph{ReadAttributes(child), VIBParameters()});
            DeleteNode(child);
        }
        child = next;
    }

    std::ostringstream stream;
    {
        const std::unique_ptr<VDBChart> chart = MakeChartFromTemplate(database_, transaction_, description);
        if (svg)
            chart->WriteSVG(stream);
        else
            chart->WritePNG(stream);
    }
    const std::string bytes = stream.str();
    const VIBBlob picture(bytes.data(), bytes.size());

    std::wstring reference;
    if (embedPictures_) {
        reference = L"data:" + mimeType + L";base64," + StringToWString(picture.ToBase64());
    } else {
        // Beside the report, not in the folder of the queries' pictures.
        reference = WritePictureFile(GetOutFolder(), picture, svg ? L"svg" : L"png");
    }

    xmlNode* parent = element->parent;
    if (parent && parent->type == XML_ELEMENT_NODE && picture.HasData()) {
        for (xmlNode* child = element->children; child; child = child->next) {
            xmlNode* copy = xmlDocCopyNode(child, working_.get(), 1);
            if (!copy)
                throw MakeBadAllocationError(__FILE__, __LINE__);
            SubstituteValue(copy, L"chart", reference);
            const bool isElement = copy->type == XML_ELEMENT_NODE;
            // A text copy may merge into the parent's last text: it is not
            // used after it is added.
            xmlNode* added = xmlAddChild(parent, copy);
            if (isElement)
                ProcessNode(added);
        }
    }
    DeleteNode(element);
}
