/*
 * Reads and writes graph descriptions as XML. The root element's attributes fill
 * VGraphDescription, "area" children fill VGraphAreaDescription, each area holds an "axes"
 * element, and "static_graph" and "tool" elements sit inside the axes. Each level's attributes are
 * listed once in a Key table that pairs an attribute name, its text form and a member pointer.
 * ReadAttributes and WriteAttributes walk the same table, so one row governs both directions and
 * the written attribute order. Reading runs file → bytes → libxml2 tree → tables; writing builds a
 * tree, dumps it to text and passes the bytes to WriteFileReplacingSynced. XML failures are logged
 * and return false, while malformed values throw std::invalid_argument.
 */
#include "grlib/graphdescription.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <variant>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/strlib.h"
#include "platform/mappedfile.h"

namespace {

// Ten semicolon-separated entries. The VStaticGraphDescription constructor parses them with
// ParsePalette, and they are written back unchanged for graphs whose "color" was never read.
const wchar_t kDefaultColours[] =
    L"0x3333ffff;0x008000ff;0x993366ff;0xffcc33ff;0x999900ff;0x3399ccff;0xff00ffff;0x339933ff;0x33ffffff;0x000000ff";
const wchar_t kDefaultFillColours[] =
    L"0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff";

// ---- value forms ----------------------------------------------------------

[[noreturn]] void ThrowConversion(const char* key, const std::string& value)
{
    // The message names both the attribute and its raw value, for example: bad value of "width":
    // "abc".
    throw std::invalid_argument(std::string("bad value of \"") + key + "\": \"" + value + "\"");
}

// A decimal integer with an optional sign and nothing around it.
int ParseInt(const char* key, const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // A single leading '+' is skipped because from_chars does not accept it. "+-1", "++1" and a
    // lone "+" are left as they are and then fail.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') {
        ++first;
    }
    int value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // Rejects empty text, values out of int range (result_out_of_range) and anything left over,
    // such as "12px" or " 12".
    if (first == last || ec != std::errc() || end != last) {
        ThrowConversion(key, text);
    }
    return value;
}

bool ParseBool(const char* key, const std::string& text)
{
    // Only 0 or 1 is accepted, after the same sign rule, so "+1" counts as true while "2" or
    // "true" throws.
    const int value = ParseInt(key, text);
    if (value != 0 && value != 1) {
        ThrowConversion(key, text);
    }
    return value == 1;
}

// A decimal number with an optional sign, or inf, infinity, nan.
double ParseDouble(const char* key, const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') {
        ++first;
    }
    double value = 0;
    // The general format accepts both fixed and exponent forms, such as "1.5e3" → 1500;
    // hexadecimal is not accepted.
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (first == last || ec != std::errc() || end != last) {
        ThrowConversion(key, text);
    }
    return value;
}

std::string FormatDouble(double value)
{
    char buffer[64];
    // 17 significant digits are enough for ParseDouble to read back the same double. For example,
    // 0.1 is written as "0.10000000000000001", and infinity and NaN come out as "inf" and "nan",
    // which ParseDouble accepts.
    std::snprintf(buffer, sizeof buffer, "%.*g", 17, value);
    return buffer;
}

// ---- the fields of each level, listed once --------------------------------

// A field's form in the file: its text as it is; a decimal integer; a
// number; 0/1 for a boolean; 0/1 for the clip flags 12/15; a colour list
// kept both as text and parsed.
template <class S>
using Field = std::variant<std::wstring S::*, int S::*, double S::*, bool S::*>;

// The form decides which Field alternative is used. Text and Palette need a wstring member, Int
// and Clip an int, Number a double and Bool a bool; a mismatched row makes std::get throw
// std::bad_variant_access when that attribute is read or written.
enum class Form { Text, Int, Number, Bool, Clip, Palette };

template <class S>
struct Key {
    const char* name;
    Form form;
    Field<S> field;
    // Set only by Palette rows. There, field holds the colour text and palette receives the parsed
    // result; both are filled on read.
    VColourPalette S::*palette = nullptr;
};

// Row order here is the attribute order in written files.
const Key<VGraphDescription> kDescriptionKeys[] = {
    {"name", Form::Text, &VGraphDescription::name},
    {"group", Form::Text, &VGraphDescription::group},
    {"filter", Form::Text, &VGraphDescription::filter},
    {"left_margin", Form::Number, &VGraphDescription::leftMargin},
    {"top_margin", Form::Number, &VGraphDescription::topMargin},
    {"right_margin", Form::Number, &VGraphDescription::rightMargin},
    {"bottom_margin", Form::Number, &VGraphDescription::bottomMargin},
    {"aprinfo_source", Form::Int, &VGraphDescription::aprinfoSource},
    {"scale_x", Form::Text, &VGraphDescription::scaleX},
    {"abscoord_margins", Form::Int, &VGraphDescription::abscoordMargins},
    {"actual_date", Form::Int, &VGraphDescription::actualDate},
};

const Key<VGraphAreaDescription> kAreaKeys[] = {
    {"name", Form::Text, &VGraphAreaDescription::name},
    {"rel_size", Form::Int, &VGraphAreaDescription::relSize},
    {"rel_pos", Form::Int, &VGraphAreaDescription::relPos},
    {"show_frame", Form::Bool, &VGraphAreaDescription::showFrame},
    {"show_name", Form::Bool, &VGraphAreaDescription::showName},
};

const Key<VGraphAxesDescription> kAxesKeys[] = {
    {"name", Form::Text, &VGraphAxesDescription::name},
    {"show_x_lines", Form::Bool, &VGraphAxesDescription::showXLines},
    {"show_x_coord", Form::Bool, &VGraphAxesDescription::showXCoord},
    {"show_y_lines", Form::Bool, &VGraphAxesDescription::showYLines},
    {"show_y_coord", Form::Bool, &VGraphAxesDescription::showYCoord},
    {"show_x_scale", Form::Bool, &VGraphAxesDescription::showXScale},
    {"show_y_scale", Form::Bool, &VGraphAxesDescription::showYScale},
    {"show_y_legend", Form::Bool, &VGraphAxesDescription::showYLegend},
    {"show_locator", Form::Bool, &VGraphAxesDescription::showLocator},
    {"legend_y", Form::Text, &VGraphAxesDescription::legendY},
    {"scale_method", Form::Text, &VGraphAxesDescription::scaleMethod},
    {"max_y", Form::Text, &VGraphAxesDescription::maxY},
    {"min_y", Form::Text, &VGraphAxesDescription::minY},
    {"scale_y", Form::Text, &VGraphAxesDescription::scaleY},
    {"avail_scale_y", Form::Text, &VGraphAxesDescription::availScaleY},
    {"relative", Form::Bool, &VGraphAxesDescription::relative},
};

const Key<VStaticGraphDescription> kGraphKeys[] = {
    {"name", Form::Text, &VStaticGraphDescription::name},
    {"legend", Form::Text, &VStaticGraphDescription::legend},
    {"color", Form::Palette, &VStaticGraphDescription::coloursText, &VStaticGraphDescription::colours},
    {"fill_color", Form::Palette, &VStaticGraphDescription::fillColoursText, &VStaticGraphDescription::fillColours},
    {"width", Form::Number, &VStaticGraphDescription::width},
    {"type", Form::Text, &VStaticGraphDescription::type},
    {"data_type", Form::Text, &VStaticGraphDescription::dataType},
    {"clip", Form::Clip, &VStaticGraphDescription::clip},
    {"show_labels", Form::Bool, &VStaticGraphDescription::showLabels},
    {"show_legend", Form::Bool, &VStaticGraphDescription::showLegend},
    {"track_mouse", Form::Bool, &VStaticGraphDescription::trackMouse},
};

const Key<VGraphToolDescription> kToolKeys[] = {
    {"name", Form::Text, &VGraphToolDescription::name},
    {"color", Form::Text, &VGraphToolDescription::colour},
    {"fill_color", Form::Text, &VGraphToolDescription::fillColour},
    {"width", Form::Number, &VGraphToolDescription::width},
    {"data_type", Form::Text, &VGraphToolDescription::dataType},
    {"clip", Form::Clip, &VGraphToolDescription::clip},
};

// ---- reading --------------------------------------------------------------

template <class S, std::size_t N>
void ReadAttributes(S& target, const Key<S> (&keys)[N], xmlNode* node)
{
    for (const Key<S>& key : keys) {
        // A missing attribute leaves the member as it was, which is its constructed default for
        // the fresh objects ReadAxes and ReadGraphDescriptionBytes create.
        xmlChar* raw = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(key.name));
        if (raw == nullptr) {
            continue;
        }
        const std::string value(reinterpret_cast<const char*>(raw));
        // The value is copied into a std::string before the libxml2 buffer is freed.
        xmlFree(raw);
        switch (key.form) {
        case Form::Text:
            target.*std::get<std::wstring S::*>(key.field) = Utf8ToWString(value);
            break;
        case Form::Palette: {
            std::wstring text = Utf8ToWString(value);
            // The text is parsed before it is moved into the member, because the move would empty
            // it.
            target.*key.palette = ParsePalette(text);
            target.*std::get<std::wstring S::*>(key.field) = std::move(text);
            break;
        }
        case Form::Int:
            target.*std::get<int S::*>(key.field) = ParseInt(key.name, value);
            break;
        case Form::Number:
            target.*std::get<double S::*>(key.field) = ParseDouble(key.name, value);
            break;
        case Form::Bool:
            target.*std::get<bool S::*>(key.field) = ParseBool(key.name, value);
            break;
        case Form::Clip:
            // Any value other than 0 or 1 throws; 1 stores 15 and 0 stores 12.
            target.*std::get<int S::*>(key.field) = ParseBool(key.name, value) ? 15 : 12;
            break;
        }
    }
}

bool IsElement(const xmlNode* node, const char* name)
{
    // Element names match regardless of case, so "Area" and "AXES" are read too.
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

void ReadAxes(VGraphAxesDescription& axes, xmlNode* node)
{
    ReadAttributes(axes, kAxesKeys, node);
    // Text, comments and unknown elements are skipped; graphs and tools keep their file order.
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (IsElement(child, "static_graph")) {
            VStaticGraphDescription graph;
            ReadAttributes(graph, kGraphKeys, child);
            axes.graphs.push_back(std::move(graph));
        } else if (IsElement(child, "tool")) {
            VGraphToolDescription tool;
            ReadAttributes(tool, kToolKeys, child);
            axes.tools.push_back(std::move(tool));
        }
    }
}

struct DocumentFree {
    // Lets unique_ptr free the libxml2 tree on every return, including when a value parse throws
    // midway.
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// ---- writing --------------------------------------------------------------

void SetAttribute(xmlNode* node, const char* name, const std::string& value)
{
    xmlNewProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value.c_str()));
}

template <class S, std::size_t N>
void WriteAttributes(const S& source, const Key<S> (&keys)[N], xmlNode* node)
{
    for (const Key<S>& key : keys) {
        switch (key.form) {
        case Form::Text:
        case Form::Palette:
            // Palette rows write only their text; the parsed palette is never serialised, so after
            // an edit the text alone decides what a later read produces.
            SetAttribute(node, key.name, WStringToUtf8(source.*std::get<std::wstring S::*>(key.field)));
            break;
        case Form::Int:
            SetAttribute(node, key.name, std::to_string(source.*std::get<int S::*>(key.field)));
            break;
        case Form::Number:
            SetAttribute(node, key.name, FormatDouble(source.*std::get<double S::*>(key.field)));
            break;
        case Form::Bool:
            SetAttribute(node, key.name, source.*std::get<bool S::*>(key.field) ? "1" : "0");
            break;
        case Form::Clip:
            // Any clip value other than 15 is written as "0", so reading it back yields 12.
            SetAttribute(node, key.name, source.*std::get<int S::*>(key.field) == 15 ? "1" : "0");
            break;
        }
    }
}

xmlNode* AddChild(xmlNode* parent, const char* name)
{
    return xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
}

bool SamePalette(const VColourPalette& a, const VColourPalette& b)
{
    return a.colours == b.colours && a.index == b.index && a.colour == b.colour;
}

bool SameNumber(double a, double b)
{
    // a != a holds only for NaN, so two NaNs compare equal here and operator== stays true after a
    // NaN width makes a round trip through the file.
    return a == b || (a != a && b != b);
}

}  // namespace

// A fresh graph carries the default colour lists both as text and parsed.
VStaticGraphDescription::VStaticGraphDescription()
    : coloursText(kDefaultColours),
      colours(ParsePalette(coloursText)),
      fillColoursText(kDefaultFillColours),
      fillColours(ParsePalette(fillColoursText))
{
}

VStaticGraphDescription::VStaticGraphDescription(std::wstring graphName) : VStaticGraphDescription()
{
    name = std::move(graphName);
}

VGraphAxesDescription::VGraphAxesDescription(std::wstring axesName) : name(std::move(axesName)) {}

void VGraphAxesDescription::SetDefaults()
{
    // The defaults are said once, at the members; a fresh object carries
    // them over everything but the lists and the name.
    VGraphAxesDescription defaults;
    // The lists and the name are moved into the fresh object before it replaces *this, so they
    // survive while every other member returns to its default.
    defaults.graphs = std::move(graphs);
    defaults.tools = std::move(tools);
    defaults.name = std::move(name);
    *this = std::move(defaults);
}

VGraphAreaDescription::VGraphAreaDescription(std::wstring areaName) : name(std::move(areaName)) {}

// Covers every member that kGraphKeys reads or writes, plus both parsed palettes; width goes
// through SameNumber.
bool VStaticGraphDescription::operator==(const VStaticGraphDescription& o) const
{
    return name == o.name && legend == o.legend && coloursText == o.coloursText && SamePalette(colours, o.colours) &&
           fillColoursText == o.fillColoursText && SamePalette(fillColours, o.fillColours) &&
           SameNumber(width, o.width) && type == o.type && dataType == o.dataType && clip == o.clip &&
           showLabels == o.showLabels && showLegend == o.showLegend && trackMouse == o.trackMouse;
}

bool VGraphToolDescription::operator==(const VGraphToolDescription& o) const
{
    return name == o.name && colour == o.colour && fillColour == o.fillColour && SameNumber(width, o.width) &&
           dataType == o.dataType && clip == o.clip;
}

// Areas are compared element by element with their operator==; the margins go through SameNumber.
bool VGraphDescription::operator==(const VGraphDescription& o) const
{
    return areas == o.areas && name == o.name && group == o.group && filter == o.filter &&
           SameNumber(leftMargin, o.leftMargin) && SameNumber(topMargin, o.topMargin) &&
           SameNumber(rightMargin, o.rightMargin) && SameNumber(bottomMargin, o.bottomMargin) &&
           aprinfoSource == o.aprinfoSource && scaleX == o.scaleX && abscoordMargins == o.abscoordMargins &&
           actualDate == o.actualDate;
}

namespace {

bool ReportUnread(const std::wstring& path, const std::wstring& reason, std::wstring* error)
{
    // The logged text is a fixed prefix, the path, a colon and the reason. The same text goes to
    // *error when a pointer is given.
    const std::wstring text = L"Описание графиков не прочитано: " + path + L": " + reason;
    VLog::Instance().Write(VLogRecord(text, VLOG_ERROR));
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

}  // namespace

bool ReadGraphDescriptionBytes(VGraphDescription& description, const std::string& bytes, const std::wstring& path,
                               std::wstring* error)
{
    // Whitespace kept; no entity substitution, no DTD, nothing over the
    // network; the library's own messages stay out of stderr.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocumentFree> doc;
    // The reason given is this document's, never one left from before.
    xmlResetLastError();
    // xmlReadMemory takes an int size, so input larger than INT32_MAX bytes is not parsed at all.
    // It then takes the failure path with no library error set, giving an empty reason.
    if (bytes.size() <= static_cast<std::size_t>(INT32_MAX)) {
        doc.reset(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
    }
    // A document without a root element counts as unreadable, the same as a parse failure.
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr) {
        const xmlError* failure = xmlGetLastError();
        std::wstring reason =
            failure != nullptr && failure->message != nullptr ? Utf8ToWString(failure->message) : L"";
        // Trailing newlines and spaces are trimmed from the libxml2 message so the reason ends the
        // log line.
        while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L' ')) {
            reason.pop_back();
        }
        return ReportUnread(path, reason, error);
    }
    // The root's attributes are read whatever the root element is named. A malformed value throws
    // from here, and description may already be partly filled by then.
    ReadAttributes(description, kDescriptionKeys, root);
    for (xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (!IsElement(child, "area")) {
            continue;
        }
        VGraphAreaDescription area;
        ReadAttributes(area, kAreaKeys, child);
        for (xmlNode* axesNode = child->children; axesNode != nullptr; axesNode = axesNode->next) {
            // When an area holds several "axes" elements, each replaces the previous one, so the
            // last wins; an area with none keeps default axes.
            if (IsElement(axesNode, "axes")) {
                VGraphAxesDescription axes;
                ReadAxes(axes, axesNode);
                area.axes = std::move(axes);
            }
        }
        // Areas are appended, never cleared first, so reading into a description that already has
        // areas adds to them.
        description.areas.push_back(std::move(area));
    }
    return true;
}

bool ReadGraphDescription(VGraphDescription& description, const std::wstring& path, std::wstring* error)
{
    // Opened in binary mode so the bytes reach libxml2 unaltered; the path is converted with
    // WStringToString.
    std::ifstream in(WStringToString(path), std::ios::binary);
    if (!in) {
        // Opening failed, so libxml2 never runs; the reason is a fixed text.
        return ReportUnread(path, L"файл не открыт", error);
    }
    // The whole file is read into memory before parsing.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadGraphDescriptionBytes(description, bytes, path, error);
}

std::string FormatGraphDescription(const VGraphDescription& description)
{
    std::unique_ptr<xmlDoc, DocumentFree> doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, reinterpret_cast<const xmlChar*>("graphics"), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    WriteAttributes(description, kDescriptionKeys, root);
    for (const VGraphAreaDescription& area : description.areas) {
        xmlNode* areaNode = AddChild(root, "area");
        WriteAttributes(area, kAreaKeys, areaNode);
        // Each area always gets exactly one "axes" element, with every attribute present, even
        // when the file it was read from had none.
        xmlNode* axesNode = AddChild(areaNode, "axes");
        WriteAttributes(area.axes, kAxesKeys, axesNode);
        for (const VStaticGraphDescription& graph : area.axes.graphs) {
            WriteAttributes(graph, kGraphKeys, AddChild(axesNode, "static_graph"));
        }
        for (const VGraphToolDescription& tool : area.axes.tools) {
            WriteAttributes(tool, kToolKeys, AddChild(axesNode, "tool"));
        }
    }
    // One space of indentation a level; the setting is the library's (per
    // thread), so it is put back at once.
    const char* oldIndent = xmlTreeIndentString;
    xmlTreeIndentString = " ";
    xmlChar* text = nullptr;
    int size = 0;
    // Passing 1 requests indented output, and the encoding "utf-8" is declared in the XML header.
    xmlDocDumpFormatMemoryEnc(doc.get(), &text, &size, "utf-8", 1);
    xmlTreeIndentString = oldIndent;
    std::string result;
    if (text != nullptr) {
        // size comes from libxml2; if the dump produced nothing, the result stays empty.
        result.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
        xmlFree(text);
    }
    return result;
}

bool WriteGraphDescription(const VGraphDescription& description, const std::wstring& path, std::wstring* error)
{
    const std::string bytes = FormatGraphDescription(description);
    int code = 0;
    const bool written = WriteFileReplacingSynced(path, bytes, code);
    if (!written) {
        // code is turned into text by platform::GetSystemErrorText; the message is logged and
        // copied to *error when a pointer is given.
        const std::wstring text = L"Не удалось сохранить файл " + path + L": " + platform::GetSystemErrorText(code);
        VLog::Instance().Write(VLogRecord(text, VLOG_ERROR));
        if (error != nullptr) {
            *error = text;
        }
    }
    return written;
}
