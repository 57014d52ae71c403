/*
 * Tests how detect options pick channel codes for gap and picture sources, and that a data set
 * refuses to return a picture list for codes that are not picture channels.
 */
#include <gtest/gtest.h>

#include <string>

#include "calclib/geometry/datasetaccess.h"
#include "calclib/geometry/datasources.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "vztlib/paramtypes.h"

namespace datasources_test {

namespace {

using testing_support::SetOptionValue;

TEST(DataSources, GapAndPictureChannelsByOption)
{
    struct Case {
        const wchar_t* value;
        int32_t left, right;
    };
    // An unrecognised option value maps both sides to code 0.
    const Case gaps[] = {{L"стандарт", ZAZOR_LEFT, ZAZOR_RIGHT},
                         {L"ППР", PPR_ZAZOR_LEFT, PPR_ZAZOR_RIGHT},
                         {L"Орбелиск", RA_ZAZOR_LEFT, RA_ZAZOR_RIGHT},
                         {L"другой", 0, 0}};
    VDetectOptions options;
    for (const Case& c : gaps) {
        SetOptionValue(options, L"ZAZOR_SOURCE", c.value);
        EXPECT_EQ(GetZazorSourceCode(-1, options), c.left) << c.value;
        EXPECT_EQ(GetZazorSourceCode(1, options), c.right) << c.value;
        EXPECT_EQ(GetZazorSourceCode(0, options), c.right) << c.value; // any side but -1 is the right rail
    }
    // Picture source "ППР" maps to code 0.
    const std::pair<const wchar_t*, int32_t> pictures[] = {
        {L"стандарт", PICTURES}, {L"Орбелиск", RA_PICTURES}, {L"ППР", 0}};
    for (const auto& [value, code] : pictures) {
        SetOptionValue(options, L"PICTURE_SOURCE", value);
        EXPECT_EQ(GetPictureSourceCode(options), code) << value;
    }
}

TEST(DataSources, PictureListOfAnotherCodeIsRefused)
{
    testing_support::VFakeDataSet fake;
    VDataSetAccess& dataSet = fake;
    // These four codes are accepted as picture lists. The fake set has not loaded them.
    for (int32_t code : {PICTURES, PPR_GRAPH, TRACKMEASURE, RA_PICTURES})
        EXPECT_FALSE(dataSet.GetPictureList(code).IsLoaded()) << code;
    try {
        dataSet.GetPictureList(0);
        FAIL() << "no error";
    } catch (const VSimpleException& e) {
        // The message puts the parameter key of the refused code between fixed text.
        EXPECT_EQ(e.GetDescription(), std::wstring(L"Параметр ") + GetParameterKey(0) +
                                          L" не может быть возвращен как VPictureList");
    }
    EXPECT_THROW(dataSet.GetPictureList(ZAZOR_LEFT), VSimpleException);
}

}  // namespace

}  // namespace datasources_test
