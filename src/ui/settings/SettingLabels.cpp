/*
 * Turns setting keys into what a settings page shows: a label, a help id and the values a choice
 * offers. Choices come in two shapes, whole numbers and stored text, and a key that a choice
 * function does not handle gets an empty list. The lookup functions then map a stored value to its
 * one-based position in such a list, so the order of the entries decides the ids. Separately, the
 * MIDI device names are searched for a connected APC mini.
 */
#include "ui/settings/SettingLabels.h"

#include "state/Identifiers.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>

namespace tulo
{
namespace
{
    // Built on the first call and then shared by reference, so filling it does not depend on the
    // order in which static objects of different source files are initialised.
    const std::map<juce::Identifier, juce::String>& labelTable()
    {
        namespace id = tulo::ids;
        // Keys must be unique: std::map keeps the first of two entries with the same key and
        // silently drops the second. Labels may repeat, as "Saturation" does for input and output,
        // so a label cannot identify its setting.
        static const std::map<juce::Identifier, juce::String> table {
            { id::inputStageEnabled, "Input Stage (SP-1200)" },
            { id::reverseCrossfader, "Reverse Crossfader" },
            { id::inputSaturationEnabled, "Saturation" },
            { id::inputSlewEnabled, "Slew Limiting" },
            { id::inputPreampNoiseEnabled, "Preamp Noise" },
            { id::inputHfDroopEnabled, "HF Droop" },
            { id::inputPhaseInversionEnabled, "Phase Inversion" },
            { id::inputAntiAliasEnabled, "Anti-Alias Filter" },
            { id::sampleHoldEnabled, "Sample & Hold" },
            { id::dacInlEnabled, "DAC Non-Linearity" },
            { id::carryGlitchEnabled, "Carry Glitch" },
            { id::comparatorDitherEnabled, "LM311 Comparator" },
            { id::settlingEnabled, "Settling" },
            { id::noiseFloorEnabled, "Noise Floor" },
            { id::clockBleedEnabled, "Clock Bleed" },
            { id::dcRemovalEnabled, "DC Removal" },
            { id::outputStageEnabled, "Output Stage (SP-1200)" },
            { id::outputSaturationEnabled, "Saturation" },
            { id::outputSlewEnabled, "Slew Limiting" },
            { id::outputDacInlEnabled, "DAC Nonlinearity (INL)" },
            { id::outputVcaZipperEnabled, "VCA Zipper (8-bit)" },
            { id::outputMixPhaseInvertEnabled, "Mix Phase Invert (180 deg)" },
            { id::outputLowMidVoicingEnabled, "Low-Mid Voicing" },
            { id::outputPresenceDipEnabled, "Presence Dip (10k)" },
            { id::routedChannelsStayInMain, "Routed Groups Stay in Main" },
            { id::sp1200SevenBitPitch, "7bit Semitones" },
            { id::loopRepeats, "Loop Repeats" },
            { id::sp1200SampleRate, "Engine Sample Rate" },
            { id::sp1200Mode, "SP-1200 Mode" },
            { id::engineBitDepth, "Engine Bitrate" },
            { id::zeroCrossingSnapEnabled, "Zero-Crossing Snap" },
            { id::sequencerGridPpq, "Sequencer Resolution" },
            { id::swingResolution, "Swing Resolution" },
            { id::lockPitchOnRecord, "Lock Pitch on Record" },
            { id::loadStockSamplesOnStartup, "Stock Samples" },
            { id::exportSampleRate, "Export Sample Rate" },
            { id::exportBitDepth, "Export Bit Depth" },
            { id::exportRealtimeCapture, "Real-time Capture (Record Beat)" },
            { id::stemsExportMode, "Stems Export" },
            { id::mixerStripOrder, "Mixer Order" },
            { id::metronomeMode, "Mode" },
            { id::metronomeRate, "Rate" },
            { id::metronomeGain, "Gain" },
            { id::countInBars, "Count-In Bars" },
            { id::metronomeSound, "Sound" },
            { id::midiTriggerMode, "Pad Mapping" },
            { id::midiOutputPadMapping, "MIDI Out Pad Mapping" },
            { id::midiClockSendEnabled, "Send MIDI Clock" },
            { id::midiClockSyncSource, "Clock Sync Source" },
            { id::midiBacklightMappedButtons, "Midi Backlight" },
            { id::apcLedColor, "APC mini LED Color" },
            { id::lcdGlare, "LCD Glare" },
            { id::autoPreviewOnSelect, "Auto-Preview on Select" },
            { id::previewGain, "Preview Volume" },
        };
        return table;
    }

    std::vector<SettingChoice> loopRepeatChoices()
    {
        std::vector<SettingChoice> list;
        // Both ends are included and the values have no gaps, so the position in the list equals
        // the value: 7 repeats has choice id 7 and reads "7 (default)".
        for (int repeats = 1; repeats <= 16; ++repeats)
            list.push_back ({ repeats, juce::String (repeats) + (repeats == 7 ? " (default)" : "") });
        return list;
    }

    bool namesApcMini (const juce::String& name)
    {
        // Blanks are dropped and case is ignored, so "APC MINI mk2" becomes "APCMINImk2" and
        // matches. Other separators stay in, so "APC-mini" does not match.
        return name.removeCharacters (" \t\r\n").containsIgnoreCase ("apcmini");
    }
} // namespace

juce::String settingLabel (const juce::Identifier& key)
{
    const auto& table = labelTable();
    const auto found = table.find (key);
    // A key without an entry shows its raw name, so a forgotten label is visible on the page
    // instead of blank.
    return found != table.end() ? found->second : key.toString();
}

juce::String settingHelpId (const juce::Identifier& key)
{
    // Built from the key and not the label, so rewording a label leaves the help id unchanged.
    return "setting." + key.toString();
}

// The number in each entry is what a stored setting is compared with; the text is only for
// display. Texts can be reworded freely, but changing a number means settings stored with the old
// one no longer match.
std::vector<SettingChoice> settingChoices (const juce::Identifier& key)
{
    namespace id = tulo::ids;
    if (key == id::sequencerGridPpq)
        return { { 24, "24 PPQ" }, { 48, "48 PPQ" }, { 96, "96 PPQ" } };
    if (key == id::swingResolution)
        return { { 0, "1/8" }, { 1, "1/16" } };
    if (key == id::loopRepeats)
        return loopRepeatChoices();
    if (key == id::engineBitDepth)
        return { { 6, "6-bit" }, { 8, "8-bit" }, { 12, "12-bit (SP-1200)" }, { 16, "16-bit" }, { 24, "24-bit" } };
    if (key == id::sp1200Mode)
        return { { 0, "Off" }, { 1, "Original" }, { 2, "Reissue" } };
    if (key == id::metronomeMode)
        return { { 0, "Off" }, { 1, "Record Only" }, { 2, "Record + Playback" } };
    if (key == id::metronomeRate)
        return { { 0, "Half" }, { 1, "Quarter" }, { 2, "Eighth" }, { 3, "Sixteenth" } };
    if (key == id::exportSampleRate)
        return { { 44100, "44.1 kHz" }, { 48000, "48 kHz" } };
    if (key == id::exportBitDepth)
        return { { 16, "16-bit" }, { 24, "24-bit" } };
    if (key == id::stemsExportMode)
        return { { 0, "Per Group" }, { 1, "Per Pad" } };
    if (key == id::mixerStripOrder)
        return { { 0, "EQ > Comp" }, { 1, "Comp > EQ" } };
    // Text settings also end up here, since their choices come from settingTextChoices.
    return {};
}

std::vector<SettingTextChoice> settingTextChoices (const juce::Identifier& key)
{
    namespace id = tulo::ids;
    if (key == id::midiTriggerMode)
        return { { "bankRelative", "Bank-Relative (8 pads + bank)" }, { "absolute", "Absolute (32 pads)" } };
    // Same two values as the pad mapping above but in the opposite order. The order matters,
    // because choiceIdForText falls back to the first entry: unknown text gives "absolute" here
    // and "bankRelative" there.
    if (key == id::midiOutputPadMapping)
        return { { "absolute", "Absolute (32 pads)" }, { "bankRelative", "Bank-Relative (8 pads + bank)" } };
    if (key == id::midiClockSyncSource)
        return { { "internal", "Internal" }, { "external", "External (follow MIDI clock)" } };
    if (key == id::apcLedColor)
        return { { "green", "Green" }, { "red", "Red" }, { "yellow", "Yellow" } };
    if (key == id::metronomeSound)
        return { { "classic", "Classic" }, { "sine", "Sine" }, { "square", "Square" }, { "noise", "Noise" }, { "custom", "Custom..." } };
    return {};
}

juce::String normaliseSettingText (const juce::Identifier& key, const juce::String& text)
{
    // For the metronome sound, empty text and "default" both stand for "classic", which has an
    // entry in the choice list. Under other keys the same texts pass through unchanged.
    if (key == tulo::ids::metronomeSound && (text.isEmpty() || text == "default"))
        return "classic";
    return text;
}

// Normalises the stored text first, then looks for an exact, case-sensitive match. For the LED
// colours green, red and yellow, "red" gives 2, while "blue" or "Red" matches nothing and gives 1.
int choiceIdForText (const std::vector<SettingTextChoice>& list, const juce::Identifier& key, const juce::String& storedText)
{
    const auto text = normaliseSettingText (key, storedText);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].value == text)
            return static_cast<int> (i) + 1;
    // Unknown text selects the first choice; 0 is returned only when there is nothing to select.
    return list.empty() ? 0 : 1;
}

// Ids start at 1 because juce::ComboBox reserves 0 for no selection. With the export bit depths 16
// and 24, a stored 24 gives 2.
int choiceIdForValue (const std::vector<SettingChoice>& list, int storedValue)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].value == storedValue)
            return static_cast<int> (i) + 1;
    // Unlike the text lookup, an unknown number does not fall back to the first choice, so a
    // stored 20 for those bit depths gives 0.
    return 0;
}

// A match in either direction is enough, and two empty lists give false.
bool isApcMiniConnected (const juce::StringArray& inputNames, const juce::StringArray& outputNames)
{
    for (const auto& name : inputNames)
        if (namesApcMini (name))
            return true;
    for (const auto& name : outputNames)
        if (namesApcMini (name))
            return true;
    return false;
}

// Asks JUCE for the devices on each call and keeps no result, so a device plugged in or removed is
// noticed only when a caller asks again.
bool isApcMiniConnected()
{
    const auto namesOf = [] (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        juce::StringArray names;
        for (const auto& device : devices)
            names.add (device.name);
        return names;
    };
    const auto inputs = namesOf (juce::MidiInput::getAvailableDevices());
    return isApcMiniConnected (inputs, namesOf (juce::MidiOutput::getAvailableDevices()));
}
} // namespace tulo
