/*
 * Turns channel-strip values into controls of a registry. registerStripTargets walks the parameter
 * kinds and calls registerOne for each strip whose store is present; registerOne fills one
 * descriptor from a row of the kind table and hands it over. The descriptor's getter and setter
 * carry copies of the store pointers, so the models must outlive the registered controls. Reads
 * and writes both go through StripParamCommand.
 */
#include "edit/StripTargets.h"

#include "edit/MixerStripCommands.h"
#include "state/ChannelStripSettings.h"
#include "state/MachineCounts.h"
#include "state/PadGroupModel.h"
#include "state/PadParameterRules.h"

namespace tulo
{
namespace
{
    struct KindRow
    {
        const char* name;
        float minValue, maxValue, defaultValue;
        const char* unit;
    };

    // Indexed by the kind number that also goes to stripParamId and StripParamCommand, so the row
    // order must follow that numbering; a row moved here would give a control another parameter's
    // name and range.
    constexpr KindRow kindRows[numStripParamKinds] = {
        { "Gain", -24.0f, 24.0f, 0.0f, "dB" },
        { "EQ Hi", -12.0f, 12.0f, 0.0f, "dB" },
        { "EQ Hi-Mid", -12.0f, 12.0f, 0.0f, "dB" },
        { "EQ Lo-Mid", -12.0f, 12.0f, 0.0f, "dB" },
        { "EQ Low", -12.0f, 12.0f, 0.0f, "dB" },
        { "Comp", 0.0f, 1.0f, 0.0f, "" },
        { "Fader", 0.0f, maxStripFaderGain, 1.0f, "" },
    };

    constexpr int faderKind = static_cast<int> (StripField::fader);

    // The setter asks this on each move. Pads refuse kind 0 because their strips have no gain, and
    // the master is a single strip, so its index is not looked at.
    bool isValidStrip (const StripTargetStores& stores, int stripType, int index, int kind)
    {
        if (kind < 0 || kind >= numStripParamKinds)
            return false;
        switch (stripType)
        {
            case StripParamCommand::pad: return kind != 0 && stores.pads != nullptr && validPad (index);
            case StripParamCommand::group: return stores.groups != nullptr && PadGroupModel::isValidGroupIndex (index);
            case StripParamCommand::master: return stores.master != nullptr;
            default: return false;
        }
    }
} // namespace

void registerOne (ControlRegistry& registry, const StripTargetStores& stores, int stripType, int index, int kind,
                  std::function<void()> afterChange)
{
    if (kind < 0 || kind >= numStripParamKinds)
        return;
    const auto& row = kindRows[kind];

    ControlDescriptor d;
    const auto key = PadGroupModel::stripParamId (kind).toString();
    switch (stripType)
    {
        // Pad indices count from 0 and group indices from 1, so pad index 0 is shown as "Pad 1"
        // and group index 1 as "Group 1".
        case StripParamCommand::pad:
            d.address = ControlAddress::makeNamed (controlIds::padId (index), key);
            d.name = "Pad " + juce::String (index + 1) + " " + row.name;
            break;
        case StripParamCommand::group:
            d.address = ControlAddress::makeNamed (controlIds::groupId (index), key);
            d.name = "Group " + juce::String (index) + " " + row.name;
            break;
        case StripParamCommand::master:
            d.address = ControlAddress::makeNamed (controlIds::masterId(), key);
            d.name = juce::String ("Master ") + row.name;
            break;
        default: return;
    }
    d.kind = ControlKind::continuous;
    d.minValue = row.minValue;
    d.maxValue = row.maxValue;
    d.defaultValue = row.defaultValue;
    d.unit = row.unit;

    if (stripType == StripParamCommand::master && kind == faderKind)
    {
        // The machine's fader law, so that 64 on a controller is unity gain.
        d.fromNormalised = [] (float n)
        { return gainFromFaderPosition (n * 127.0f); };
        d.toNormalised = [] (float gain)
        { return faderPositionFromGain (gain) / 127.0f; };
    }

    d.getValue = [stores, stripType, index, kind]
    {
        // Pads have no gain, so reading it gives 0 without asking the command.
        if (stripType == StripParamCommand::pad && kind == 0)
            return 0.0f;
        return StripParamCommand::currentValue (stores.pads, stores.groups, stores.master, stripType, index, kind);
    };
    d.setValue = [stores, stripType, index, kind, afterChange = std::move (afterChange)] (float value)
    {
        if (! isValidStrip (stores, stripType, index, kind))
            return;
        // The command is run directly and then dropped, not given to a history, which is why its
        // old and new value can be the same.
        StripParamCommand write (stores.pads, stores.groups, stores.master, stripType, index, kind, value, value);
        write.perform();
        if (afterChange)
            afterChange();
    };
    registry.registerControl (std::move (d));
}

void registerStripTargets (ControlRegistry& registry, const StripTargetStores& stores, std::function<void()> afterChange)
{
    // With all three stores, 32 pads with 6 kinds, 32 groups with 7 and the master with 7 give 192
    // + 224 + 7 = 423 controls.
    for (int kind = 0; kind < numStripParamKinds; ++kind)
    {
        if (stores.pads != nullptr && kind != 0)
            for (int pad = 0; pad < numPads; ++pad)
                registerOne (registry, stores, StripParamCommand::pad, pad, kind, afterChange);
        if (stores.groups != nullptr)
            for (int group = 1; group <= numGroups; ++group)
                registerOne (registry, stores, StripParamCommand::group, group, kind, afterChange);
        if (stores.master != nullptr)
            registerOne (registry, stores, StripParamCommand::master, 0, kind, afterChange);
    }
}
} // namespace tulo
