// The incident document with arbitrary texts in every place a text goes in:
// the way's texts and the vendor, car and chief options come from the input
// (fields split at zero bytes, read as UTF-8 or, for the last, byte by byte
// as code points, so that characters XML cannot carry turn up too), the
// numbers from its first bytes. Every document must parse with libxml2, and
// the way text must read back as given, with what XML cannot carry
// replaced by U+FFFD.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep.h"
#include "fuzz_support.h"
#include "reportlib/ekasuiincident.h"

using fuzz_support::Require;

namespace ekasuixml_fuzz {

bool IsXmlChar(wchar_t c)
{
    const auto u = static_cast<uint32_t>(c);
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
}

std::wstring Readable(std::wstring text)
{
    for (wchar_t& c : text) {
        if (!IsXmlChar(c))
            c = L'\xFFFD';
    }
    return text;
}

}  // namespace ekasuixml_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ekasuixml_fuzz;
    fuzz_support::KeepLogSmall();
    VOverstepData d;
    double numbers[2] = {0, 0};
    const size_t head = size < sizeof numbers ? size : sizeof numbers;
    std::memcpy(numbers, data, head);
    d.value = numbers[0];
    d.length = numbers[1];
    if (size > 16) {
        d.type = data[16];
        d.degree = data[16] % 5;
    }
    std::vector<std::wstring> fields;
    std::string field;
    for (size_t i = head; i < size; ++i) {
        if (data[i] == 0) {
            fields.push_back(Utf8ToWString(field));
            field.clear();
        } else {
            field += static_cast<char>(data[i]);
        }
    }
    std::wstring raw;
    for (unsigned char c : field)
        raw += static_cast<wchar_t>(c < 0x80 ? c : 0xD800 + c);
    fields.push_back(raw);
    fields.resize(7);

    VEkasuiWay way{fields[0], L"", fields[1], fields[2], L"", fields[3]};
    VDetectOptions options;
    options.GetOption(L"VPS_VENDOR").SetValue(fields[4]);
    options.GetOption(L"VPS_EKASUI").SetValue(fields[5]);
    options.GetOption(L"CHIEF").SetValue(fields[6]);
    VTime created;
    const VEkasuiIncident incident(way, std::make_shared<VBasicOverstep>(d), created, {0.5, 0.5, 0, 1, 1}, size, 0,
                                   0, created);
    const std::string xml = WStringToUtf8(incident.ToXml(options, created));
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    Require(doc != nullptr, "the document parses");
    xmlNodePtr root = xmlDocGetRootElement(doc);
    Require(root != nullptr, "the document has a root");
    std::wstring pathText;
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "header") == 0) {
            xmlChar* v = xmlGetProp(n, BAD_CAST "pathText");
            Require(v != nullptr, "pathText is there");
            pathText = Utf8ToWString(reinterpret_cast<const char*>(v));
            xmlFree(v);
        }
    }
    xmlFreeDoc(doc);
    Require(pathText == Readable(fields[1]), "the way text reads back");
    (void)incident.GetFileName();
    return 0;
}
