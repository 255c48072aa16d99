/*
 * Presses the face grid's pads against the real processor and checks the sound that comes out. The
 * grid calls the engine as its trigger, and render then runs processBlock with empty MIDI, so a
 * sound can only come from the grid. A host note rendered on a second processor gives the onset
 * and level to compare with.
 */
#include "processor/ProcessorTestSupport.h"
#include "support/SignalAnalysis.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    /** The processor with a flat sound on pad 0 and the face's grid over it. */
    struct PlayingFixture
    {
        PlayingFixture()
        {
            f.loadFlatSample (0, 0.5f, 2.0);
            f.p().prepareToPlay (rate, block);
            grid.setSize (640, 110);
        }

        /** `blocks` blocks of output, one after the other. */
        juce::AudioBuffer<float> render (int blocks)
        {
            juce::AudioBuffer<float> out (2, blocks * block);
            juce::AudioBuffer<float> buffer (2, block);
            for (int b = 0; b < blocks; ++b)
            {
                juce::MidiBuffer midi;
                buffer.clear();
                f.p().processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    out.copyFrom (c, b * block, buffer, c, 0, block);
            }
            return out;
        }

        // The grid takes pointers into the processor fixture, so it is declared last and destroyed
        // first.
        ScopedMachineAssets assets;
        ProcessorFixture f;
        PadGridComponent grid { &f.p().getPadManager(), nullptr, &f.engine() };
    };

    /** What a host note on pad 0 sounds like: the onset and level a face press must match. */
    struct Reference
    {
        int onset;
        float level;
    };

    Reference hostNoteReference()
    {
        ProcessorFixture f;
        f.loadFlatSample (0, 0.5f, 2.0);
        f.p().prepareToPlay (rate, block);
        const auto out = renderStereo (f.p(), rate, block, 0.2, true);
        return { firstAbove (out.getReadPointer (0), out.getNumSamples(), 0.01f), rms (out, 0, out.getNumSamples() / 2, out.getNumSamples() / 2) };
    }
} // namespace

TEST (PadGridPlaying, AMousePressOnA1SoundsPadZeroInTheNextBlock)
{
    const auto reference = hostNoteReference();
    // A silent reference would make the comparisons below worthless, so the test stops here.
    ASSERT_GE (reference.onset, 0);
    ASSERT_GT (reference.level, 0.05f);

    PlayingFixture p;
    EXPECT_TRUE (isSilent (p.render (2)));
    auto& a1 = *p.grid.getPad (0);
    a1.mouseDown (pointerEvent (a1));
    // 19 blocks of 512 are 9728 samples, about 0.2 s at 48 kHz. The level is taken over the second
    // half, away from the onset.
    const auto out = p.render (19);
    const auto onset = firstAbove (out.getReadPointer (0), out.getNumSamples(), 0.01f);
    EXPECT_GE (onset, 0);
    // Sixteen samples of slack are far less than a block of 512, so a press that waited one block
    // longer would fail.
    EXPECT_LE (onset, reference.onset + 16);
    EXPECT_NEAR (rms (out, 0, out.getNumSamples() / 2, out.getNumSamples() / 2), reference.level, 0.1f * reference.level);
    a1.mouseUp (pointerEvent (a1));
}

TEST (PadGridPlaying, AGatedPadEndsWithItsReleaseFromTheMouseOrThePadKey)
{
    for (const auto byKey : { false, true })
    {
        PlayingFixture p;
        // In trigger mode 1 the pad sounds only while held, which makes the release audible.
        p.f.p().getPadManager().getPadParametersByIndex (0)->setTriggerMode (1);
        auto& a1 = *p.grid.getPad (0);
        if (byKey)
            p.grid.pressSlotFromKey (0, 1.0f);
        else
            a1.mouseDown (pointerEvent (a1));
        const auto held = p.render (20);
        EXPECT_GT (rms (held, 0, held.getNumSamples() / 2, held.getNumSamples() / 2), 0.05f) << byKey;
        if (byKey)
            p.grid.releaseSlotFromKey (0);
        else
            a1.mouseUp (pointerEvent (a1));
        p.render (20); // the release fades out
        EXPECT_LT (peak (p.render (4), 0), 1.0e-3f) << "still sounding after release, by key " << byKey;
    }
}
} // namespace tulo::test
