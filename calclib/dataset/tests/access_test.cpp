/*
 * Tests of VDataSet's access methods: data file names, which width parameter a ride uses and which
 * one a file holds, start geographic coordinates from GPS or the gyroscope, points read with their
 * frame data, and the vendor. The Access fixture declares ScopedOptions ahead of the data set, so
 * the options exist when ds_ is built and outlive it. Its helpers create a parameter of n equal
 * values, mark it changed and return it, so a test can then edit single values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "baselib/exception.h"
#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/geometry/datasources.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace access_test {

namespace {

using testing_support::SetDetectOption;

class Access : public ::testing::Test {
protected:
    // n frames a metre apart.
    void SetCoordinates(uint64_t n)
    {
        ds_.GetAbsCoord().Create(n, 0, 0.0);
        for (uint64_t i = 0; i < n; ++i)
            ds_.GetAbsCoord().GetItem(i) = static_cast<double>(i);
        ds_.MarkChanged(ABS_COORD);
    }
    VTemplateParameter<double>& Doubles(int32_t code, uint64_t n, double fill)
    {
        VTemplateParameter<double>& p = ds_.GetDoubleParameter(code);
        p.Create(n, 0, fill);
        ds_.MarkChanged(code);
        return p;
    }
    VParameter& Floats(int32_t code, uint64_t n, float fill)
    {
        VParameter& p = ds_.GetParameter(code);
        p.Create(n, 0, fill);
        ds_.MarkChanged(code);
        return p;
    }

    testing_support::ScopedOptions options_;
    VDataSet ds_;
};

}  // namespace

TEST_F(Access, DataFileNameOfARide)
{
    SetDetectOption(L"VPS", L"1234");
    SetDetectOption(L"APPEND_VPS_TO_FILENAME", L"Да");
    VAprinfo aprinfo(1);
    aprinfo.dirCode = L"15201";
    aprinfo.wayName = L"1";
    // With APPEND_VPS_TO_FILENAME on, the VPS value leads the name, joined by an underscore. With
    // VPS empty, both the prefix and its underscore go.
    const VFileName name = MakeDataFileName(L"/data/rides", aprinfo, 35, VSingleton<VDetectOptions>::Instance());
    EXPECT_EQ(name.GetPath(), L"/data/rides/1234_15201_1_z.vzt");

    SetDetectOption(L"VPS", L"");
    EXPECT_EQ(MakeDataFileName(L"/data", aprinfo, 35, VSingleton<VDetectOptions>::Instance()).GetPath(),
              L"/data/15201_1_z.vzt");
}

TEST_F(Access, WidthSourceByOptionThenByMovement)
{
    const struct {
        const wchar_t* source;
        int32_t direction;
        int32_t code;
    } cases[] = {
        {L"ППР", -1, PPR_WIDTH},  {L"спереди", 1, WIDTH_FRONT}, {L"сзади", -1, WIDTH_BACK},
        {L"стандарт", 1, WIDTH},  {L"авто", 1, WIDTH_BACK},     {L"авто", -1, WIDTH_FRONT},
        {L"авто", 0, WIDTH},      {L"иное", -1, WIDTH_FRONT},
    };
    // Each case installs fresh detect options, so only WIDTH_SOURCE and the direction differ. For
    // "авто" the choice follows movement: +1 gives WIDTH_BACK, -1 gives WIDTH_FRONT and 0 gives
    // WIDTH. The one unlisted value checked acts as "авто" does at -1.
    for (const auto& c : cases) {
        auto options = std::make_shared<VDetectOptions>();
        testing_support::SetOptionValue(*options, L"WIDTH_SOURCE", c.source);
        ds_.SetDetectOptions(options);
        ds_.SetMovementDirection(c.direction);
        EXPECT_EQ(ds_.GetWidthSourceCode(), c.code) << c.source << " " << c.direction;
    }
    SetDetectOption(L"PICTURE_SOURCE", L"Орбелиск");
    // This is read from the program-wide options, not from a data set's.
    EXPECT_EQ(GetPictureSourceCode(VSingleton<VDetectOptions>::Instance()), RA_PICTURES);
}

TEST_F(Access, StoredWidthCodeOfTheFile)
{
    // With no file the answer is 0, as it is for an empty file.
    EXPECT_EQ(ds_.FindStoredWidthCode(), 0);
    testing_support::TempDir dir;
    ASSERT_TRUE(ds_.CreateFile(VFileName(dir.wfile(L"ride.vzt"))));
    EXPECT_EQ(ds_.FindStoredWidthCode(), 0);
    VParameter width;
    width.Create(5, 0, 1520.0f);
    ASSERT_TRUE(width.Save(ds_.GetFile(), GetParameterBlockType(WIDTH)));
    // Each block saved here overrides those saved before it: WIDTH, then WIDTH_BACK, then
    // PPR_WIDTH.
    EXPECT_EQ(ds_.FindStoredWidthCode(), WIDTH);
    ASSERT_TRUE(width.Save(ds_.GetFile(), GetParameterBlockType(WIDTH_BACK)));
    EXPECT_EQ(ds_.FindStoredWidthCode(), WIDTH_BACK);
    ASSERT_TRUE(width.Save(ds_.GetFile(), GetParameterBlockType(PPR_WIDTH)));
    EXPECT_EQ(ds_.FindStoredWidthCode(), PPR_WIDTH);
}

TEST_F(Access, StartCoordinatesFromGpsElseTheGyro)
{
    const uint64_t n = 1500;
    SetCoordinates(n);
    VTemplateParameter<double>& gpsLat = Doubles(GPS_LATITUDE, n, 0.0);
    gpsLat.GetItem(1000) = 0.9;  // the 1001st value: too late
    // Latitude falls back to the gyroscope's LATITUDE, because GPS latitude has nothing in its
    // first 1000 values.
    Floats(LATITUDE, n, 0.0f).GetItem(3) = 0.5f;
    VTemplateParameter<double>& gpsLon = Doubles(GPS_LONGITUDE, n, 0.0);
    gpsLon.GetItem(0) = std::numeric_limits<double>::quiet_NaN();  // no measurement
    gpsLon.GetItem(1) = 0.6;
    ds_.SetCoordinateDirection(1);

    std::wstring message;
    ASSERT_TRUE(ds_.SetStartGeoCoordinates(message));
    // The message gives degrees: 28.648 and 34.377 are 0.5 and 0.6 times 180/π.
    EXPECT_EQ(message, L"Источник данных географических к-т начала поездки: широта - гироскоп (28.648); долгота - "
                       L"GPS (34.377)");
    const VDataSetDescription& d = ds_.GetDescription();
    // The double field holds the float 0.5, widened.
    EXPECT_EQ(d.GetDouble(VDescriptionField::StartLatitude), static_cast<double>(0.5f));
    EXPECT_EQ(d.GetFloat(VDescriptionField::StartLatitudeFloat), 0.5f);
    EXPECT_EQ(d.GetFloat(VDescriptionField::StartLongitudeFloat), 0.6f);
    EXPECT_EQ(d.GetDouble(VDescriptionField::StartLongitude), 0.6);
    EXPECT_EQ(ds_.GetStartLongitude(), 0.6);

    // Backwards from the last point when the ride ran against the coordinate.
    gpsLon.GetItem(n - 1) = 0.7;
    ds_.SetCoordinateDirection(-1);
    // Scanning from the end, the GPS latitude at index 1000 now falls within range, so latitude
    // comes from GPS too.
    ASSERT_TRUE(ds_.SetStartGeoCoordinates(message));
    EXPECT_EQ(ds_.GetStartLongitude(), 0.7);
    EXPECT_EQ(d.GetDouble(VDescriptionField::StartLatitude), 0.9);  // 500th from the end
}

TEST_F(Access, StartScanLooksAtTheFirstThousandValuesOnly)
{
    const uint64_t n = 1200;
    SetCoordinates(n);
    Floats(LATITUDE, n, 0.25f);
    Floats(LONGITUDE, n, 0.25f);
    const struct {
        uint64_t at;
        bool forward;
        const wchar_t* source;
    } cases[] = {{999, true, L"GPS"}, {1000, true, L"гироскоп"}, {200, false, L"GPS"}, {199, false, L"гироскоп"}};
    for (const auto& c : cases) {
        // Create refills the whole parameter on each pass, which clears the previous case's mark.
        Doubles(GPS_LATITUDE, n, 0.0).GetItem(c.at) = 0.5;
        Doubles(GPS_LONGITUDE, n, 0.0).GetItem(c.at) = 0.5;
        ds_.SetCoordinateDirection(c.forward ? 1 : 0);
        std::wstring message;
        ASSERT_TRUE(ds_.SetStartGeoCoordinates(message));
        // The latitude part starts at a fixed offset in the message, so finding it there names the
        // source.
        EXPECT_EQ(message.find(std::wstring(L"широта - ") + c.source + L" ("), 51u) << c.at << " " << message;
    }
}

TEST_F(Access, MissingStartCoordinatesLeaveTheDescription)
{
    const uint64_t n = 10;
    SetCoordinates(n);
    Doubles(GPS_LATITUDE, n, 0.0);
    // Zero latitude and NaN longitude both count as no measurement, as the messages below show.
    Doubles(GPS_LONGITUDE, n, std::numeric_limits<double>::quiet_NaN());
    const auto before = ds_.GetDescription().GetBytes();
    std::wstring message;
    EXPECT_FALSE(ds_.SetStartGeoCoordinates(message));
    EXPECT_EQ(message, L"В файле отсутствуют измерения широты и долготы");
    // A failure leaves the description's bytes as they were.
    EXPECT_EQ(ds_.GetDescription().GetBytes(), before);

    ds_.GetDoubleParameter(GPS_LATITUDE).GetItem(2) = 1.0;
    EXPECT_FALSE(ds_.SetStartGeoCoordinates(message));
    EXPECT_EQ(message, L"В файле отсутствуют измерения долготы");
    ds_.GetDoubleParameter(GPS_LATITUDE).GetItem(2) = 0.0;
    // The gyroscope's longitude fills the gap, leaving only latitude missing.
    Floats(LONGITUDE, n, 0.3f);
    EXPECT_FALSE(ds_.SetStartGeoCoordinates(message));
    EXPECT_EQ(message, L"В файле отсутствуют измерения широты");
    EXPECT_EQ(ds_.GetDescription().GetBytes(), before);

    // The float longitude answers while the double one is 0.
    ds_.GetDescription().SetFloat(VDescriptionField::StartLongitudeFloat, 0.25f);
    EXPECT_EQ(ds_.GetStartLongitude(), 0.25);
}

TEST_F(Access, PointsCarryTheFrameData)
{
    const auto thrown = [&](int32_t code) {
        try {
            ds_.GetPoint(code, 0);
        } catch (const VSimpleException& e) {
            return e.GetDescription();
        }
        return std::wstring();
    };
    // The checks run in order: coordinates first, then the parameter, then whether the code can be
    // a VParameter at all.
    EXPECT_EQ(thrown(KURS), L"Координта не загружена");
    SetCoordinates(4);
    EXPECT_EQ(thrown(KURS), L"Параметр KURS не загружен");
    EXPECT_EQ(thrown(WAY_COORD), L"Параметр WAY_COORD не может быть возвращен как VParameter");

    VParameter& kurs = Floats(KURS, 4, 0.25f);
    kurs.SetCorrupt(2, true);
    // coord is the ABS_COORD value at the index, 2 m here. Fields with no parameter behind them
    // stay 0.
    VPoint p = ds_.GetPoint(KURS, 2);
    EXPECT_EQ(p.coord, 2.0);
    EXPECT_EQ(p.value, 0.25);
    EXPECT_TRUE(p.corrupt);
    EXPECT_FALSE(p.sideTrack);
    EXPECT_EQ(p.counter, 0);
    EXPECT_EQ(p.latitude, 0);
    EXPECT_EQ(p.time, 0);

    ds_.GetUlongParameter(DPP).Create(4, 0, 77u);
    ds_.MarkChanged(DPP);
    ds_.GetUlongParameter(PPR_FILE_CODE).Create(4, 0, 5u);
    ds_.MarkChanged(PPR_FILE_CODE);
    Doubles(GPS_ALTITUDE, 4, 150.5);
    Floats(TIMESTAMP, 4, 1000.0f);
    // Each field comes from its own parameter at the index. PPR_KADR_CODE was never created, so
    // pprFrameCode stays 0.
    p = ds_.GetPoint(KURS, 1);
    EXPECT_FALSE(p.corrupt);
    EXPECT_EQ(p.counter, 77);
    EXPECT_EQ(p.pprFileCode, 5);
    EXPECT_EQ(p.pprFrameCode, 0);
    EXPECT_EQ(p.altitude, 150.5);
    EXPECT_EQ(p.time, 1000.0);
}

TEST_F(Access, VendorFromTheAddonElseTheOption)
{
    auto options = std::make_shared<VDetectOptions>();
    testing_support::SetOptionValue(*options, L"VPS_VENDOR", L"ОРБЕЛИСК");
    ds_.SetDetectOptions(options);
    // The data set answers by the options it was given, not the program's.
    SetDetectOption(L"VPS_VENDOR", L"Другой");
    EXPECT_EQ(ds_.GetVendor(), L"ОРБЕЛИСК");
    // A vendor in the header addon overrides the option.
    ds_.GetHeaderAddon().SetVpsVendor(L"Завод");
    EXPECT_EQ(ds_.GetVendor(), L"Завод");
}

}  // namespace access_test
