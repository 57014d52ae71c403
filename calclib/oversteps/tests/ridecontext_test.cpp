/*
 * Tests for ResolveRideSettings and MakeRideContext. ResolveRideSettings must map the instruction
 * text to its code and its two flags, and take each switch from the option set that holds it
 * without disturbing the others. MakeRideContext must keep its own copies of the options and throw
 * std::runtime_error when either set is null.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"

namespace ridecontext_test {

namespace {

// The instruction and each switch reach their own field, and only it.
TEST(RideContext, SettingsResolvedFromTheOptionSets)
{
    // Each instruction text comes with the code it resolves to and which of the two flags it sets.
    const struct {
        const wchar_t* instruction;
        int code;
        bool cdi436;
        bool cp617;
    } instructions[] = {
        {L"ЦДИ-436/р", 2, true, false},
        {L"ЦП-617", 3, false, true},
    };
    for (const auto& c : instructions) {
        VDetectOptions detect;
        detect.GetOption(L"INSTRUCTION").SetValue(c.instruction);
        const VRideSettings s = ResolveRideSettings(detect, VCalcOptions());
        EXPECT_EQ(s.instruction, c.code);
        EXPECT_EQ(s.cdi436, c.cdi436);
        EXPECT_EQ(s.cp617, c.cp617);
    }

    const struct {
        const wchar_t* name;
        bool calc;
        // The member pointer lets one loop set and check any of the four fields.
        bool VRideSettings::*field;
    } switches[] = {
        {L"USE_COURSE", false, &VRideSettings::useCourse},
        {L"USE_P50_CORRECTION", false, &VRideSettings::useP50Correction},
        {L"USE_DPP_PPR", true, &VRideSettings::useDppPpr},
        {L"DIFF_WIDTH_USE_PPR", true, &VRideSettings::diffWidthUsePpr},
    };
    for (const auto& c : switches) {
        for (const wchar_t* value : {L"Да", L"Нет"}) {
            SCOPED_TRACE(std::wstring(c.name) + L" " + value);
            VDetectOptions detect;
            VCalcOptions calc;
            (c.calc ? static_cast<VOptionSet&>(calc) : detect).GetOption(c.name).SetValue(value);
            const VRideSettings s = ResolveRideSettings(detect, calc);
            // "Да" must resolve to true and "Нет" to false.
            EXPECT_EQ(s.*c.field, std::wstring(value) == L"Да");
            // The other switches keep what the defaults give.
            const VRideSettings defaults = ResolveRideSettings(VDetectOptions(), VCalcOptions());
            for (const auto& other : switches) {
                if (other.field != c.field) {
                    // Every other switch must equal what the untouched sets give.
                    EXPECT_EQ(s.*other.field, defaults.*other.field);
                }
            }
        }
    }
}

// The context holds copies: changing the sets it was made from afterwards
// changes nothing in it.
TEST(RideContext, HoldsItsOwnCopiesAndNeedsBothSets)
{
    VDetectOptions detect;
    detect.GetOption(L"INSTRUCTION").SetValue(L"ЦДИ-436/р");
    VCalcOptions calc;
    calc.GetOption(L"USE_DPP_PPR").SetValue(L"Да");
    const VRideContext context = MakeRideContext(detect, calc);
    // The original sets change after the context is made, but the context keeps the values it was
    // made from.
    detect.GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    calc.GetOption(L"USE_DPP_PPR").SetValue(L"Нет");
    EXPECT_TRUE(context.detectOptions->IsInstructionCDI436());
    EXPECT_TRUE(context.settings.cdi436);
    EXPECT_TRUE(context.settings.useDppPpr);
    // Situation and correction stay null until someone fills them in.
    EXPECT_EQ(context.situation, nullptr);
    EXPECT_EQ(context.correction.correction, nullptr);

    // A null detect set or a null calc set makes MakeRideContext throw std::runtime_error.
    EXPECT_THROW(MakeRideContext(nullptr, std::make_shared<const VCalcOptions>()), std::runtime_error);
    EXPECT_THROW(MakeRideContext(std::make_shared<const VDetectOptions>(), nullptr), std::runtime_error);
}

}  // namespace

}  // namespace ridecontext_test
