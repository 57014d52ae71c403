#pragma once

// The XML documents of the report builder as libxml2 holds them: safe
// parsing of outside input, serialisation, and the few node operations the
// builder walks with. Included by this library's sources and tests only.
//
// Templates and built documents come from outside: they are parsed without
// network access, every external entity and external DTD is refused (an
// entity loader that answers nothing while one of these parses runs), and
// libxml2's limits against entity expansion stay on; internal entities are
// substituted. libxml2 and libxslt are set up once for the process and never
// cleaned up while it runs, since other threads may be parsing.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

struct VXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using VXmlDocPtr = std::unique_ptr<xmlDoc, VXmlDocFree>;

struct VXmlNodeFree {
    void operator()(xmlNode* node) const { xmlFreeNode(node); }
};
using VXmlNodePtr = std::unique_ptr<xmlNode, VXmlNodeFree>;

// Initialises libxml2 and libxslt once: the guarded entity loader, libxslt's
// security preferences (no writing files, no creating folders, no network;
// reading files stays allowed, as stylesheets include each other) and its
// error function. Safe to call from any thread, any number of times.
void InitXmlLibraries();

// Parses a document as the builder reads templates and built texts; null when
// the text is not well-formed. The parser honours the XML declaration and
// keeps whitespace-only text.
VXmlDocPtr ParseXmlText(std::string_view text);

// The document as UTF-8 text, the XML declaration first, no indentation
// added.
std::string SerializeXml(xmlDoc* doc);

// Attribute values as wide texts; false (value untouched) when absent.
bool GetAttribute(const xmlNode* element, const char* name, std::wstring& value);
// The value, or an empty text when absent.
std::wstring GetAttribute(const xmlNode* element, const char* name);
bool HasAttribute(const xmlNode* element, const char* name);

// Element names: exact, and without regard to letter case (ASCII names).
bool IsElementNamed(const xmlNode* node, const char* name);
bool IsElementNamedNoCase(const xmlNode* node, const char* name);

// The first element of that exact name: the element itself first, then its
// descendants depth-first in document order; null when there is none.
xmlNode* FindElement(xmlNode* element, const char* name);

// The node after this one in document order within the subtree: its first
// child when it is an element (or the document) with children, else the next
// sibling of it or of its nearest ancestor that has one; null at the
// subtree's end. DTDs and entities are never entered. Walking with it needs
// no recursion, so a deeply nested document cannot exhaust the stack.
xmlNode* NextInSubtree(xmlNode* node, const xmlNode* subtree);

// Unlinks the node from its parent and frees it with everything inside.
void DeleteNode(xmlNode* node);

// True when the text holds only blanks, tabs and line ends (or nothing).
bool IsXmlWhitespace(const xmlChar* text);
