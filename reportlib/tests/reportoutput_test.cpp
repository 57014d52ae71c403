// The end of a build and the output file: the settings read from the built
// document, the service element, empty elements, the checksum of protected
// reports, the XML or HTML file, and the transformation's failures.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "baselib/encoding.h"
#include "baselib/sha1.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/options/testing/scopedoptions.h"
#include "reportlib/tests/templatefolder.h"
#include "reportlib/xmlreportbuilder.h"
#include "reportlib/xmltransform.h"

namespace reportoutput_test {

using templatefolder::Body;
using templatefolder::StartsWith;

const std::string kXsl = "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"";

class ReportOutput : public ::testing::Test {
protected:
    void SetUp() override { SetFormat(L"XML"); }
    static void SetFormat(const std::wstring& format)
    {
        VSingleton<VBuildReportOptions>::Instance().GetOption(L"REPORT_FILE_FORMAT").SetValue(format);
        VSingleton<VBuildReportOptions>::SetInitialized();
    }
    std::string Build(VXMLReportBuilder& builder)
    {
        return builder.BuildReport(out_.wpath(), L"", nullptr, nullptr, nullptr);
    }
    void Save(VXMLReportBuilder& builder, int mode)
    {
        builder.BuildAndSave(out_.wpath(), L"", nullptr, nullptr, nullptr, mode);
    }
    // The prolog instructions and the body of a built template.
    std::string Built(const std::string& text, bool protect = false)
    {
        auto builder = folder_.Load(text, protect);
        return Build(*builder);
    }

    testing_support::ScopedOptions options_;
    templatefolder::TemplateFolder folder_;
    testing_support::TempDir out_;
};

// The checksum: SHA-1 of the salt, then the attribute values and texts of
// the document in order, as the five state words without leading zeros.
// Element names do not count; the salt, "1", "2", "w" give the digest
// e5625fdb 4c39e009 6e47936a 0d332e9d 3d7c0622.
TEST_F(ReportOutput, Checksum)
{
    const struct {
        const char* text;
        const char* cs;
    } cases[] = {
        {"<r><report protect=\"1\"/><x b=\"2\">w</x></r>", "e5625fdb4c39e0096e47936ad332e9d3d7c0622"},
        {"<r><report protect=\"1\"/><y b=\"2\">w</y></r>", "e5625fdb4c39e0096e47936ad332e9d3d7c0622"},
        {"<r><report protect=\"1\"/><x b=\"2\">x</x></r>", "7fbb42161c9a11458d875b926121158a9af8fb8"},
        // Comments, processing instructions and CDATA do not count.
        {"<r><report protect=\"1\"/><?p q?><x b=\"2\"><![CDATA[c]]>w<!--c--></x></r>",
         "e5625fdb4c39e0096e47936ad332e9d3d7c0622"},
    };
    for (const auto& c : cases) {
        const std::string built = Built(c.text);
        EXPECT_NE(built.find("?>\n<?db_id?>\n<?cs " + std::string(c.cs) + "?>\n<r>"), std::string::npos)
            << c.text << "\n"
            << built;
    }
}

// What a reader of protected reports does: parse the saved file, hash the
// salt, then every attribute value and text in document order, and compare
// with "cs".
std::string ReaderChecksum(const std::string& path, std::string& stored)
{
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (!doc)
        return "unreadable";
    VSha1 sha;
    sha.AddBytes("Tq7WmPaXe2LhVr9K", 16);
    const auto add = [&](const xmlChar* text) {
        if (text)
            sha.AddBytes(text, std::strlen(reinterpret_cast<const char*>(text)));
    };
    std::function<void(const xmlNode*)> walk = [&](const xmlNode* node) {
        if (node->type == XML_TEXT_NODE)
            add(node->content);
        if (node->type != XML_ELEMENT_NODE)
            return;
        for (const xmlAttr* a = node->properties; a; a = a->next) {
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
            add(value);
            xmlFree(value);
        }
        for (const xmlNode* child = node->children; child; child = child->next)
            walk(child);
    };
    for (const xmlNode* node = doc->children; node; node = node->next) {
        if (node->type == XML_PI_NODE && xmlStrcmp(node->name, BAD_CAST "cs") == 0)
            stored = reinterpret_cast<const char*>(node->content);
    }
    walk(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return sha.GetCompactDigest();
}

// The saved file, line ends and escapes included, gives the reader the
// bytes the checksum was made of.
TEST_F(ReportOutput, ChecksumReadBack)
{
    auto builder = folder_.Load(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1 &amp; 2\">\n  <report protect=\"1\" "
        "out_file=\"p.xml\"/>\n  <x v=\"%V%\" w=\"&#9;\">Текст\r\nс переводом строки &lt;&amp;&gt;"
        "<![CDATA[skip]]><?pi skip?></x>\n  <y>%V%</y>\n</r>\n");
    builder->SetParameter(L"V", L"a\nb\tc\r\"'<>&");
    Save(*builder, 0);
    std::string stored;
    const std::string computed = ReaderChecksum(out_.file("p.xml"), stored);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(computed, stored);
}

TEST_F(ReportOutput, ProtectSwitch)
{
    const struct {
        const char* report;
        bool builderProtects;
        bool checksum;
    } cases[] = {
        {"<report protect=\"1\"/>", false, true},  {"<report protect=\"0\"/>", true, false},
        {"<report/>", false, false},               {"<report/>", true, true},
        {"<report protect=\"01\"/>", false, true}, {"<report protect=\"yes\"/>", true, false},
        {"<report protect=\"2\"/>", true, false},
    };
    for (const auto& c : cases) {
        const std::string built = Built(std::string("<r>") + c.report + "</r>", c.builderProtects);
        EXPECT_NE(built.find("<?db_id?>"), std::string::npos);
        EXPECT_EQ(built.find("<?cs ") != std::string::npos, c.checksum) << c.report << c.builderProtects;
    }
}

// Empty elements: no element child and only white space otherwise,
// whatever their attributes; the names restrict the removal, taken as
// written between the ";".
TEST_F(ReportOutput, RemoveEmpty)
{
    const std::string content = "<td/><span> \n</span><p a=\"1\"></p><div><td/></div><q>t</q><b><i/>x</b></r>";
    const struct {
        const char* report;
        const char* body;
    } cases[] = {
        {"<report/>", "<r><report/><td/><span> \n</span><p a=\"1\"/><div><td/></div><q>t</q><b><i/>x</b></r>"},
        {"<report remove_empty=\"\"/>", "<r><q>t</q><b>x</b></r>"},
        {"<report remove_empty=\"td;span\">x</report>", "<r><report remove_empty=\"td;span\">x</report><p a=\"1\"/>"
                                                        "<div/><q>t</q><b><i/>x</b></r>"},
        {"<report remove_empty=\"td; span\">x</report>", "<r><report remove_empty=\"td; span\">x</report>"
                                                         "<span> \n</span><p a=\"1\"/><div/><q>t</q><b><i/>x</b></r>"},
        {"<report remove_empty=\"div;td\">x</report>", "<r><report remove_empty=\"div;td\">x</report>"
                                                       "<span> \n</span><p a=\"1\"/><q>t</q><b><i/>x</b></r>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body(Built(std::string("<r>") + c.report + content)), c.body) << c.report;
}

TEST_F(ReportOutput, ServiceElement)
{
    EXPECT_EQ(Body(Built("<r><a><report service=\"\" out_file=\"s.xml\"><x>t</x></report></a><y/></r>")),
              "<r><a/><y/></r>");
    EXPECT_EQ(Body(Built("<r><report service=\"no\"/><report service=\"\"/></r>")), "<r><report service=\"\"/></r>");
}

// The XML is written as built, its line ends as CR LF, into the output
// folder under out_file, made a valid file name.
TEST_F(ReportOutput, XmlFile)
{
    for (int mode : {0, 1}) {
        SetFormat(mode == 0 ? L"HTML" : L"XML");
        auto builder = folder_.Load("<r>\n<report out_file=\"a/b:c?.xml\"/>\n<x>т</x>\n</r>");
        Save(*builder, mode);
        EXPECT_EQ(builder->GetOutFile(), L"a_b_c_.xml");
        EXPECT_EQ(testing_support::ReadBytes(out_.file("a_b_c_.xml")),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?db_id?>\r\n<r>\r\n"
                  "<report out_file=\"a/b:c?.xml\"/>\r\n<x>т</x>\r\n</r>\r\n");
    }
    auto plain = folder_.Load("<r><report/></r>");
    Save(*plain, 0);
    EXPECT_TRUE(std::filesystem::exists(out_.file("report.xml")));
}

const std::string kStylesheet =
    "<xsl:stylesheet version=\"1.0\" " + kXsl + "><report name=\"Отчёт\" service=\"\"/>"
    "<xsl:output method=\"html\" encoding=\"UTF-8\"/>"
    "<xsl:template match=\"/\"><html><p>%REPORT_NAME%</p>\n<p><xsl:value-of select=\"count(//xsl:template)\"/></p>"
    "</html>"
    "</xsl:template></xsl:stylesheet>";

// HTML: the built document applied to itself as the stylesheet; the output
// file takes the extension html. The report element is a service element,
// taken out before the stylesheet is read: libxslt refuses top-level
// elements without a namespace.
TEST_F(ReportOutput, HtmlFile)
{
    SetFormat(L"HTML");
    auto builder = folder_.Load(kStylesheet);
    Save(*builder, 1);
    EXPECT_EQ(builder->GetOutFile(), L"report.html");
    const std::string html = testing_support::ReadBytes(out_.file("report.html"));
    EXPECT_EQ(html, "<html>\r\n<p>Отчёт</p>\r\n<p>1</p>\r\n</html>\r\n");
    EXPECT_FALSE(std::filesystem::exists(out_.file("report.xml")));
}

TEST_F(ReportOutput, OutFileExtension)
{
    const struct {
        const char* name;
        const wchar_t* html;
    } cases[] = {{"report", L"report.html"}, {"a.b.xml", L"a.b.html"}, {"x.", L"x.html"}, {".", L"..html"}};
    for (const auto& c : cases) {
        auto builder = folder_.Load(std::string("<r><report out_file=\"") + c.name + "\"/></r>");
        builder->SetOutFileExtension(L"html");
        EXPECT_EQ(builder->GetOutFile(), c.html) << c.name;
    }
}

TEST_F(ReportOutput, MissingFolder)
{
    auto builder = folder_.Load("<r><report/></r>");
    const std::wstring folder = out_.wfile(L"missing");
    try {
        builder->BuildAndSave(folder, L"", nullptr, nullptr, nullptr, 0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Не удалось открыть файл (" + WStringToUtf8(folder) + "/report.xml)");
    }
}

// A stylesheet libxslt rejects, or a transformation that fails, is an
// error with libxslt's messages in the log; no file is written and a report
// of that name already there stays as it was.
TEST_F(ReportOutput, FailedTransformation)
{
    SetFormat(L"HTML");
    testing_support::WriteBytes(out_.file("report.html"), "previous");
    const std::string rejected = "<xsl:stylesheet version=\"1.0\" " + kXsl +
                                 "><report/><xsl:template match=\"/\"><xsl:bogus/></xsl:template></xsl:stylesheet>";
    const std::string notStylesheet = "<r><report/></r>";
    const std::string terminates = "<xsl:stylesheet version=\"1.0\" " + kXsl +
                                   "><report/><xsl:template match=\"/\"><xsl:message terminate=\"yes\">стоп"
                                   "</xsl:message></xsl:template></xsl:stylesheet>";
    for (const std::string& text : {rejected, notStylesheet, terminates}) {
        testing_support::LogCapture log;
        auto builder = folder_.Load(text);
        try {
            Save(*builder, 1);
            FAIL() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(StartsWith(e.what(), "Не удалось сформировать html-документ. ")) << e.what();
        }
        EXPECT_FALSE(log.TextsAtLevel(1).empty()) << text;
        EXPECT_EQ(testing_support::ReadBytes(out_.file("report.html")), "previous");
    }
}

TEST_F(ReportOutput, TransformXml)
{
    const std::string stylesheet = "<xsl:stylesheet version=\"1.0\" " + kXsl +
                                   "><xsl:output method=\"text\"/><xsl:template match=\"/\">"
                                   "<xsl:value-of select=\"/a/@v\"/></xsl:template></xsl:stylesheet>";
    EXPECT_EQ(TransformXml("<a v=\"Да\"/>", stylesheet), "Да");
    for (const std::string& bad : {std::string("<a>"), std::string()}) {
        EXPECT_THROW(TransformXml(bad, stylesheet), std::runtime_error);
        EXPECT_THROW(TransformXml("<a/>", bad), std::runtime_error);
    }
    try {
        TransformXml("<a v=\"\"/>", stylesheet);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(StartsWith(e.what(), "Не удалось сохранить html-документ. ")) << e.what();
    }
}

// Stylesheets may not write files or folders; templates and built documents
// are parsed without external entities, and entity expansion stays bounded.
TEST_F(ReportOutput, UntrustedInput)
{
    const std::string target = out_.file("written.txt");
    const std::string writer = "<xsl:stylesheet version=\"1.1\" " + kXsl +
                               "><xsl:template match=\"/\"><xsl:document href=\"" + target +
                               "\">x</xsl:document><a/></xsl:template></xsl:stylesheet>";
    EXPECT_THROW(TransformXml("<a/>", writer), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(target));

    const std::string secret = out_.file("secret.txt");
    testing_support::WriteBytes(secret, "SECRET");
    const std::string external = "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret +
                                 "\">]><r><report/><x>&e;</x></r>";
    std::string built;
    try {
        built = Built(external);
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(StartsWith(e.what(), "Ошибка загрузки XML: ")) << e.what();
    }
    EXPECT_EQ(built.find("SECRET"), std::string::npos) << built;
    EXPECT_THROW(TransformXml(external, external), std::runtime_error);

    std::string laughs = "<!DOCTYPE r [<!ENTITY a0 \"ha\">";
    for (int i = 1; i < 12; ++i)
        laughs += "<!ENTITY a" + std::to_string(i) + " \"" + [&] {
            std::string refs;
            for (int k = 0; k < 10; ++k)
                refs += "&a" + std::to_string(i - 1) + ";";
            return refs;
        }() + "\">";
    laughs += "]><r><report/>&a11;</r>";
    VXMLReportBuilder builder(false, std::locale::classic());
    try {
        builder.LoadTemplate(folder_.Write(laughs));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(StartsWith(e.what(), "Ошибка загрузки XML: ")) << e.what();
    }

    // An internal entity is still substituted.
    EXPECT_EQ(Body(Built("<!DOCTYPE r [<!ENTITY e \"Е\">]><r><report/><x a=\"&e;\">&e;</x></r>")),
              "<!DOCTYPE r [\n<!ENTITY e \"Е\">\n]>\n<?db_id?>\n<r><report/><x a=\"Е\">Е</x></r>");
}

}  // namespace reportoutput_test
