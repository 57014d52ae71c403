/*
 * Builds the XML record of one overstep for export and the name of the file it is written to. The
 * constructor keeps the way, the overstep shared with its owner, the ride and creation times and a
 * position turned from radians to degrees. ToXml writes a header from the way and the detection
 * options, then one Incident element from the overstep, passing each free text through Attr. The
 * creation time yields the record identifier, the package identifier and part of the file name.
 */
#include "reportlib/ekasuiincident.h"

#include <libxml/entities.h>
#include <libxml/globals.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/singleton.h"
#include "baselib/textescape.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_types.h"

namespace {

constexpr double kPi = 3.141592653589793;

bool NeedsEscape(wchar_t c)
{
    return c == L'&' || c == L'<' || c == L'>' || c == L'"' || c == L'\t' || c == L'\n' || c == L'\r' || !IsXmlChar(c);
}

// An attribute value as the document carries it: a text without markup
// characters goes in as it is; otherwise libxml2 escapes it, a character XML
// cannot carry becomes U+FFFD, and tabs and line feeds become character
// references so that a reader gets them back instead of blanks.
std::wstring Attr(const std::wstring& text)
{
    bool plain = true;
    for (wchar_t c : text) {
        // One character needing care sends the whole text down the escaping path; text with none
        // is returned untouched.
        if (NeedsEscape(c)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    // Characters XML cannot carry are replaced before the UTF-8 conversion, so libxml2 only
    // receives text it may write.
    std::wstring clean = text;
    for (wchar_t& c : clean) {
        if (!IsXmlChar(c))
            c = L'\xFFFD';
    }
    const std::string utf8 = WStringToUtf8(clean);
    // The encoded buffer belongs to the caller and is freed with xmlFree; a null result leaves
    // escaped empty, so the attribute comes out empty.
    xmlChar* encoded = xmlEncodeSpecialChars(nullptr, reinterpret_cast<const xmlChar*>(utf8.c_str()));
    std::string escaped;
    if (encoded) {
        for (const xmlChar* p = encoded; *p; ++p) {
            // Any tab or line feed still present after libxml2's escaping becomes a numeric
            // reference here.
            if (*p == '\t')
                escaped += "&#9;";
            else if (*p == '\n')
                escaped += "&#10;";
            else
                escaped += static_cast<char>(*p);
        }
        xmlFree(encoded);
    }
    return Utf8ToWString(escaped);
}

std::wstring Num(double value)
{
    std::wostringstream out;
    // Default stream formatting keeps six significant digits, so 1234.5678 is written as 1234.57.
    out << value;
    return out.str();
}

std::wstring DateText(const VTime& t)
{
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%02i.%02i.%04i", t.day, t.month, t.year);
    return buf;
}

// The lowest restriction speed that is set; the first entry's when none is,
// -1 for an empty set.
int32_t LowestRestriction(const VSpeeds& speeds)
{
    if (speeds.empty())
        return VSpeed::NotSet;
    // lowest starts from the first entry so that a set with no set speed still returns that
    // entry's value; found lets the first set speed replace it even when larger. Entries unset,
    // 80, 60 give 80 then 60.
    int32_t lowest = speeds.begin()->second.GetValue();
    bool found = false;
    for (const auto& [category, speed] : speeds) {
        if (speed.IsSet() && (!found || speed.GetValue() < lowest)) {
            lowest = speed.GetValue();
            found = true;
        }
    }
    return lowest;
}

std::wstring Option(const VDetectOptions& options, const wchar_t* name)
{
    return options.GetOption(name).GetValue();
}

}  // namespace

// Delegates with a default-constructed VTime as the creation time.
VEkasuiIncident::VEkasuiIncident(const VEkasuiWay& way, std::shared_ptr<const VBasicOverstep> overstep,
                                 const VTime& rideDate, const VEkasuiPosition& position, uint64_t packageNum,
                                 int32_t specialization, int32_t wayType)
    : VEkasuiIncident(way, std::move(overstep), rideDate, position, packageNum, specialization, wayType, VTime())
{
}

// Angles are stored in degrees; a latitude of 1.0 radian becomes about 57.2958.
VEkasuiIncident::VEkasuiIncident(const VEkasuiWay& way, std::shared_ptr<const VBasicOverstep> overstep,
                                 const VTime& rideDate, const VEkasuiPosition& position, uint64_t packageNum,
                                 int32_t specialization, int32_t wayType, const VTime& created)
    : created_(created),
      rideDate_(rideDate),
      way_(way),
      overstep_(std::move(overstep)),
      latitude_(position.latitude * 180.0 / kPi),
      longitude_(position.longitude * 180.0 / kPi),
      extra_(position.extra),
      latitudeValid_(position.latitudeValid),
      longitudeValid_(position.longitudeValid),
      packageNum_(packageNum),
      specialization_(specialization),
      wayType_(wayType)
{
}

std::wstring VEkasuiIncident::GetStatusText(int32_t status)
{
    switch (status) {
    case EXPORT_NONE: return L"Не экспортировалось";
    case EXPORT_RUNNING: return L"Экспортируется";
    case EXPORT_FAILED: return L"Сбой";
    case EXPORT_WEB: return L"Экспортировано (web)";
    case EXPORT_FTP: return L"Экспортировано (ftp)";
    case EXPORT_DISABLED: return L"Загрузка отключена";
    // Any unknown status gives an empty text.
    default: return std::wstring();
    }
}

std::wstring VEkasuiIncident::GetWayLabel() const
{
    return way_.dirText + L"-" + way_.wayText;
}

std::wstring VEkasuiIncident::ToXml() const
{
    // Uses the current snapshot of the detection options and a default VTime as the decode date.
    return ToXml(*VSingleton<VDetectOptions>::Snapshot(), VTime());
}

std::wstring VEkasuiIncident::ToXml(const VDetectOptions& options, const VTime& today) const
{
    const VBasicOverstep& o = *overstep_;
    // Escaped once, then written twice, as carID and decodePlaceID.
    const std::wstring carId = Attr(Option(options, L"VPS_EKASUI"));
    // The receiver tells incidents apart by the moment they were made.
    const VTime& t = created_;
    wchar_t recId[40];
    // Year, month, day, hour, minute and second, then milliseconds padded to four, so 18 digits
    // when every field fits its width.
    std::swprintf(recId, 40, L"%04i%02i%02i%02i%02i%02i%04i", t.year, t.month, t.day, t.hour, t.minute, t.second,
                  t.millisecond);
    wchar_t timeText[40];
    std::swprintf(timeText, 40, L"%02i.%02i.%04i %02i:%02i:%02i", t.day, t.month, t.year, t.hour, t.minute, t.second);
    std::wostringstream packageId;
    // The ToTimeT value times 100000 plus the package number, in hexadecimal: 1000 and package 7
    // give 100000007, written 5f5e107.
    packageId << std::hex << static_cast<int64_t>(t.ToTimeT() * 100000 + static_cast<int64_t>(packageNum_));

    const std::wstring rideDate = DateText(rideDate_);
    std::wstring x;
    x.reserve(1024);
    x += L"<?xml version=\"1.0\"?>\n";
    x += L"<OutFile nsiver=\"" + rideDate + L"\">\n";
    x += L"<header Manufacture=\"";
    // Manufacture is 5 for one particular VPS_VENDOR value and 1 for every other.
    x += Option(options, L"VPS_VENDOR") == L"ОРБЕЛИСК" ? L"5" : L"1";
    x += L"\"\n";
    x += L"\tPackageID=\"" + packageId.str() + L"\"\n";
    x += L"\tPackageNum=\"" + std::to_wstring(packageNum_) + L"\"\n";
    x += L"\tSiteID=\"" + Attr(way_.siteId) + L"\"\n";
    x += L"\tcarID=\"" + carId + L"\"\n";
    x += L"\tsoft=\"ПО Мирвал\"\n";
    x += L"\trunDate=\"" + rideDate + L"\"\n";
    x += L"\tdecodeDate=\"" + DateText(today) + L"\"\n";
    x += L"\tdecoder=\"" + Attr(Option(options, L"CHIEF")) + L"\"\n";
    x += L"\tdecodePlaceID=\"" + carId + L"\"\n";
    x += L"\tpathType=\"";
    // pathType is 0 only for way type 2.
    x += wayType_ == 2 ? L"0" : L"1";
    x += L"\"\n";
    x += L"\tpathID=\"" + Attr(way_.ekasuiCode) + L"\"\n";
    x += L"\tpathText=\"" + Attr(way_.wayText) + L"\">\n";
    x += L"</header>\n\n";
    x += L"<Incident recID=\"";
    x += recId;
    x += L"\"\n";
    x += L"\ttime=\"";
    x += timeText;
    x += L"\"\n";
    x += L"\tstartKM=\"" + std::to_wstring(o.GetWayCoord().km) + L"\"\n";
    // The cast truncates the metre value toward zero instead of rounding it.
    x += L"\tstartM=\"" + std::to_wstring(static_cast<int64_t>(o.GetWayCoord().m)) + L"\"\n";
    x += L"\tspan=\"0\"\n";
    // defectID is left out for type 0, while Degree and SpeedLimit below are written empty when
    // they have no value.
    if (o.GetType() != 0)
        x += L"\tdefectID=\"" + Attr(GetOverstepClassifierCode(o.GetType())) + L"\"\n";
    x += L"\tDegree=\"";
    if (o.GetDegree() != 0)
        x += std::to_wstring(static_cast<uint64_t>(o.GetDegree()));
    x += L"\"\n";
    x += L"\tSpeedLimit=\"";
    if (o.RestrictsSpeed())
        x += std::to_wstring(LowestRestriction(o.GetRestrictedSpeeds()));
    x += L"\"\n";
    x += L"\tLength=\"" + Num(o.GetLength()) + L"\"\n";
    // Amplitude is the excess of the absolute value over the norm.
    x += L"\tAmplitude=\"" + Num(o.GetAbsValue() - o.GetNorm()) + L"\"\n";
    x += L"\tAbsolute=\"" + Num(o.GetAbsValue()) + L"\"\n";
    x += L"\tCount=\"" + std::to_wstring(o.GetAmount()) + L"\"\n";
    x += L"\tIgnore=\"";
    x += o.IsExcluded() ? L"1" : L"0";
    x += L"\"\n";
    x += L"\tSpecialization=\"";
    // Any specialization other than 0 or 1 is written as 2.
    x += specialization_ == 0 ? L"0" : specialization_ == 1 ? L"1" : L"2";
    x += L"\"\n";
    // Fixed to six decimals in a field at least nine wide, so 5.5 becomes " 5.500000" with one
    // leading blank.
    if (HasPosition()) {
        std::wostringstream lat;
        lat << std::fixed << std::setprecision(6) << std::setw(9) << latitude_;
        std::wostringstream lon;
        lon << std::fixed << std::setprecision(6) << std::setw(9) << longitude_;
        x += L"\tLat=\"" + lat.str() + L"\"\n";
        x += L"\tLon=\"" + lon.str() + L"\"\n";
    }
    // Base64 is always written empty.
    x += L"\tBase64=\"\">\n";
    x += L"</Incident>\n";
    x += L"</OutFile>\n";
    return x;
}

std::wstring VEkasuiIncident::GetFileName() const
{
    const VBasicOverstep& o = *overstep_;
    const VTime& t = created_;
    wchar_t timeText[40];
    // Seconds only: unlike recId, the milliseconds are not part of the name.
    std::swprintf(timeText, 40, L"%04i-%02i-%02i %02i.%02i.%02i", t.year, t.month, t.day, t.hour, t.minute, t.second);
    std::wstring name = GetWayLabel() + L" " + std::to_wstring(o.GetWayCoord().km) + L"KM " +
                        std::to_wstring(static_cast<int64_t>(o.GetWayCoord().m)) + L"M " + o.GetTypeText() + L" " +
                        std::to_wstring(static_cast<uint64_t>(o.GetDegree())) + L" " + Num(o.GetAbsValue()) + L" " +
                        Num(o.GetLength()) + L" " + timeText + L".xml";
    // A line break in a name would end an FTP command early.
    for (wchar_t& c : name) {
        // Every character below U+0020, and U+007F, becomes an underscore before MakeValidFileName
        // runs.
        if (static_cast<uint32_t>(c) < 0x20 || c == 0x7F)
            c = L'_';
    }
    MakeValidFileName(name);
    return name;
}
