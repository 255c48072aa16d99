/*
 * Hits pads through the plain, direct and scheduled trigger calls and checks which sound starts,
 * how long it lasts and what ends it. Sample pads are judged by the rendered audio and the active
 * voice count, hosted instruments by the event log of the fake one. A trigger or release is
 * followed by a render before its effect is checked, so the order of trigger, render and check
 * matters throughout.
 */
#include "EngineTestSupport.h"

#include "engine/sequencer/SequencerTrigger.h"
#include "state/BankMultiMode.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
using Kind = FakeHostedInstrument::Kind;

// Puts a bank of eight pads into a mode where they share one source pad; bank 0 with slot 3 means
// pad 3. The state is built from the source pad as it is now, so give that pad its sound first.
void enterMultiMode (EngineFixture& f, int bank, int sourceSlot, tulo::MultiModeKind kind)
{
    auto* mode = f.pads.getBankMultiMode (bank);
    const auto& source = f.pad (bank * 8 + sourceSlot);
    mode->applyState (kind == tulo::MultiModeKind::multiPitch ? tulo::BankMultiMode::makeMultiPitchState (source, sourceSlot, 0)
                                                              : tulo::BankMultiMode::makeMultiLevelState (source, sourceSlot));
}
} // namespace

TEST (AudioEngineTriggering, SoloSilencesOtherPadsUnlessTheirMultiLevelSourceIsSoloed)
{
    EngineFixture f;
    f.load (3, toneBuffer (300.0, 1.0));
    f.load (5, toneBuffer (300.0, 1.0));
    f.sequencer.setPadSoloed (3, true);
    f.engine.applyMuteSoloFromMix (f.sequencer);

    f.engine.triggerPad (5, 1.0f);
    EXPECT_TRUE (isSilent (f.render (512)));
    EXPECT_EQ (f.sink.count, 0) << "a silent hit sends no notice";

    // Pad 5 now stands for a level of pad 3, so the solo on pad 3 lets it through although pad 5
    // itself is not soloed.
    enterMultiMode (f, 0, 3, tulo::MultiModeKind::multiLevel);
    f.engine.triggerPad (5, 1.0f);
    EXPECT_GT (rms (f.render (512), 0, 256), 0.01f) << "the soloed source decides";

    f.engine.triggerPad (3, 1.0f); // let the old voices go
    f.render (4096);
    f.sequencer.setPadMuted (5, true);
    f.engine.applyMuteSoloFromMix (f.sequencer);
    // Ends what still rings from the source pad, which would otherwise spoil the silence check for
    // the muted pad.
    f.engine.cutPadFromEditor (3);
    f.render (512);
    f.engine.triggerPad (5, 1.0f);
    EXPECT_TRUE (isSilent (f.render (512))) << "a muted pad stays muted";
}

TEST (AudioEngineTriggering, PitchIsClampedToPlus48AndMinus39Semitones)
{
    auto renderAt = [] (float pitch)
    {
        EngineFixture f;
        f.pad (0).setPitchMode (1); // clean
        // Long enough for the highest pitch: 48 semitones read 16 times as fast, so 8192 output
        // samples use 131072 of the 208320 stored.
        f.load (0, toneBuffer (50.0, 8.0));
        f.engine.triggerPadDirect (0, 1.0f, pitch);
        return f.render (8192);
    };

    const auto up48 = renderAt (48.0f);
    // 48 semitones are four octaves, so 50 Hz becomes 50 * 16 = 800 Hz. The first 1024 samples are
    // skipped to keep the onset out of the measurement.
    EXPECT_NEAR (dominantFrequency (up48.getReadPointer (0, 1024), 4096, engineTestRate), 800.0, 10.0);
    EXPECT_TRUE (identical (renderAt (60.0f), up48));
    EXPECT_TRUE (identical (renderAt (-50.0f), renderAt (-39.0f)));
    // Shows that the lower limit is not above -39: one semitone higher must still sound different.
    EXPECT_FALSE (identical (renderAt (-38.0f), renderAt (-39.0f)));
}

TEST (AudioEngineTriggering, AnEmptySampleIdReleasesItsWholeChannel)
{
    EngineFixture f;
    f.pad (0).setChannelAssignment (5);
    f.pad (1).setChannelAssignment (5);
    f.pad (2).setChannelAssignment (6);
    f.load (0, toneBuffer (300.0, 2.0));
    f.load (2, toneBuffer (300.0, 2.0));

    f.engine.triggerPad (0, 1.0f);
    f.engine.triggerPad (2, 1.0f);
    f.render (512);
    ASSERT_EQ (f.engine.activeVoiceCount(), 2);

    // Pad 1 shares channel 5 with pad 0 but has nothing to play, so its hit only ends what sounds
    // there.
    f.engine.triggerPad (1, 1.0f); // no sample
    f.render (512);
    EXPECT_EQ (f.engine.activeVoiceCount(), 1) << "the one-shot on channel 5 went, channel 6 plays on";

    auto& synth = f.hostInstrument (9);
    f.pad (9).setChannelAssignment (5);
    f.engine.triggerPad (9, 1.0f);
    f.render (128);
    ASSERT_FALSE (synth.panicRequested.load());
    f.engine.triggerPad (1, 1.0f);
    f.render (128);
    EXPECT_EQ (synth.countOf (Kind::panic), 1) << "the instrument on channel 5 is silenced";
}

TEST (AudioEngineTriggering, MultiPitchPadsHandOverTheirSharedInstrumentNote)
{
    EngineFixture f;
    auto& synth = f.hostInstrument (0, 60);
    enterMultiMode (f, 0, 0, tulo::MultiModeKind::multiPitch);
    auto* mode = f.pads.getBankMultiMode (0);
    // Gives both instances the same pitch, so that pads 0 and 1 ask the one instrument for the
    // same note.
    mode->getInstance (1)->setPitch (mode->getInstance (0)->getLiveSnapshot().pitch.get());
    f.pad (0).setTriggerMode (1);

    f.engine.triggerPad (0, 1.0f);
    f.engine.triggerPad (1, 1.0f);
    f.render (128);
    ASSERT_EQ (synth.countOf (Kind::noteOn), 2);
    const auto note = synth.event (0).note;
    EXPECT_EQ (synth.event (synth.numEvents() - 1).note, note) << "the same instance pitch, the same note";

    // Counted from here because the second hit on the same note may already have sent a note-off;
    // only the releases below are of interest.
    const auto offsBefore = synth.countOf (Kind::noteOff);
    f.engine.releasePad (0);
    f.render (128);
    EXPECT_EQ (synth.countOf (Kind::noteOff), offsBefore) << "pad 1 still holds it";
    EXPECT_GT (rms (f.render (256), 0), 0.05f);

    f.engine.releasePad (1);
    f.render (128);
    // The last release sends two note-offs, one for each of the two note-ons.
    EXPECT_EQ (synth.countOf (Kind::noteOff), offsBefore + 2);
}

TEST (AudioEngineTriggering, OneShotInstrumentNoteLastsAMillisecond)
{
    for (const auto& [rate, expected] : { std::pair { 26040.0, 26 }, std::pair { 1000.0, 1 } })
    {
        EngineFixture f;
        // Prepared again before the instrument is hosted. One millisecond is 26.04 samples at
        // 26040 Hz, so 26 are expected, and exactly 1 at 1000 Hz.
        f.engine.prepare (rate, 128);
        f.hostInstrument (4);
        f.engine.triggerPad (4, 1.0f);

        // Spans of one sample: the note-off lands on the first span at or after its time.
        const auto out = f.render (256, 1);
        EXPECT_EQ (endOfSound (out.getReadPointer (0), 256, 1.0e-6f), expected) << rate;
    }
}

TEST (AudioEngineTriggering, ACutEndsAOneShotAReleaseDoesNot)
{
    EngineFixture f;
    f.load (8, toneBuffer (300.0, 2.0));
    f.engine.triggerPad (8, 1.0f);
    f.render (256);

    f.engine.releasePad (8);
    EXPECT_GT (rms (f.render (2048), 0, 1024), 0.1f) << "a one-shot plays on";

    f.engine.cutPadFromEditor (8);
    const auto out = f.render (4096);
    // The tone has 52080 samples and cannot have run out by now, so an end within 256 samples,
    // about 10 ms, comes from the cut.
    EXPECT_LT (endOfSound (out.getReadPointer (0), 4096, 1.0e-4f), 256);
}

TEST (AudioEngineTriggering, LiveFilterChangesReachASoundingVoice)
{
    EngineFixture f;
    f.load (0, toneBuffer (3000.0, 2.0));
    f.engine.triggerPad (0, 1.0f);
    const auto open = rms (f.render (2048), 0, 1024);

    // The voice is already sounding and is not hit again, so these changes must reach it while it
    // plays. The envelope amount of 0 keeps the cutoff at 200 Hz, far below the 3000 Hz tone, and
    // the first 2048 samples are left out of the level.
    f.pad (0).setSsm2044Bypass (false);
    f.pad (0).setFilterCutoff (200.0f);
    f.pad (0).setFilterResonance (1.0f);
    f.pad (0).setFilterEnvAmount (0.0f);
    const auto closed = rms (f.render (4096), 0, 2048);
    EXPECT_LT (closed, open * 0.3f);
}

TEST (AudioEngineTriggering, SequencerHitsWithAStoredMixIgnoreMuteAndTakeTheirOverrides)
{
    EngineFixture f;
    f.load (2, toneBuffer (300.0, 2.0));
    f.load (3, toneBuffer (300.0, 2.0));
    f.sequencer.setPadMuted (2, true);
    f.engine.applyMuteSoloFromMix (f.sequencer);

    f.engine.triggerScheduledPad (2, 1.0f, 0.0f, false, 0.0f, false, 1.0f, nullptr, 0, false, false, 0.0f);
    f.render (128);
    EXPECT_EQ (f.engine.activeVoiceCount(), 0) << "a plain hit obeys the mute";

    tulo::PadMixOverride mix;
    f.engine.triggerScheduledPad (2, 1.0f, 0.0f, false, 0.0f, false, 1.0f, &mix, 0, false, false, 0.0f);
    f.render (128);
    EXPECT_EQ (f.engine.activeVoiceCount(), 1) << "a stored mix's hit starts";

    // The end override of 0.1 stops the two second tone after 5208 of its 52080 samples; the limit
    // of 5300 below leaves 92 more for the sound to die away.
    f.engine.triggerScheduledPad (3, 1.0f, 0.0f, false, 0.0f, true, 0.1f, nullptr, 0, false, false, 0.0f);
    const auto out = f.render (8192);
    EXPECT_GT (rms (out, 0, 512, 1024), 0.05f);
    EXPECT_LT (endOfSound (out.getReadPointer (0), 8192, 1.0e-4f), 5300) << "its end override cut it at a tenth";
}

TEST (AudioEngineTriggering, DirectHitsOnAMultiPitchInstrumentBankPlayTheSoundPathNotTheNote)
{
    EngineFixture f;
    auto& synth = f.hostInstrument (0, 60);
    f.load (0, toneBuffer (300.0, 1.0)); // the source has a sample beside its instrument
    enterMultiMode (f, 0, 0, tulo::MultiModeKind::multiPitch);

    // The source pad has both a sample and an instrument, so the two ways of hitting pad 3 can be
    // told apart: direct gives the sample, plain gives the note. The notice still names pad 3, not
    // the source.
    f.engine.triggerPadDirect (3, 1.0f, 0.0f);
    const auto out = f.render (1024);
    EXPECT_EQ (synth.countOf (Kind::noteOn), 0) << "not redirected to the source's instrument";
    EXPECT_GT (rms (out, 0, 256), 0.05f);
    ASSERT_GE (f.sink.count, 1);
    EXPECT_EQ (f.sink.events[0].pad, 3);

    f.engine.triggerPad (3, 1.0f);
    f.render (128);
    EXPECT_EQ (synth.countOf (Kind::noteOn), 1) << "a plain hit plays the note";
}
