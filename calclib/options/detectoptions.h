#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "calclib/options/optionset.h"

// The decoding modes: instruction, channels and their sources, coordinate
// binding, express thresholds, the car's data, the kilometre sheets and the
// experimental switches (file ".detectoptions"; a ride's data file keeps a
// copy of the text).
//
// The queries take no lock and allocate nothing: each is one look-up by a
// constant key hash and a comparison with a constant value hash. A ride
// queries its own copy or a snapshot (VSingleton<VDetectOptions>::Snapshot).
class VDetectOptions : public VOptionSet {
public:
    static constexpr const char* kClassName = "class VDetectOptions";
    static constexpr const wchar_t* kFileName = L".detectoptions";

    VDetectOptions();
    explicit VDetectOptions(const std::wstring& path);

    void BuildOptions();

    bool IsInstructionCP617() const;
    bool IsInstructionCDI436() const;

    bool UseCurv() const;
    bool UseLevel() const;
    bool UsePitLeft() const;
    bool UsePitRight() const;
    bool UseRichLeft() const;
    bool UseRichRight() const;
    bool UseZazorLeft() const;
    bool UseZazorRight() const;
    bool UseMagZazorLeft() const;
    bool UseMagZazorRight() const;
    bool UseTempLeft() const;
    bool UseTempRight() const;
    bool UseButtStrapLeft() const;
    bool UseButtStrapRight() const;

    // The gauge channel of WIDTH_SOURCE is switched on.
    bool UseWidth() const;
    // The side's wear channel of WEAR_SOURCE is switched on.
    bool UseWearLeft() const;
    bool UseWearRight() const;

    bool UsePassport() const;
    bool IsPassportAuto() const;
    bool IsPassportZalvirCurves() const;
    bool IsPassportEkasuiCurves() const;
    bool IsPassportDiCurves() const;

    // True for every value but "Нет".
    bool UseCoordCorrectionGps() const;
    bool UseCoordCorrectionRfid() const;

    float GetExpressWidenThreshold() const;
    float GetExpressNarrowThreshold() const;
    float GetExpressWearThreshold() const;
    float GetExpressZazorThreshold() const;

    // The kilometre sheets draw deviations of degree 1, the deviations of the
    // standard deviation (СКО) on control sections, and the records of
    // switched-off channels.
    bool ShowDegree1Geometry() const;
    bool ShowControlSectionSko() const;
    bool ShowFallbackOversteps() const;

    double GetScale() const;
    double GetExtraChannelScale() const;
    double GetGeometryChannelScale() const;

private:
    bool Is(uint64_t key, uint64_t value) const { return GetOptionByHash(key).IsValueHash(value); }
    bool IsYes(uint64_t key) const { return GetOptionByHash(key).IsYes(); }
    // 0 "основной", 1 "дополнительный 1", 2 "дополнительный 2".
    int GetScaleIndex() const;
};

// The instruction codes that deviation records, kilometres and curves carry:
// 1 "ЦП-515", 3 "ЦП-617", 2 "ЦДИ-436/р", 0 any other value.
// The code of the named option of the set; the set's own error when it has
// no such option. Allocates nothing.
int GetInstructionCode(const VOptionSet& options, const std::wstring& optionName);
// The same of the process-wide decoding modes as last published; their
// not-initialised error before they are loaded.
int GetInstructionCode(const std::wstring& optionName);
// The name of an instruction code: "ЦП-515", "ЦДИ-436/р", "ЦП-617", else
// "Неизвестно".
std::wstring GetInstructionName(int code);
// Stored records keep only the three known codes; any other value reads and
// writes as 0, so a damaged field never passes for an instruction.
int FromStoredInstructionCode(int64_t stored);
int ToStoredInstructionCode(int code);

// A ride's own values of "INSTRUCTION" and "PASSPORT", which the
// registration system's start packet gives for the ride it starts; unset:
// as the options say. They reach the ride's copy of the options only, never
// the process-wide set.
struct VRideOptionChoice {
    std::optional<std::wstring> instruction;
    std::optional<std::wstring> passport;

    bool IsEmpty() const { return !instruction && !passport; }
    // These values, with over's where over sets them.
    VRideOptionChoice With(const VRideOptionChoice& over) const;
    bool operator==(const VRideOptionChoice&) const = default;
};

// The options with the choice's values: a copy of them when the choice sets
// anything, else the same object. options null: "Null pointer".
std::shared_ptr<const VDetectOptions> ApplyRideChoice(std::shared_ptr<const VDetectOptions> options,
                                                      const VRideOptionChoice& choice);
