/*
 * Moves the start-of-ride dialog's values between the configuration, the detection options and one
 * record. ReadStartRideSettings fills the record, taking the coordinate flag from the emergency or
 * the normal field. In the emergency case it also forces confirmation on and sets binding to the
 * operator mark. StoreStartRideSettings writes confirmation and trail type in both cases. In the
 * emergency case it then stores only the coordinate flag and the change-of-track button and
 * returns.
 */
#include "mv/core/startridesettings.h"

#include "calclib/acquisition/mvconfig.h"
#include "calclib/options/detectoptions.h"

namespace {

// A stored value outside 0..count-1 falls back to 0: with count 3, a DataSource of 3 or -1 reads
// as 0.
int32_t WithinChoices(int32_t value, int32_t count) { return value >= 0 && value < count ? value : 0; }

void ReadChoices(const VOption& option, std::vector<std::wstring>& choices, size_t& index)
{
    choices.clear();
    for (size_t i = 0; i < option.GetChoiceCount(); ++i)
        choices.push_back(option.GetChoice(i));
    index = option.GetChoiceIndex();
    // An index past the choices reads as 0, and so does any index when there are no choices.
    if (index >= choices.size())
        index = 0;
}

void StoreChoice(VOption& option, size_t index)
{
    // An index the option cannot take is ignored, and the option keeps its current choice.
    if (index < option.GetChoiceCount())
        option.SetChoice(index);
}

}  // namespace

VStartRideSettings ReadStartRideSettings(const VMvConfig& config, const VDetectOptions& options, bool sideTrack,
                                         bool emergency)
{
    VStartRideSettings s;
    s.coordinateChecked = emergency ? config.ExtraChrouteKeepGoing.value : config.SensorCoord.value;
    s.confirmCoord = emergency ? true : config.ConfirmCoord.value;
    // In the emergency dialog binding is 1, whatever StartFromButton holds.
    s.binding = emergency || config.StartFromButton.value ? 1 : 0;
    s.dataSource = WithinChoices(config.DataSource.value, 3);
    s.startMarks = {config.StartKMS.value, config.StartStation.value, config.StartSwitch.value,
                    config.StartPicket.value, config.StartBridge.value};
    s.chrouteButton = WithinChoices(config.ChrouteButton.value, 5);
    s.sideTrack = sideTrack;
    s.typeOfTrail = WithinChoices(config.TypeOfTrail.value, 5);
    s.printGeometry = config.PrintingGeometry.value;
    s.printExtra = config.PrintingExtra.value;
    s.printExtra2330 = config.PrintingExtra2330.value;
    ReadChoices(options.GetOption(L"PASSPORT"), s.passportChoices, s.passport);
    ReadChoices(options.GetOption(L"INSTRUCTION"), s.instructionChoices, s.instruction);
    s.chief = options.GetOption(L"CHIEF").GetValue();
    s.accompanied = options.GetOption(L"ACCOMPANIED").GetValue();
    return s;
}

void StoreStartRideSettings(const VStartRideSettings& s, bool emergency, VMvConfig& config, VDetectOptions& options,
                            bool& sideTrack)
{
    config.ConfirmCoord = s.confirmCoord;
    config.TypeOfTrail = s.typeOfTrail;
    if (emergency) {
        config.ExtraChrouteKeepGoing = s.coordinateChecked;
        config.ChrouteButton = s.chrouteButton;
        return;
    }
    config.SensorCoord = s.coordinateChecked;
    // Only binding 1 sets StartFromButton; any other value clears it.
    config.StartFromButton = s.binding == 1;
    config.DataSource = s.dataSource;
    config.StartKMS = s.startMarks[0];
    config.StartStation = s.startMarks[1];
    config.StartSwitch = s.startMarks[2];
    config.StartPicket = s.startMarks[3];
    config.StartBridge = s.startMarks[4];
    config.PrintingGeometry = s.printGeometry;
    config.PrintingExtra = s.printExtra;
    config.PrintingExtra2330 = s.printExtra2330;
    sideTrack = s.sideTrack;
    StoreChoice(options.GetOption(L"PASSPORT"), s.passport);
    StoreChoice(options.GetOption(L"INSTRUCTION"), s.instruction);
    options.GetOption(L"CHIEF").SetValue(s.chief);
    options.GetOption(L"ACCOMPANIED").SetValue(s.accompanied);
}
