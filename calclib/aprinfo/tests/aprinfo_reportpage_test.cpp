// The whole report of a generated way, every section present, read back by
// an HTML parser.
#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/strlib.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/aprinfogenerator.h"

namespace aprinfo_reportpage_test {

namespace {

struct ParseResult {
    std::vector<std::string> errors;
    std::vector<std::string> anchors;  // name attributes of <a>
    std::vector<std::string> links;    // href attributes of <a>
    int tables = 0;
};

void Walk(xmlNode* node, ParseResult& result)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            const std::string name = reinterpret_cast<const char*>(node->name);
            if (name == "table")
                ++result.tables;
            if (name == "a") {
                if (xmlChar* v = xmlGetProp(node, BAD_CAST "name")) {
                    result.anchors.emplace_back(reinterpret_cast<char*>(v));
                    xmlFree(v);
                }
                if (xmlChar* v = xmlGetProp(node, BAD_CAST "href")) {
                    result.links.emplace_back(reinterpret_cast<char*>(v));
                    xmlFree(v);
                }
            }
        }
        Walk(node->children, result);
    }
}

void CollectError(void* context, const xmlError* error)
{
    auto* errors = static_cast<std::vector<std::string>*>(context);
    std::string text = error->message ? error->message : "";
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    errors->push_back(text + " (line " + std::to_string(error->line) + ")");
}

ParseResult Parse(const std::string& html)
{
    ParseResult result;
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    xmlSetStructuredErrorFunc(&result.errors, reinterpret_cast<xmlStructuredErrorFunc>(&CollectError));
    htmlDocPtr doc = htmlCtxtReadMemory(context, html.data(), static_cast<int>(html.size()), "report.html", "UTF-8",
                                        HTML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (doc) {
        Walk(xmlDocGetRootElement(doc), result);
        xmlFreeDoc(doc);
    } else {
        result.errors.push_back("no document");
    }
    htmlFreeParserCtxt(context);
    return result;
}

// Everything of a generated way, with the lists it leaves empty filled and
// every section's list made visible.
VAprinfo FullWay()
{
    VAprinfo a = testing_support::MakeGeneratedAprinfo(4);
    for (int type = 0; type <= 10; ++type) {
        auto& list = a.checkSections[type];
        if (list.Size() == 0) {
            VAprinfoControlAreaRecord r;
            r.base = 100 + type;
            r.end = 300 + type;
            r.isThere = true;
            r.mo = 1.5f;
            r.sko = 0.25f;
            list.Add(r);
        }
    }
    return a;
}

TEST(AprinfoReportPage, EverySectionOfAGeneratedWayParses)
{
    const VAprinfo a = FullWay();
    const VUtf8TextBuffer buffer = a.MakeHtmlReport(true, true);
    const std::string& html = buffer.GetBuffer();
    ASSERT_TRUE(IsUtf8Text(html));
    const ParseResult page = Parse(html);

    // The prescribed quirks: two tables without a body start close one, the
    // head without a start tag of the page.
    std::vector<std::string> unexpected;
    for (const std::string& e : page.errors)
        if (e.find("Unexpected end tag : tbody") == std::string::npos)
            unexpected.push_back(e);
    EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);

    // 44 contents links, each to an anchor that exists once; every heading
    // links back to the top.
    std::map<std::string, int> anchors;
    for (const std::string& name : page.anchors)
        ++anchors[name];
    int contents = 0;
    int backLinks = 0;
    for (const std::string& link : page.links) {
        ASSERT_EQ(link.rfind('#', 0), 0u) << link;
        if (link == "#top") {
            ++backLinks;
            continue;
        }
        ++contents;
        EXPECT_EQ(anchors[link.substr(1)], 1) << link;
    }
    EXPECT_EQ(contents, 44);
    EXPECT_EQ(backLinks, 44);
    EXPECT_EQ(anchors["top"], 1);
    EXPECT_EQ(page.tables, 44);

    // Saved as the ride does: UTF-8 with a byte-order mark, in text mode.
    testing_support::TempDir dir;
    const std::string path = dir.file("ride_aprinfo.html");
    ASSERT_TRUE(buffer.SaveWithBom(StringToWString(path)));
    const std::string saved = testing_support::ReadBytes(path);
    EXPECT_EQ(saved.rfind("\xEF\xBB\xBF<!DOCTYPE html>\r\n", 0), 0u);
    EXPECT_EQ(saved.size(), 3 + html.size() + static_cast<size_t>(std::count(html.begin(), html.end(), '\n')));

    // A picture of the page where a headless browser is installed.
    for (const char* browser : {"chromium", "chromium-browser", "google-chrome"}) {
        const std::string which = std::string("command -v ") + browser + " > /dev/null 2>&1";
        if (std::system(which.c_str()) != 0)
            continue;
        const std::string shot = dir.file("report.png");
        const std::string command = std::string(browser) + " --headless --no-sandbox --disable-gpu --screenshot=" +
                                    shot + " --window-size=1280,4000 file://" + path + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_GT(std::filesystem::file_size(shot), 1000u);
        break;
    }
}

TEST(AprinfoReportPage, WithoutPageAndWithoutDefaults)
{
    const VAprinfo a = FullWay();
    const std::string html = a.MakeHtmlReport(false, false).GetBuffer();
    EXPECT_EQ(html.rfind("<a name=top></a><h3>", 0), 0u);
    EXPECT_EQ(html.substr(html.size() - 18), "</tbody></table>\n\n");
    const ParseResult page = Parse(html);
    // The lists the generator flags as defaults are left out, and the
    // contents still match the sections.
    std::map<std::string, int> anchors;
    for (const std::string& name : page.anchors)
        ++anchors[name];
    int contents = 0;
    for (const std::string& link : page.links)
        if (link != "#top") {
            ++contents;
            EXPECT_EQ(anchors[link.substr(1)], 1) << link;
        }
    EXPECT_LT(contents, 44);
    EXPECT_EQ(anchors.count("holes"), 0u);
    EXPECT_EQ(anchors.count("ctrlareascr"), 0u);
}

}  // namespace

}  // namespace aprinfo_reportpage_test
