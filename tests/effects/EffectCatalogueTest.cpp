/*
 * Holds the effect catalogue to literal tables of keys, names, labels and picker order, then to
 * the effects it builds, and checks how sidechain source texts become source numbers. Type numbers
 * 1 to 28 are the real effects, and the loops step just outside them, to 0 and 29, to reach the
 * fallback answers. Parameter lists are compared with those of freshly created instances, so the
 * two cannot drift apart unnoticed. Type 22 is built through an installed factory that outlasts a
 * single test, so a test that sets it has to clear it again.
 */
#include "effects/EffectCatalogue.h"
#include "effects/SidechainSource.h"

#include <gtest/gtest.h>

#include <set>

using namespace tulo;

namespace
{
// There is no range check: the tests pass 0, 29, -1 and 99 through here to ask about numbers that
// name no effect.
EffectType typeNumber (int number) { return static_cast<EffectType> (number); }
} // namespace

TEST (EffectCatalogue, KeysRoundTripForEveryType)
{
    std::set<juce::String> keys;
    for (int number = 1; number <= 28; ++number)
    {
        const auto key = effectCatalogue::keyFor (typeNumber (number));
        EXPECT_EQ (effectCatalogue::typeForKey (key), typeNumber (number)) << key;
        keys.insert (key);
    }
    // The set drops repeats, so 28 entries mean that no two types share a key.
    EXPECT_EQ (keys.size(), 28u);

    EXPECT_EQ (effectCatalogue::keyFor (EffectType::none), "none");
    EXPECT_EQ (effectCatalogue::keyFor (typeNumber (29)), "none");
    EXPECT_EQ (effectCatalogue::keyFor (typeNumber (-1)), "none");
    // The lookup is exact: a capital letter or a space at either end is enough to miss, and a miss
    // gives none. The last text differs from the real key qvx160Compressor by one capital.
    for (const auto* text : { "none", "", "Gain", " gain", "gain ", "qvx160compressor" })
        EXPECT_EQ (effectCatalogue::typeForKey (text), EffectType::none) << text;
}

TEST (EffectCatalogue, NamesAndLabels)
{
    struct Row
    {
        int number;
        const char* key;
        const char* display;
        const char* branded;
        const char* kind;
    };
    // Slots in a chain's tree store the key as their effect type, so a changed key no longer
    // matches trees that hold the old text. The last two rows give the answers for numbers without
    // an effect.
    const Row rows[] = {
        { 1, "gain", "Gain", "Gain", "Gain" },
        { 2, "monoMaker", "Mono Maker", "Mono Maker", "Utility" },
        { 3, "stereoWidth", "Stereo Width", "Stereo Widener", "Stereo Width" },
        { 4, "saturation", "Saturation", "Saturnator", "Saturation" },
        { 5, "bitCrush", "Bit Crush", "OG Krush", "Bitcrusher" },
        { 6, "sampleRateReduce", "Sample Rate Reduce", "Low Rez", "Downsampler" },
        { 7, "graphicEq", "Graphic EQ", "Graphic EQ", "EQ" },
        { 8, "qvx160Compressor", "QVX160 Compressor", "QVX160", "Compressor" },
        { 9, "limiter", "Limiter", "Sky is the Limiter", "Limiter" },
        { 10, "gate", "Gate", "Toll Gate", "Gate" },
        { 11, "ducker", "Ducker", "Duck Down", "Ducker" },
        { 12, "chorus", "Chorus", "Chorus", "Chorus" },
        { 13, "flanger", "Flanger", "Tape Flange", "Flanger" },
        { 14, "phaser", "Phaser", "Phase Invader", "Phaser" },
        { 15, "autoWah", "Auto-Wah", "Wahmbulance", "Wah-Wah" },
        { 16, "tremolo", "Tremolo", "Tremolux", "Tremolo" },
        { 17, "delay", "Delay", "Delay's", "Delay" },
        { 18, "stutter", "Stutter", "Fishsticks", "Stutter" },
        { 19, "reverb", "Reverb", "Brever", "Reverb" },
        { 20, "vinyl", "Vinyl", "Not So Quorin", "Vinyl" },
        { 21, "tapeWobble", "Tape Wobble", "Tape Wobble Station", "Tape" },
        { 22, "hostedPlugin", "Hosted Plugin", "Hosted Plugin", "" },
        { 23, "qv560Eq", "QV560 EQ", "QV560 EQ", "EQ" },
        { 24, "filter", "Filter", "Multi Filter", "Filter" },
        { 25, "overCompensator", "Over-Compensator", "Over-Compensator", "Compressor" },
        { 26, "trenShaper", "TREN Shaper", "TREN Shaper", "Transient" },
        { 27, "blockbusta", "Blockbusta", "Blockbusta", "VHS" },
        { 28, "thicc", "Thicc", "Thicc", "Sub" },
        { 0, "none", "?", "?", "" },
        { 99, "none", "?", "?", "" },
    };

    for (const auto& row : rows)
    {
        const auto type = typeNumber (row.number);
        EXPECT_EQ (effectCatalogue::keyFor (type), row.key) << row.number;
        EXPECT_EQ (effectCatalogue::displayName (type), row.display) << row.number;
        EXPECT_EQ (effectCatalogue::brandedName (type), row.branded) << row.number;
        EXPECT_EQ (effectCatalogue::kindLabel (type), row.kind) << row.number;
    }
}

TEST (EffectCatalogue, PickerOrder)
{
    // These are 26 of the 28 types: 2 and 22 are left out. The order is not numeric, as 23 and 24
    // follow 7, and 25 and 26 follow 8.
    const std::vector<int> expected { 1, 3, 4, 5, 6, 7, 23, 24, 8, 25, 26, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 27, 28 };
    const auto& order = effectCatalogue::pickerOrder();
    // The loop indexes order by the expected length, so a shorter list has to stop the test here.
    ASSERT_EQ (order.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (static_cast<int> (order[i]), expected[i]) << "at " << i;
    // Two calls give the same object, so callers may hold the reference instead of copying the
    // list.
    EXPECT_EQ (&order, &effectCatalogue::pickerOrder());
}

TEST (EffectCatalogue, CreatesEveryBuiltInTypeAndLeavesTheHostedOneToTheHostingLayer)
{
    // Holds 1 to 28 without 22; with no factory installed, 22 has to fail just as 0 and 29 do.
    std::set<int> built;
    for (int number = 1; number <= 28; ++number)
        if (number != 22)
            built.insert (number);
    for (int number = 0; number <= 29; ++number)
    {
        const auto type = typeNumber (number);
        auto effect = effectCatalogue::createEffect (type);
        EXPECT_EQ (effectCatalogue::isAvailable (type), built.count (number) == 1) << number;
        if (built.count (number) == 0)
        {
            EXPECT_EQ (effect, nullptr) << number;
            continue;
        }

        ASSERT_NE (effect, nullptr) << number;
        EXPECT_EQ (effect->getType(), type);
        // paramCount bounds the loop over both descriptors and values, so a count larger than the
        // list would read past its end.
        EXPECT_EQ (effect->paramCount, static_cast<int> (effect->descriptors.size()));
        for (int i = 0; i < effect->paramCount; ++i)
        {
            const auto& descriptor = effect->descriptors[(size_t) i];
            EXPECT_EQ (effect->values[(size_t) i], descriptor.defaultValue) << descriptor.id;
            EXPECT_TRUE (descriptor.assignable);
            EXPECT_LE (descriptor.minValue, descriptor.defaultValue);
            EXPECT_GE (descriptor.maxValue, descriptor.defaultValue);
        }
    }
}

TEST (EffectCatalogue, ListsEachTypesParametersAsABuiltInstanceHasThem)
{
    for (int number = 0; number <= 29; ++number)
    {
        const auto type = typeNumber (number);
        const auto& listed = effectCatalogue::paramDescriptors (type);
        // Type 22 is not even asked for, so an installed factory could not change the outcome; it
        // is expected to list no parameters, like 0 and 29.
        const auto effect = number == 22 ? nullptr : effectCatalogue::createEffect (type);
        EXPECT_EQ (effectCatalogue::usesSidechain (type), effect != nullptr && effect->usesSidechain()) << number;
        if (effect == nullptr)
        {
            EXPECT_TRUE (listed.empty()) << number;
            continue;
        }

        ASSERT_EQ (listed.size(), effect->descriptors.size()) << number;
        for (size_t i = 0; i < listed.size(); ++i)
        {
            const auto& a = listed[i];
            const auto& b = effect->descriptors[i];
            EXPECT_EQ (a.id, b.id) << number;
            EXPECT_EQ (a.name, b.name) << b.id;
            EXPECT_EQ (a.minValue, b.minValue) << b.id;
            EXPECT_EQ (a.maxValue, b.maxValue) << b.id;
            EXPECT_EQ (a.defaultValue, b.defaultValue) << b.id;
            EXPECT_EQ (a.unit, b.unit) << b.id;
            EXPECT_EQ (a.skew, b.skew) << b.id;
            EXPECT_EQ (a.choices, b.choices) << b.id;
            // Compares addresses: the lookup has to return the entry inside the catalogue's own
            // list, at the index where the instance keeps the same id.
            EXPECT_EQ (effectCatalogue::findParamDescriptor (type, b.id), &listed[(size_t) effect->findParamIndex (b.id)]) << b.id;
        }
        EXPECT_EQ (effectCatalogue::findParamDescriptor (type, "noSuchParameter"), nullptr);
    }
}

TEST (EffectCatalogue, HostedTypeComesFromTheHostingLayer)
{
    struct Hosted : Effect
    {
        EffectType getType() const override { return EffectType::hostedPlugin; }
        void process (juce::AudioBuffer<float>&, int, const EffectTransport*, const float*) override {}
    };

    EXPECT_FALSE (effectCatalogue::isAvailable (EffectType::hostedPlugin));
    effectCatalogue::setHostedEffectFactory ([]() -> std::unique_ptr<Effect>
                                             { return std::make_unique<Hosted>(); });
    const auto hosted = effectCatalogue::createEffect (EffectType::hostedPlugin);
    // Cleared before the ASSERT below, which leaves the test at once on failure and would leave
    // the factory installed for the tests that follow.
    effectCatalogue::setHostedEffectFactory (nullptr);

    ASSERT_NE (hosted, nullptr);
    EXPECT_EQ (hosted->getType(), EffectType::hostedPlugin);
    EXPECT_EQ (effectCatalogue::createEffect (EffectType::hostedPlugin), nullptr);
}

TEST (SidechainSource, TextsNameAPadOrAGroup)
{
    // Pads keep their number, 0 to 31, and channels 1 to 32 follow at 32 to 63, so channel:32 is
    // 31 + 32 = 63. Leading zeros pass, while signs, spaces, trailing letters and numbers too long
    // for an integer give -1.
    const std::pair<const char*, int> cases[] = {
        { "pad:0", 0 },
        { "pad:7", 7 },
        { "pad:31", 31 },
        { "pad:007", 7 },
        { "channel:1", 32 },
        { "channel:32", 63 },
        { "pad:32", -1 },
        { "pad:", -1 },
        { "pad:+1", -1 },
        { "pad:-1", -1 },
        { "pad: 1", -1 },
        { "pad:1 ", -1 },
        { "pad:1x", -1 },
        { "channel:0", -1 },
        { "channel:33", -1 },
        { "channel:", -1 },
        { "Pad:1", -1 },
        { "group:1", -1 },
        { "", -1 },
        { "pad:99999999999999999999", -1 },
        { " pad:1", -1 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseSidechainSource (text), expected) << '"' << text << '"';
}
