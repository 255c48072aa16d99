/*
 * Lays a project's own settings over the running engine and later puts back what the engine held
 * before. A table with one row for each key decides how its value is converted, saved and written.
 * On apply, the live value goes into the slot with the row's index before the project's value is
 * written; restore sends the filled slots back through the same write function, so follow-up calls
 * run in both directions. The engine is held by plain pointer from apply until restore, and has to
 * live that long.
 */
#include "project/format/EmbeddedSettingsScope.h"

#include "project/format/RepairReport.h"
#include "state/Identifiers.h"

#include <cmath>

namespace tulo::project
{
namespace
{
    using Flag = EngineSettingsTarget::Flag;

    /** How a key reaches the engine. */
    enum class Route
    {
        engineFlag, // the engine's live value
        lowMidVoicing,
        presenceDip,
        // Both saved and written through the voice host's own accessors, so the row's flag plays
        // no part.
        voiceHostRouting,
        dcRemoval,
        // One saved flag serves both: the engine's value is what gets remembered, and restoring
        // writes it to the engine and the voice host.
        sevenBitPitch, // the engine's value and the voice host's copy
        sampleRate,
        mode,
        bitDepth,
        previewGain,
        metronomeSound,
    };

    /** What runs after the value is written, on apply and on restore alike. */
    enum class FollowUp
    {
        none,
        bitDepthGated,
        inputStage,
    };

    // A row's position is also the index of its slot in saved, and rows are applied and restored
    // in table order. The metronome row has to stay last, because apply leaves the last row out of
    // its loop over the engine node.
    struct Row
    {
        const juce::Identifier& key;
        Route route;
        // Read for engineFlag, lowMidVoicing, presenceDip, dcRemoval and sevenBitPitch, so a row
        // on one of those routes must name its own flag here. The other routes ignore it.
        Flag flag; // the live value that is saved, for the boolean keys
        FollowUp followUp;
    };

    // clang-format off
    const Row rows[EmbeddedSettingsScope::numKeys] = {
        { ids::outputStageEnabled,          Route::engineFlag,       Flag::outputStageEnabled,          FollowUp::bitDepthGated },
        { ids::outputSaturationEnabled,     Route::engineFlag,       Flag::outputSaturationEnabled,     FollowUp::none },
        { ids::outputSlewEnabled,           Route::engineFlag,       Flag::outputSlewEnabled,           FollowUp::none },
        { ids::outputDacInlEnabled,         Route::engineFlag,       Flag::outputDacInlEnabled,         FollowUp::bitDepthGated },
        { ids::outputVcaZipperEnabled,      Route::engineFlag,       Flag::outputVcaZipperEnabled,      FollowUp::bitDepthGated },
        { ids::outputMixPhaseInvertEnabled, Route::engineFlag,       Flag::outputMixPhaseInvertEnabled, FollowUp::none },
        { ids::outputLowMidVoicingEnabled,  Route::lowMidVoicing,    Flag::outputLowMidVoicingEnabled,  FollowUp::none },
        { ids::outputPresenceDipEnabled,    Route::presenceDip,      Flag::outputPresenceDipEnabled,    FollowUp::none },
        { ids::routedChannelsStayInMain,    Route::voiceHostRouting, Flag::outputStageEnabled,          FollowUp::none },
        { ids::inputStageEnabled,           Route::engineFlag,       Flag::inputStageEnabled,           FollowUp::inputStage },
        { ids::inputSaturationEnabled,      Route::engineFlag,       Flag::inputSaturationEnabled,      FollowUp::inputStage },
        { ids::inputSlewEnabled,            Route::engineFlag,       Flag::inputSlewEnabled,            FollowUp::inputStage },
        { ids::inputPreampNoiseEnabled,     Route::engineFlag,       Flag::inputPreampNoiseEnabled,     FollowUp::inputStage },
        { ids::inputHfDroopEnabled,         Route::engineFlag,       Flag::inputHfDroopEnabled,         FollowUp::inputStage },
        { ids::inputPhaseInversionEnabled,  Route::engineFlag,       Flag::inputPhaseInversionEnabled,  FollowUp::inputStage },
        { ids::inputAntiAliasEnabled,       Route::engineFlag,       Flag::inputAntiAliasEnabled,       FollowUp::inputStage },
        { ids::sampleHoldEnabled,           Route::engineFlag,       Flag::sampleHoldEnabled,           FollowUp::inputStage },
        { ids::dacInlEnabled,               Route::engineFlag,       Flag::dacInlEnabled,               FollowUp::inputStage },
        { ids::carryGlitchEnabled,          Route::engineFlag,       Flag::carryGlitchEnabled,          FollowUp::inputStage },
        { ids::comparatorDitherEnabled,     Route::engineFlag,       Flag::comparatorDitherEnabled,     FollowUp::inputStage },
        { ids::settlingEnabled,             Route::engineFlag,       Flag::settlingEnabled,             FollowUp::inputStage },
        { ids::noiseFloorEnabled,           Route::engineFlag,       Flag::noiseFloorEnabled,           FollowUp::inputStage },
        { ids::clockBleedEnabled,           Route::engineFlag,       Flag::clockBleedEnabled,           FollowUp::inputStage },
        { ids::dcRemovalEnabled,            Route::dcRemoval,        Flag::dcRemovalEnabled,            FollowUp::none },
        { ids::sp1200SevenBitPitch,         Route::sevenBitPitch,    Flag::sp1200SevenBitPitch,         FollowUp::none },
        { ids::sp1200SampleRate,            Route::sampleRate,       Flag::outputStageEnabled,          FollowUp::none },
        { ids::sp1200Mode,                  Route::mode,             Flag::outputStageEnabled,          FollowUp::none },
        { ids::engineBitDepth,              Route::bitDepth,         Flag::outputStageEnabled,          FollowUp::none },
        { ids::previewGain,                 Route::previewGain,      Flag::outputStageEnabled,          FollowUp::none },
        { ids::metronomeSound,              Route::metronomeSound,   Flag::outputStageEnabled,          FollowUp::none },
    };
    // clang-format on

    constexpr int metronomeRow = EmbeddedSettingsScope::numKeys - 1;

    // Gives -1 for a key outside the table, which callers must check before using it as an index.
    int rowOf (const juce::Identifier& key)
    {
        for (int i = 0; i < EmbeddedSettingsScope::numKeys; ++i)
            if (rows[i].key == key)
                return i;
        return -1;
    }

    // Modes run from 0 to 2, so 7 becomes 2 and -1 becomes 0.
    int clampMode (int mode) { return juce::jlimit (0, 2, mode); }

    float clampGain (float gain) { return juce::jlimit (0.0f, 1.0f, gain); }

    /** Writes one value by its key's route, then runs the key's follow-up. */
    void write (EngineSettingsTarget& engine, const Row& row, bool flag, int number, float gain, const juce::String& text)
    {
        // Callers pass all four values, and the route picks the one that counts; the others are
        // just defaults.
        switch (row.route)
        {
            case Route::engineFlag: engine.setFlag (row.flag, flag); break;
            case Route::lowMidVoicing: engine.setOutputLowMidVoicingEnabled (flag); break;
            case Route::presenceDip: engine.setOutputPresenceDipEnabled (flag); break;
            case Route::voiceHostRouting: engine.setVoiceHostRoutedChannelsStayInMain (flag); break;
            case Route::dcRemoval: engine.setDcRemovalEnabled (flag); break;
            case Route::sevenBitPitch:
                engine.setFlag (row.flag, flag);
                engine.setVoiceHostSevenBitPitch (flag);
                break;
            case Route::sampleRate: engine.setSp1200SampleRate (number); break;
            case Route::mode: engine.setSp1200Mode (clampMode (number)); break;
            case Route::bitDepth: engine.setEngineBitDepth (number); break;
            case Route::previewGain: engine.setPreviewGain (clampGain (gain)); break;
            case Route::metronomeSound: engine.setMetronomeSound (text); break;
        }

        // Comes after the switch, so the follow-up finds the new value already set. It runs for
        // each key: a project that holds all 14 input-stage keys calls setInputStageFlags 14
        // times.
        if (row.followUp == FollowUp::bitDepthGated)
            engine.applyBitDepthGatedFlags();
        else if (row.followUp == FollowUp::inputStage)
            engine.setInputStageFlags();
    }
} // namespace

// If an override is still active, this writes to the engine, so the engine must outlive the scope
// or restore must have been called before.
EmbeddedSettingsScope::~EmbeddedSettingsScope() { restore(); }

void EmbeddedSettingsScope::apply (const juce::ValueTree& settings, EngineSettingsTarget& target)
{
    // Has to come before anything is saved. If the machine's gain is 0.8 and an earlier project
    // set 0.5, saving without this step would remember 0.5 as the machine's value. It also needs
    // the old engine pointer, so the new one is set afterwards.
    restore();
    engine = &target;

    // Keys missing from the node are skipped: the engine keeps its value for them and their slots
    // stay empty.
    const auto engineSettings = settings.getChildWithName (ids::engine);
    if (engineSettings.isValid())
        for (int i = 0; i < metronomeRow; ++i)
            if (engineSettings.hasProperty (rows[i].key) && applyKey (i, engineSettings.getProperty (rows[i].key)))
                active = true;

    // Needs no validity check, since hasProperty is false on an invalid tree.
    const auto metronome = settings.getChildWithName (ids::metronome);
    if (metronome.hasProperty (ids::metronomeSound) && applyKey (metronomeRow, metronome.getProperty (ids::metronomeSound)))
        active = true;
}

// Works in three steps: convert the project's value, save the live one, write the new one.
// Conversion comes first so that a rejected value returns false with slot and engine untouched.
// The engine pointer must be set.
bool EmbeddedSettingsScope::applyKey (int index, const juce::var& value)
{
    const auto& row = rows[index];
    auto& slot = saved[static_cast<size_t> (index)];

    bool flag = false;
    int number = 0;
    float gain = 0.0f;
    juce::String text;
    switch (row.route)
    {
        case Route::sampleRate:
        case Route::mode:
        case Route::bitDepth:
            // Saturated: a stored 1e12 must reach the setter's clamp, not an undefined cast.
            number = varToInt32 (value);
            break;
        case Route::previewGain:
        {
            const auto read = static_cast<double> (value);
            if (std::isnan (read)) // the text "nan" would pass any clamp
                return false;
            // Clamped while still a double, because a stored 1e300 does not fit a float; here it
            // becomes 1.0.
            gain = static_cast<float> (juce::jlimit (0.0, 1.0, read));
            break;
        }
        case Route::metronomeSound: text = value.toString(); break;
        default: flag = static_cast<bool> (value); break;
    }

    // The live value must be taken before the write below, or the slot would hold the project's
    // value and restore would change nothing.
    switch (row.route)
    {
        case Route::voiceHostRouting: slot.flag = engine->getVoiceHostRoutedChannelsStayInMain(); break;
        case Route::sampleRate: slot.number = engine->getEngineRate(); break;
        case Route::mode: slot.number = engine->getSp1200Mode(); break;
        case Route::bitDepth: slot.number = engine->getEngineBitDepth(); break;
        case Route::previewGain: slot.gain = engine->getPreviewGain(); break;
        case Route::metronomeSound: slot.text = engine->getMetronomeSound(); break;
        default: slot.flag = engine->getFlag (row.flag); break;
    }
    // Set even when the project's value equals the live one, so isOverridden means that the
    // project supplied the key, not that the value differs.
    slot.overridden = true;

    write (*engine, row, flag, number, gain, text);
    return true;
}

void EmbeddedSettingsScope::restore()
{
    // Makes repeated calls harmless: apply and the destructor both call this without asking
    // whether anything is overridden.
    if (! active)
        return;

    for (int i = 0; i < numKeys; ++i)
        if (saved[static_cast<size_t> (i)].overridden && engine != nullptr)
            writeBack (i);

    // Cleared only after the whole write-back, which reads these slots. From here on savedValue
    // gives none for each key.
    for (auto& slot : saved)
        slot = {};
    active = false;
    engine = nullptr;
}

void EmbeddedSettingsScope::writeBack (int index)
{
    const auto& slot = saved[static_cast<size_t> (index)];
    // The slot's unused fields hold defaults, which write ignores for this row's route.
    write (*engine, rows[index], slot.flag, slot.number, slot.gain, slot.text);
}

bool EmbeddedSettingsScope::isOverridden (const juce::Identifier& key) const
{
    const auto index = rowOf (key);
    // The index test comes first, so an unknown key answers false without touching the array.
    return index >= 0 && saved[static_cast<size_t> (index)].overridden;
}

std::optional<juce::var> EmbeddedSettingsScope::savedValue (const juce::Identifier& key) const
{
    const auto index = rowOf (key);
    if (index < 0 || ! saved[static_cast<size_t> (index)].overridden)
        return std::nullopt;

    const auto& slot = saved[static_cast<size_t> (index)];
    // The var's type follows the route. A gain is widened from float, so a saved 0.1f comes back
    // as about 0.1000000015 and does not equal the double 0.1.
    switch (rows[index].route)
    {
        case Route::sampleRate:
        case Route::mode:
        case Route::bitDepth: return juce::var (slot.number);
        case Route::previewGain: return juce::var (static_cast<double> (slot.gain));
        case Route::metronomeSound: return juce::var (slot.text);
        default: return juce::var (slot.flag);
    }
}
} // namespace tulo::project
