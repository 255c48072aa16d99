/*
 * Checks how a pad's parameters become the plain settings records that a voice starts from. Apart
 * from the test of the defaults, each test builds a fresh pad, sets values through its setters,
 * takes a live snapshot and hands that to filterSettingsFor or startSettingsFor. The snapshot has
 * to be taken after the setters, as it is what carries their values across. Floats are compared
 * exactly, so a conversion that rounds a value on its way would fail here.
 */
#include "engine/voice/VoiceSettings.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

namespace
{
struct PadFixture
{
    // Declared before the pad because members are built in this order and the pad is made from
    // this node. Copying a ValueTree shares the underlying node, so the pad works on this same
    // tree.
    juce::ValueTree node { tulo::ids::pad };
    tulo::PadParameters pad { juce::ValueTree (node), 2, 3 };
};
} // namespace

TEST (VoiceSettings, UnfilledRecordsHoldTheirDefaults)
{
    const tulo::EnvelopeSettings envelope;
    EXPECT_EQ (envelope.decayTime, 31);
    const tulo::FilterSettings filter;
    EXPECT_TRUE (filter.ssmBypassed);
    EXPECT_EQ (filter.cutoff, 500.0f);
    EXPECT_EQ (filter.resonance, 3.2f);
    EXPECT_EQ (filter.channelFilterCutoff, 1000.0f);
    EXPECT_EQ (filter.channelFilterResonance, 0.707f);
    const tulo::VoiceSettings voice;
    EXPECT_EQ (voice.volume, 1.0f);
    EXPECT_EQ (voice.endFraction, 1.0f);
}

TEST (VoiceSettings, FullyOpenSsmFilterIsSkipped)
{
    struct Case
    {
        float cutoff, resonance;
        bool bypassFlag, skipped;
    };
    // The first two cases pin the edge: at resonance 1 a cutoff of 26041 skips the filter, while
    // 26040 still runs it. The third shows that a high cutoff is not enough once resonance is 1.5,
    // and the last that the flag alone skips a filter that is far from open.
    for (const auto& c : { Case { 26041.0f, 1.0f, false, true }, Case { 26040.0f, 1.0f, false, false },
                           Case { 30000.0f, 1.5f, false, false }, Case { 500.0f, 3.0f, true, true } })
    {
        PadFixture f;
        f.pad.setSsm2044Bypass (c.bypassFlag);
        f.pad.setFilterCutoff (c.cutoff);
        f.pad.setFilterResonance (c.resonance);
        const auto settings = tulo::filterSettingsFor (f.pad.getLiveSnapshot());
        EXPECT_EQ (settings.ssmBypassed, c.skipped) << c.cutoff << " / " << c.resonance;
        // Skipping must not alter the values themselves: cutoff and resonance come through as set
        // in the skipped cases too.
        EXPECT_EQ (settings.cutoff, c.cutoff);
        EXPECT_EQ (settings.resonance, c.resonance);
    }
}

TEST (VoiceSettings, BypassedChebyshevStagePassesPresetZero)
{
    PadFixture f;
    f.pad.setChebyshevPreset (3);
    f.pad.setChebyshevBypass (true);
    EXPECT_EQ (tulo::filterSettingsFor (f.pad.getLiveSnapshot()).chebyshevPreset, 0);
    // Lifting the bypass brings preset 3 back, so the bypass masks the stored preset and does not
    // overwrite it.
    f.pad.setChebyshevBypass (false);
    EXPECT_EQ (tulo::filterSettingsFor (f.pad.getLiveSnapshot()).chebyshevPreset, 3);
}

TEST (VoiceSettings, StartSettingsCarryThePadsValues)
{
    PadFixture f;
    f.pad.setPitch (-5.0f);
    // The four envelope values differ from one another, as do the start, end and loop points
    // below, so two fields swapped in the conversion would show.
    f.pad.setAttackTime (3);
    f.pad.setDecayTime (12);
    f.pad.setSustainLevel (20);
    f.pad.setReleaseTime (7);
    f.pad.setVolume (0.8f);
    f.pad.setPan (-0.25f);
    f.pad.setStartPoint (0.1f);
    f.pad.setEndPoint (0.9f);
    f.pad.setLoopPoint (0.5f);
    f.pad.setAudioMode (2);
    f.pad.setTriggerMode (1);
    f.pad.setPitchMode (1);
    f.pad.setChannelAssignment (7);
    f.pad.setMixGroup (12);
    f.pad.setTurntableCleanPitch (2.5f);
    f.pad.setFinePitchCents (-30.0f);
    // The sense turns round on the way: bypass false on the pad has to arrive as
    // channelFilterEnabled true.
    f.pad.setMultiFilterBypass (false);
    f.pad.setMultiFilterMode (2);
    f.pad.setMultiFilterCutoff (3000.0f);
    f.pad.setMultiFilterResonance (4.0f);

    const auto start = tulo::startSettingsFor (f.pad.getLiveSnapshot());
    EXPECT_EQ (start.pitch, -5.0f);
    EXPECT_EQ (start.envelope.attackTime, 3);
    EXPECT_EQ (start.envelope.decayTime, 12);
    EXPECT_EQ (start.envelope.sustainLevel, 20);
    EXPECT_EQ (start.envelope.releaseTime, 7);
    EXPECT_EQ (start.voice.volume, 0.8f);
    EXPECT_EQ (start.voice.pan, -0.25f);
    EXPECT_EQ (start.voice.startFraction, 0.1f);
    EXPECT_EQ (start.voice.endFraction, 0.9f);
    EXPECT_EQ (start.voice.loopFraction, 0.5f);
    EXPECT_EQ (start.voice.audioMode, 2);
    EXPECT_TRUE (start.voice.gateMode);
    EXPECT_TRUE (start.voice.cleanPitchMode);
    EXPECT_EQ (start.voice.channel, 7);
    EXPECT_EQ (start.voice.outputBus, 12);
    EXPECT_EQ (start.voice.cleanPitch, 2.5f);
    EXPECT_EQ (start.voice.fineCents, -30.0f);
    EXPECT_TRUE (start.filter.channelFilterEnabled);
    EXPECT_EQ (start.filter.channelFilterMode, 2);
    EXPECT_EQ (start.filter.channelFilterCutoff, 3000.0f);
    EXPECT_EQ (start.filter.channelFilterResonance, 4.0f);
}
