/*
 * Checks the lookups that turn stored settings into combo box items and captions, and the search
 * for an APC Mini among MIDI device names. Text settings fall back to their first item when the
 * stored value is unknown, whereas numbers without a matching item give 0, meaning no selection.
 */
#include "ui/settings/SettingLabels.h"

#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
namespace id = tulo::ids;
} // namespace

TEST (SettingLabels, StoredValuesSelectTheItemsAUserExpects)
{
    const auto sounds = tulo::settingTextChoices (id::metronomeSound);
    const auto leds = tulo::settingTextChoices (id::apcLedColor);
    const std::vector<tulo::SettingTextChoice> none;
    struct TextCase
    {
        // A reference, so the lists above must outlive the cases. Item ids start at 1; 0 is left
        // for the empty list, which has nothing to fall back on.
        const std::vector<tulo::SettingTextChoice>& list;
        juce::Identifier key;
        juce::String stored;
        int expected;
    };
    for (const auto& c : { TextCase { sounds, id::metronomeSound, "", 1 }, TextCase { sounds, id::metronomeSound, "default", 1 },
                           TextCase { sounds, id::metronomeSound, "square", 3 }, TextCase { sounds, id::metronomeSound, "custom", 5 },
                           TextCase { sounds, id::metronomeSound, "unheard", 1 }, TextCase { leds, id::apcLedColor, "purple", 1 },
                           TextCase { none, id::apcLedColor, "green", 0 } })
        EXPECT_EQ (tulo::choiceIdForText (c.list, c.key, c.stored), c.expected) << c.key.toString() << " '" << c.stored << "'";
    EXPECT_EQ (sounds[0].label, "Classic");
    // "default" means the classic click only for the sound key.
    EXPECT_EQ (tulo::normaliseSettingText (id::apcLedColor, "default"), "default");

    const auto repeats = tulo::settingChoices (id::loopRepeats);
    ASSERT_EQ (repeats.size(), 16u);
    // The values run from 1, so here id and value agree: 7 is item 7, at index 6. The value 17
    // lies past the last of 16 items.
    EXPECT_EQ (tulo::choiceIdForValue (repeats, 7), 7);
    EXPECT_EQ (repeats[6].label, "7 (default)");
    EXPECT_EQ (tulo::choiceIdForValue (repeats, 17), 0);
    const auto rates = tulo::settingChoices (id::exportSampleRate);
    EXPECT_EQ (tulo::choiceIdForValue (rates, 96000), 0);
    ASSERT_EQ (rates.size(), 2u);
    EXPECT_EQ (rates[1].label, "48 kHz");
    EXPECT_EQ (rates[1].value, 48000);
    EXPECT_TRUE (tulo::settingChoices (id::countInBars).empty());
}

TEST (SettingLabels, KeysWithoutACaptionShowTheirOwnName)
{
    EXPECT_EQ (tulo::settingLabel (id::inputStageEnabled), "Input Stage (SP-1200)");
    EXPECT_EQ (tulo::settingLabel (id::comparatorDitherEnabled), "LM311 Comparator");
    EXPECT_EQ (tulo::settingLabel (id::midiClockSendEnabled), "Send MIDI Clock");
    // Without a caption of its own, a key comes back as its identifier.
    EXPECT_EQ (tulo::settingLabel (id::mainOutputChannel), "mainOutputChannel") << "the audio tab captions it itself";
}

TEST (SettingLabels, AnApcMiniIsFoundByNameInEitherDeviceList)
{
    struct Case
    {
        juce::StringArray inputs, outputs;
        bool connected;
    };
    // Case, extra spaces and surrounding words do not matter, and either list is enough. "APC40"
    // must not match.
    for (const auto& c : { Case { { "APC MINI" }, {}, true }, Case { {}, { "Akai APC Mini mk2" }, true }, Case { {}, { "APC Mini mk2" }, true },
                           Case { { "apc  mini" }, {}, true }, Case { { "Launchpad X", "APC40" }, { "Midi Through" }, false }, Case { {}, {}, false } })
        EXPECT_EQ (tulo::isApcMiniConnected (c.inputs, c.outputs), c.connected) << c.inputs.joinIntoString (",") << " / " << c.outputs.joinIntoString (",");
}
