/*
 * Builds the detection options from their table and answers the detector's questions about them.
 * Each option is read by a hash of its name and list values are compared by hash, with most hashes
 * computed at compile time through H. A switch tied to a data source (width, wear) holds only when
 * the matching USE flag agrees with the chosen source. Instruction codes are mapped between option
 * values, stored integers and names. ApplyRideChoice overrides instruction and passport on a
 * private copy of shared options for one ride.
 */
#include "calclib/options/detectoptions.h"

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/options/optiontables.h"

namespace {

// Keys and values hashed when the program is compiled.
consteval uint64_t H(std::wstring_view text) { return HashName(text); }

constexpr uint64_t kInstruction = H(L"INSTRUCTION");
constexpr uint64_t kCP617 = H(L"ЦП-617");
constexpr uint64_t kCDI436 = H(L"ЦДИ-436/р");
constexpr uint64_t kCP515 = H(L"ЦП-515");

constexpr uint64_t kPassport = H(L"PASSPORT");
constexpr uint64_t kPassportDi = H(L"кривые ДИ");
constexpr uint64_t kPassportEkasui = H(L"кривые ЕКАСУИ");
constexpr uint64_t kPassportZalvir = H(L"кривые ЗАЛВИР");
constexpr uint64_t kPassportAuto = H(L"автоматический выбор");

constexpr uint64_t kWidthSource = H(L"WIDTH_SOURCE");
constexpr uint64_t kWearSource = H(L"WEAR_SOURCE");
constexpr uint64_t kStandard = H(L"стандарт");
constexpr uint64_t kFront = H(L"спереди");
constexpr uint64_t kBack = H(L"сзади");
constexpr uint64_t kPpr = H(L"ППР");
constexpr uint64_t kAuto = H(L"авто");
constexpr uint64_t kPprWorkingEdge = H(L"ППР по рабочей грани");

constexpr uint64_t kScale = H(L"SCALE");
constexpr uint64_t kScaleExtra1 = H(L"дополнительный 1");
constexpr uint64_t kScaleExtra2 = H(L"дополнительный 2");

}  // namespace

VDetectOptions::VDetectOptions()
{
    BuildOptions();
}

// Delegating to the default constructor builds every option before SetPath and ReadFrom run.
VDetectOptions::VDetectOptions(const std::wstring& path) : VDetectOptions()
{
    SetPath(path);
    ReadFrom(path);
}

void VDetectOptions::BuildOptions()
{
    BuildOptionSet(*this, GetDetectOptionTable());
}

// Each holds only for that exact INSTRUCTION value, so under ЦП-515 both are false.
bool VDetectOptions::IsInstructionCP617() const { return Is(kInstruction, kCP617); }
bool VDetectOptions::IsInstructionCDI436() const { return Is(kInstruction, kCDI436); }

// H is consteval, so each name below is hashed while compiling, not on each call.
bool VDetectOptions::UseCurv() const { return IsYes(H(L"USE_CURV")); }
bool VDetectOptions::UseLevel() const { return IsYes(H(L"USE_LEVEL")); }
bool VDetectOptions::UsePitLeft() const { return IsYes(H(L"USE_PIT_LEFT")); }
bool VDetectOptions::UsePitRight() const { return IsYes(H(L"USE_PIT_RIGHT")); }
bool VDetectOptions::UseRichLeft() const { return IsYes(H(L"USE_RICH_LEFT")); }
bool VDetectOptions::UseRichRight() const { return IsYes(H(L"USE_RICH_RIGHT")); }
bool VDetectOptions::UseZazorLeft() const { return IsYes(H(L"USE_ZAZOR_LEFT")); }
bool VDetectOptions::UseZazorRight() const { return IsYes(H(L"USE_ZAZOR_RIGHT")); }
bool VDetectOptions::UseMagZazorLeft() const { return IsYes(H(L"USE_MAG_ZAZOR_LEFT")); }
bool VDetectOptions::UseMagZazorRight() const { return IsYes(H(L"USE_MAG_ZAZOR_RIGHT")); }
bool VDetectOptions::UseTempLeft() const { return IsYes(H(L"USE_TEMP_LEFT")); }
bool VDetectOptions::UseTempRight() const { return IsYes(H(L"USE_TEMP_RIGHT")); }
bool VDetectOptions::UseButtStrapLeft() const { return IsYes(H(L"USE_BUTT_STRAP_LEFT")); }
bool VDetectOptions::UseButtStrapRight() const { return IsYes(H(L"USE_BUTT_STRAP_RIGHT")); }

// Which USE flag counts depends on WIDTH_SOURCE: "стандарт" needs USE_WIDTH, "спереди"
// USE_WIDTH_FRONT, "сзади" USE_WIDTH_BACK, "ППР" USE_WIDTH_PPR, and "авто" both front and back.
// Any other source gives false.
bool VDetectOptions::UseWidth() const
{
    const VOption& source = GetOptionByHash(kWidthSource);
    return (IsYes(H(L"USE_WIDTH")) && source.IsValueHash(kStandard)) ||
           (IsYes(H(L"USE_WIDTH_FRONT")) && source.IsValueHash(kFront)) ||
           (IsYes(H(L"USE_WIDTH_BACK")) && source.IsValueHash(kBack)) ||
           (IsYes(H(L"USE_WIDTH_PPR")) && source.IsValueHash(kPpr)) ||
           (IsYes(H(L"USE_WIDTH_FRONT")) && IsYes(H(L"USE_WIDTH_BACK")) && source.IsValueHash(kAuto));
}

// The same rule for wear: the flag for the chosen WEAR_SOURCE must be Yes, and a source outside
// these three gives false.
bool VDetectOptions::UseWearLeft() const
{
    const VOption& source = GetOptionByHash(kWearSource);
    return (IsYes(H(L"USE_WEAR_LEFT")) && source.IsValueHash(kStandard)) ||
           (IsYes(H(L"USE_WEAR_INT_LEFT_PPR")) && source.IsValueHash(kPprWorkingEdge)) ||
           (IsYes(H(L"USE_WEAR_LEFT_PPR")) && source.IsValueHash(kPpr));
}

bool VDetectOptions::UseWearRight() const
{
    const VOption& source = GetOptionByHash(kWearSource);
    return (IsYes(H(L"USE_WEAR_RIGHT")) && source.IsValueHash(kStandard)) ||
           (IsYes(H(L"USE_WEAR_INT_RIGHT_PPR")) && source.IsValueHash(kPprWorkingEdge)) ||
           (IsYes(H(L"USE_WEAR_RIGHT_PPR")) && source.IsValueHash(kPpr));
}

// Any of the four passport sources turns passports on, the automatic choice included; any other
// value turns them off.
bool VDetectOptions::UsePassport() const
{
    const VOption& p = GetOptionByHash(kPassport);
    return p.IsValueHash(kPassportZalvir) || p.IsValueHash(kPassportDi) || p.IsValueHash(kPassportEkasui) ||
           p.IsValueHash(kPassportAuto);
}

bool VDetectOptions::IsPassportAuto() const { return Is(kPassport, kPassportAuto); }
bool VDetectOptions::IsPassportZalvirCurves() const { return Is(kPassport, kPassportZalvir); }
bool VDetectOptions::IsPassportEkasuiCurves() const { return Is(kPassport, kPassportEkasui); }
bool VDetectOptions::IsPassportDiCurves() const { return Is(kPassport, kPassportDi); }

// On unless the option is No, so an unexpected value leaves correction on.
bool VDetectOptions::UseCoordCorrectionGps() const
{
    return !GetOptionByHash(H(L"COORDINATES_CORRECTION_GPS")).IsNo();
}

bool VDetectOptions::UseCoordCorrectionRfid() const
{
    return !GetOptionByHash(H(L"COORDINATES_CORRECTION_RFID")).IsNo();
}

float VDetectOptions::GetExpressWidenThreshold() const
{
    return GetOptionByHash(H(L"EXPRESS_WIDEN_THRESHOLD")).GetFloat();
}

float VDetectOptions::GetExpressNarrowThreshold() const
{
    return GetOptionByHash(H(L"EXPRESS_NARROW_THRESHOLD")).GetFloat();
}

float VDetectOptions::GetExpressWearThreshold() const
{
    return GetOptionByHash(H(L"EXPRESS_WEAR_THRESHOLD")).GetFloat();
}

float VDetectOptions::GetExpressZazorThreshold() const
{
    return GetOptionByHash(H(L"EXPRESS_ZAZOR_THRESHOLD")).GetFloat();
}

bool VDetectOptions::ShowDegree1Geometry() const { return IsYes(H(L"SHOW_DEGREE1_GEOMETRY")); }
bool VDetectOptions::ShowControlSectionSko() const { return IsYes(H(L"SHOW_CONTROL_SECTION_SKO")); }
bool VDetectOptions::ShowFallbackOversteps() const { return IsYes(H(L"SHOW_FALLBACK_OVERSTEPS")); }

// 0 for any value but the two extra scales, which keeps the index within the three-entry tables
// below.
int VDetectOptions::GetScaleIndex() const
{
    const VOption& scale = GetOptionByHash(kScale);
    if (scale.IsValueHash(kScaleExtra1))
        return 1;
    if (scale.IsValueHash(kScaleExtra2))
        return 2;
    return 0;
}

// Indexed by GetScaleIndex: the standard scale gives 40, extra 1 gives 20, and extra 2 gives 40
// again.
double VDetectOptions::GetScale() const
{
    static constexpr double kValues[] = {40.0, 20.0, 40.0};
    return kValues[GetScaleIndex()];
}

double VDetectOptions::GetExtraChannelScale() const
{
    static constexpr double kValues[] = {20.0, 10.0, 10.0};
    return kValues[GetScaleIndex()];
}

double VDetectOptions::GetGeometryChannelScale() const
{
    static constexpr double kValues[] = {40.0, 20.0, 20.0};
    return kValues[GetScaleIndex()];
}

// Codes are 1 for ЦП-515, 2 for ЦДИ-436/р, 3 for ЦП-617 and 0 for anything else, matching
// GetInstructionName and the stored range 1–3.
int GetInstructionCode(const VOptionSet& options, const std::wstring& optionName)
{
    const VOption& option = options.GetOption(optionName);
    if (option.IsValueHash(kCP515))
        return 1;
    if (option.IsValueHash(kCP617))
        return 3;
    if (option.IsValueHash(kCDI436))
        return 2;
    return 0;
}

// Reads the named option from the VDetectOptions snapshot held by VSingleton.
int GetInstructionCode(const std::wstring& optionName)
{
    return GetInstructionCode(*VSingleton<VDetectOptions>::Snapshot(), optionName);
}

// Any code outside 1–3, 0 included, gives the unknown name.
std::wstring GetInstructionName(int code)
{
    switch (code) {
    case 1: return L"ЦП-515";
    case 2: return L"ЦДИ-436/р";
    case 3: return L"ЦП-617";
    default: return L"Неизвестно";
    }
}

// Values outside 1–3, including negative ones and ones past int's range, become 0, so the cast
// never truncates. For example, 2 stays 2 and 7 becomes 0.
int FromStoredInstructionCode(int64_t stored)
{
    return stored >= 1 && stored <= 3 ? static_cast<int>(stored) : 0;
}

// The same range rule on the way out, so this yields only 0 to 3.
int ToStoredInstructionCode(int code)
{
    return FromStoredInstructionCode(code);
}

// A field set in over replaces this one's, and an unset field keeps the value here, so a later
// choice layers over an earlier one.
VRideOptionChoice VRideOptionChoice::With(const VRideOptionChoice& over) const
{
    VRideOptionChoice result = *this;
    if (over.instruction)
        result.instruction = over.instruction;
    if (over.passport)
        result.passport = over.passport;
    return result;
}

// A null pointer throws. An empty choice returns the given pointer itself, sharing the object.
// Otherwise a new VDetectOptions copied from it takes the ride's values, leaving the shared
// original unchanged.
std::shared_ptr<const VDetectOptions> ApplyRideChoice(std::shared_ptr<const VDetectOptions> options,
                                                      const VRideOptionChoice& choice)
{
    if (!options)
        throw MakeNullPointerError(__FILE__, __LINE__);
    if (choice.IsEmpty())
        return options;
    auto own = std::make_shared<VDetectOptions>(*options);
    // A value outside the option's list becomes its default; the log then
    // says what the ride runs by, not only what the start asked for.
    const auto apply = [&own](const wchar_t* name, const std::wstring& asked) {
        VOption& option = own->GetOption(name);
        option.SetValue(asked);
        if (option.GetValue() != asked)
            VLogStream(VLOG_WARN) << L"Значение «" << asked << L"» параметра " << name
                                  << L" не входит в список допустимых; проезд выполняется по «"
                                  << option.GetValue() << L"»";
    };
    // Instruction and passport are applied independently; a choice with only one of them leaves
    // the other as copied.
    if (choice.instruction)
        apply(L"INSTRUCTION", *choice.instruction);
    if (choice.passport)
        apply(L"PASSPORT", *choice.passport);
    return own;
}
