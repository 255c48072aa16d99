/*
 * Runs the turntable deck alone for motor and crossfader behaviour, then inside an engine for
 * playback, mixer fade and cueing. A deck in the engine is given a pad, started, and moves on as
 * blocks are rendered. Times are therefore counted in samples at the test rate, in steps of 128.
 */
#include "BlockRenderSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tulo::test;

// Spins the deck up for 12800 samples, about half a second, which must reach exactly full speed,
// then counts blocks until the motor speed is 0. The result is accurate to one block, about 5 ms,
// and the 30 second bound keeps a motor that never stops from hanging the test.
double secondsToRest (tulo::TurntableDeck& deck, bool brake)
{
    deck.start();
    for (int i = 0; i < 100; ++i)
        deck.advancePlatter (128);
    EXPECT_EQ (deck.getMotorSpeed(), 1.0);
    brake ? deck.stop() : deck.switchOff();
    int samples = 0;
    while (deck.getMotorSpeed() > 0.0 && samples < 30 * 26040)
    {
        deck.advancePlatter (128);
        samples += 128;
    }
    return samples / engineTestRate;
}
} // namespace

TEST (AudioEngineTurntable, ThePlatterStopsSlowlySwitchedOffAndFastBraked)
{
    tulo::TurntableDeck deck;
    deck.prepare (engineTestRate, 128);
    // The speed falls exponentially and counts as stopped at 0.005 of full speed. With a time
    // constant of 0.9 s that takes 0.9 * ln 200, about 4.77 s; braked, with 0.12 s, about 0.64 s.
    EXPECT_NEAR (secondsToRest (deck, false), 0.9 * std::log (1.0 / 0.005), 0.05);
    EXPECT_NEAR (secondsToRest (deck, true), 0.12 * std::log (1.0 / 0.005), 0.02);

    // A hand held still keeps the deck moving with the motor off; a NaN speed reads as 0.
    deck.setHand (true, std::numeric_limits<float>::quiet_NaN());
    deck.advancePlatter (128);
    EXPECT_EQ (deck.getPlatterRate(), 0.0);
    EXPECT_TRUE (deck.isMoving());
    // A hand speed beyond the range is limited: 20 gives a platter rate of 8.
    deck.setHand (true, 20.0f);
    deck.advancePlatter (128);
    EXPECT_EQ (deck.getPlatterRate(), 8.0);
}

TEST (AudioEngineTurntable, TheCrossfaderFollowsItsLawAndTheHamsterSwitch)
{
    using Deck = tulo::TurntableDeck;
    struct Case
    {
        float position, curve;
        bool hamster;
        float deck, main;
    };
    const auto c45 = std::cos (juce::MathConstants<float>::pi / 4.0f);
    const Case cases[] {
        { 0.0f, 1.0f, true, 0.0f, 1.0f }, // hamster: position 0 is the main mix only
        { 1.0f, 1.0f, true, 1.0f, 0.0f },
        { 0.0f, 1.0f, false, 1.0f, 0.0f },
        { 1.0f, 1.0f, false, 0.0f, 1.0f },
        { 0.5f, 0.0f, false, c45, c45 }, // equal power
        { 0.5f, 1.0f, false, 1.0f, 1.0f }, // the cut is open in the middle
        { std::numeric_limits<float>::quiet_NaN(), 1.0f, false, 1.0f, 0.0f }, // NaN reads as 0
    };
    for (const auto& c : cases)
    {
        const auto gains = Deck::crossfaderGains (c.position, c.curve, c.hamster);
        EXPECT_NEAR (gains.deck, c.deck, 1.0e-5f) << c.position << " " << c.hamster;
        EXPECT_NEAR (gains.main, c.main, 1.0e-5f) << c.position << " " << c.hamster;
    }
}

TEST (AudioEngineTurntable, TheDeckPlaysItsPadAndTheMixerFadesInOverTwelveMilliseconds)
{
    BlockRenderFixture f;
    f.engine.setOutputStageEnabled (false);
    f.load (3, toneBuffer (200.0, 2.0, 0.5f));
    auto& deck = f.engine.getTurntable();
    deck.setPad (3);

    EXPECT_TRUE (isSilent (f.renderBlocks (1024)));
    deck.start();
    const auto playing = f.renderBlocks (8192);
    // Only the second half is measured, so the platter has time to come up to speed.
    EXPECT_GT (rms (playing, 0, 4096, 4096), 0.1f);
    EXPECT_EQ (deck.getVoicePad(), 3);
    ASSERT_GT (f.sink.count, 0); // the pad's MIDI note ends while the deck plays it
    EXPECT_FALSE (f.sink.events[(size_t) f.sink.count - 1].noteOn);
    EXPECT_EQ (f.sink.events[(size_t) f.sink.count - 1].pad, 3);

    // 12 ms at 26040 Hz are 312.48 samples, cut to 312. After 256 samples the gate is still on its
    // way, and after 384 it must be exactly 1.
    EXPECT_EQ (deck.getGateRampSamples(), 312);
    f.engine.setTurntableEngaged (true);
    f.renderBlocks (256);
    EXPECT_GT (deck.getGate(), 0.5f);
    EXPECT_LT (deck.getGate(), 1.0f);
    f.renderBlocks (128);
    EXPECT_EQ (deck.getGate(), 1.0f);

    // The deck's upfader down and the crossfader to the deck: silence.
    deck.upfaderDeck = 0.0f;
    deck.crossfaderPosition = 1.0f;
    // Lets the new fader positions settle before the level is measured.
    f.renderBlocks (512);
    EXPECT_LT (rms (f.renderBlocks (2048), 0), 1.0e-4f);
}

TEST (AudioEngineTurntable, NaNKnobsReadAsCentred)
{
    const auto render = [] (float knob)
    {
        BlockRenderFixture f;
        f.engine.setOutputStageEnabled (false);
        f.load (3, toneBuffer (200.0, 1.0, 0.5f));
        auto& deck = f.engine.getTurntable();
        deck.setPad (3);
        for (auto& k : deck.deckEqKnobs)
            k = knob;
        f.engine.setTurntableEngaged (true);
        deck.start();
        return f.renderBlocks (4096);
    };
    const auto centred = render (0.5f);
    const auto nan = render (std::numeric_limits<float>::quiet_NaN());
    ASSERT_GT (rms (centred, 0), 0.05f);
    // Compared sample by sample because NaN is unequal to itself: a NaN that leaked into both
    // renders would still fail here.
    for (int i = 0; i < centred.getNumSamples(); ++i)
        ASSERT_EQ (centred.getSample (0, i), nan.getSample (0, i)) << i;
}

TEST (AudioEngineTurntable, ACueAtRestIsDroppedAndAPadWithoutSoundStaysSilent)
{
    BlockRenderFixture f;
    f.load (3, toneBuffer (200.0, 2.0, 0.5f));
    auto& deck = f.engine.getTurntable();
    deck.setPad (3);
    deck.cue (20000);
    f.renderBlocks (256);
    deck.start();
    f.renderBlocks (1024);
    // Had the cue to 20000 been remembered, the position would be past it; starting from the
    // beginning, 1024 samples stay far below 5000.
    EXPECT_LT (deck.getVoice().getPlayPosition(), 5000);

    deck.cue (30000); // moving: the voice jumps
    f.renderBlocks (1024);
    EXPECT_GT (deck.getVoice().getPlayPosition(), 30000);

    // A second engine whose pad 5 was given no sample: the deck can be started, but no pad is
    // taken up by its voice, which reads as -1.
    BlockRenderFixture empty;
    empty.engine.getTurntable().setPad (5);
    empty.engine.getTurntable().start();
    EXPECT_TRUE (isSilent (empty.renderBlocks (4096)));
    EXPECT_EQ (empty.engine.getTurntable().getVoicePad(), -1);
}
