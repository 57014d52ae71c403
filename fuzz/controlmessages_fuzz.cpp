// The XML messages to the registration system with any text as the data
// file's path: the input read as UTF-8, and byte by byte with the bytes
// above 0x7F standing for characters XML cannot carry (surrogates, U+FFFE,
// U+FFFF, code points beyond U+10FFFF) or can only just carry (U+FFFD,
// U+10FFFF). Every message must parse with libxml2, and its path must read
// back as given with what XML cannot carry replaced by U+FFFD.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <string>

#include "baselib/encoding.h"
#include "baselib/textescape.h"
#include "calclib/ridecontrol/controlmessages.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace controlmessages_fuzz {

std::wstring Readable(std::wstring text)
{
    for (wchar_t& c : text) {
        if (!IsXmlChar(c))
            c = L'\xFFFD';
    }
    return text;
}

std::wstring Raw(const uint8_t* data, size_t size)
{
    static const uint32_t kSpecial[] = {0xD800, 0xDFFF, 0xFFFE, 0xFFFF, 0x110000, 0x7FFFFFFF, 0xFFFD, 0x10FFFF};
    std::wstring text;
    for (size_t i = 0; i < size; ++i)
        text += static_cast<wchar_t>(data[i] < 0x80 ? data[i] : kSpecial[data[i] % 8]);
    return text;
}

// The text of the root's "vzt" child; the document must parse.
std::wstring ReadVzt(const std::wstring& message)
{
    const std::string bytes = WStringToUtf8(message);
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    Require(doc != nullptr, "the message parses");
    xmlNodePtr root = xmlDocGetRootElement(doc);
    Require(root != nullptr && xmlStrcmp(root->name, BAD_CAST "registrationInfo") == 0, "the root is there");
    std::wstring vzt;
    bool found = false;
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "vzt") == 0) {
            xmlChar* text = xmlNodeGetContent(n);
            vzt = Utf8ToWString(text ? reinterpret_cast<const char*>(text) : "");
            xmlFree(text);
            found = true;
        }
    }
    xmlFreeDoc(doc);
    Require(found, "the path is there");
    return vzt;
}

}  // namespace controlmessages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace controlmessages_fuzz;
    fuzz_support::KeepLogSmall();
    const std::wstring texts[] = {Utf8ToWString(std::string(reinterpret_cast<const char*>(data), size)),
                                  Raw(data, size)};
    for (const std::wstring& path : texts) {
        const std::wstring expected = Readable(path);
        Require(ReadVzt(MakeFileAnnouncementXml(path)) == expected, "the announced path reads back");
        Require(ReadVzt(MakeSaveResultXml(path, size % 2 == 0)) == expected, "the saved path reads back");
    }
    return 0;
}
