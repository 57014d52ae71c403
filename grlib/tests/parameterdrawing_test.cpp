#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "baselib/testing/tempdir.h"
#include "grlib/parameterdrawing.h"

namespace parameterdrawing_test {

using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(ParameterDrawing, ListsTheDescriptionByItsNameFilterAndGroup)
{
    TempDir dir;
    const struct {
        std::string xml;
        std::wstring name, filter, group;
    } cases[] = {
        {"<graphics name='Геометрия' group='Путь' filter='main;office'/>", L"Геометрия", L"main;office", L"Путь"},
        {"<graphics name='n'/>", L"n", L"main", L"Прочие"},
        {"<graphics group=''/>", L"", L"main", L"Прочие"},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.file("d.xml"), c.xml);
        VParameterDrawing drawing;
        drawing.SetName(L"own name");
        drawing.Load(dir.wfile(L"d.xml"));
        EXPECT_EQ(drawing.GetName(), c.name) << c.xml;
        EXPECT_EQ(drawing.GetFilter(), c.filter) << c.xml;
        EXPECT_EQ(drawing.GetGroup(), c.group) << c.xml;
        EXPECT_EQ(drawing.GetFilePath(), dir.wfile(L"d.xml"));
    }
}

TEST(ParameterDrawing, LoadPassesDescriptionErrorsOn)
{
    TempDir dir;
    WriteBytes(dir.file("d.xml"), "<graphics name='kept'><area show_name='yes'/></graphics>");
    VParameterDrawing drawing;
    EXPECT_THROW(drawing.Load(dir.wfile(L"d.xml")), std::invalid_argument);
    EXPECT_EQ(drawing.GetName(), L"kept");
    VParameterDrawing missing;
    missing.Load(dir.wfile(L"missing.xml"));
    EXPECT_EQ(missing.GetDescription(), VGraphDescription());
    EXPECT_EQ(missing.GetGroup(), L"Прочие");
}

}  // namespace parameterdrawing_test
