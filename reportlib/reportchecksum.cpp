#include "reportlib/reportchecksum.h"

#include <cstring>

#include "baselib/sha1.h"

namespace {

// Adds what the checksum covers of a node: an element's attribute values in
// order, a text's content, then the children in document order.
void HashNode(VSha1& sha, const xmlNode* node)
{
    if (node->type == XML_TEXT_NODE) {
        if (node->content)
            sha.AddBytes(node->content, std::strlen(reinterpret_cast<const char*>(node->content)));
        return;
    }
    if (node->type != XML_ELEMENT_NODE)
        return;
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
        if (value)
            sha.AddBytes(value, std::strlen(reinterpret_cast<const char*>(value)));
        xmlFree(value);
    }
    for (const xmlNode* child = node->children; child; child = child->next)
        HashNode(sha, child);
}

}  // namespace

std::string ComputeReportChecksum(const xmlDoc* doc)
{
    VSha1 sha;
    sha.AddBytes(kReportChecksumSalt, std::strlen(kReportChecksumSalt));
    if (const xmlNode* root = xmlDocGetRootElement(doc))
        HashNode(sha, root);
    return sha.GetCompactDigest();
}
