/*
 * Checks that muting and soloing change what is heard, metered and drawn, whichever way pad A1 is
 * struck. A fixture puts a long sine on pad 0 and one hit in a segment, then strikes the pad by
 * mouse, by MIDI note and by the sequencer, rendering audio after each strike. Each measurement
 * first silences earlier sound and afterwards releases what it started, so a test can repeat the
 * same three strikes after every change of state. The expected levels lie far apart, above 0.05
 * for sounding and below 0.0001 for silent.
 */
#include "PluginEditorKeysFixture.h"

#include "engine/meter/MeterTap.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "support/SignalAnalysis.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/PadGridComponent.h"

#include <gtest/gtest.h>

#include <utility>

namespace tulo::test
{
namespace
{
    /** The editor over a prepared processor whose pad A1 holds a steady tone. */
    struct MuteFixture : KeysFixture
    {
        static constexpr double rate = 26040.0; // the engine's own rate: no conversion
        static constexpr int block = 512;

        MuteFixture()
        {
            settings().set (ids::outputStageEnabled, false);
            p().prepareToPlay (rate, block);
            // Three seconds at 26040 Hz make 78120 samples. A measurement ends 0.6 s after the
            // strike, so the tone cannot run out inside it and pass for a mute.
            const auto samples = makeSine (300.0, rate, static_cast<int> (rate * 3.0), 0.3f);
            auto tone = std::make_unique<juce::AudioBuffer<float>> (1, static_cast<int> (samples.size()));
            tone->copyFrom (0, 0, samples.data(), static_cast<int> (samples.size()));
            engine().getSampleCache().store ("test:tone", std::move (tone), rate);
            p().getPadManager().getPadParametersByIndex (0)->assignSampleId ("test:tone");
            p().getPadManager().selectPad (0);

            tulo::SequencerEvent hit;
            hit.eventPad = 0;
            hit.tick = 0;
            p().getSequencerModel().getSegment (1).addEvent (hit);
            p().recompilePlayback();
        }

        // The derived destructor runs before the base members go, so the processor still exists
        // here. The editor is destroyed first, then the audio resources are released.
        ~MuteFixture()
        {
            editor = nullptr;
            p().releaseResources();
        }

        PadComponent& padA1() { return *face().getBottom().getPadGrid().getPad (0); }

        /** The master's and pad A1's channel level 0.2 s to 0.6 s after `strike` starts the
            sound; whatever sounded before is let die out first. */
        struct Levels
        {
            // RMS of the rendered output's channel 0.
            float master = 0.0f;
            // Peak from the tap after pad A1's fader. It is a different measure from `master`, so
            // each is held against a threshold and not against the other.
            float channel = 0.0f;
        };
        // `strike` returns whether the next render should carry the MIDI note. A click and the
        // segment start the pad themselves and return false; the MIDI case does nothing but return
        // true.
        Levels levelsAfter (const std::function<bool()>& strike)
        {
            engine().stopAllVoices();
            renderStereo (p(), rate, block, 0.1, false);
            auto& channelTap = engine().getMeterBank()[(size_t) meterTaps::padPostFader (0)];
            const auto midi = strike();
            renderStereo (p(), rate, block, 0.2, midi);
            // The value is dropped on purpose: this read closes the first 0.2 s, so that the peak
            // read below belongs to the 0.4 s window that the RMS covers.
            channelTap.read();
            const auto out = renderStereo (p(), rate, block, 0.4, false);
            Levels levels { rms (out, 0), channelTap.read().peak };

            // Let go of whatever the strike holds.
            if (std::exchange (running, false))
                p().toggleRunStop();
            // Mouse-up and note-off go out after every strike, whichever one was used, in place of
            // tracking which is held. The transport differs: it has only a toggle, so it is
            // touched only when `running` is set.
            padA1().mouseUp (pointerEvent (padA1()));
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
            juce::AudioBuffer<float> buffer (2, block);
            p().processBlock (buffer, off);
            return levels;
        }

        /** A1 struck by a click, by host note 36 and by the running segment. */
        std::vector<std::pair<const char*, Levels>> struckEveryWay()
        {
            std::vector<std::pair<const char*, Levels>> all;
            all.emplace_back ("click", levelsAfter ([this]
                                                    {
                                                        padA1().mouseDown (pointerEvent (padA1()));
                                                        return false; }));
            all.emplace_back ("MIDI note 36", levelsAfter ([]
                                                           { return true; }));
            all.emplace_back ("segment", levelsAfter ([this]
                                                      {
                                                          p().toggleRunStop();
                                                          // Makes levelsAfter stop the transport after
                                                          // measuring. Without it the segment would play on
                                                          // into the next reading.
                                                          running = true;
                                                          return false; }));
            return all;
        }

        bool running = false;

        /** Mean luminance of A1 as it paints, after the grid's poll. */
        float padLuminance()
        {
            // Polled by hand, since nothing here pumps messages to fire the grid's timer and the
            // pad would be painted from its old state.
            face().getBottom().getPadGrid().timerCallback();
            const auto image = snapshotOf (padA1());
            double sum = 0.0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    sum += image.getPixelAt (x, y).getPerceivedBrightness();
            // The divisor is at least 1, so an empty image gives 0 and not a division by zero.
            return static_cast<float> (sum / juce::jmax (1, image.getWidth() * image.getHeight()));
        }
    };
} // namespace

TEST (PluginEditorMute, EscapeSilencesAndDimsTheSelectedPadHoweverItIsStruckUntilUnmuted)
{
    MuteFixture f;
    // A pad without a size would paint nothing, and the luminance comparisons below would mean
    // nothing.
    ASSERT_GT (f.padA1().getWidth(), 0);
    const auto lit = f.padLuminance();
    for (const auto& [how, levels] : f.struckEveryWay())
    {
        EXPECT_GT (levels.master, 0.05f) << how << " sounds before the mute";
        EXPECT_GT (levels.channel, 0.05f) << how << " shows on A1's channel before the mute";
    }

    ASSERT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The mute is a named step in the edit history, which the undo at the end relies on.
    ASSERT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescription(), "Mute Pad");
    for (const auto& [how, levels] : f.struckEveryWay())
    {
        EXPECT_LT (levels.master, 1.0e-4f) << how << " is silent on the master";
        EXPECT_LT (levels.channel, 1.0e-4f) << how << " is silent on A1's channel";
    }
    EXPECT_LT (f.padLuminance(), 0.7f * lit) << "a muted pad is drawn dimmed";

    ASSERT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    for (const auto& [how, levels] : f.struckEveryWay())
        EXPECT_GT (levels.master, 0.05f) << how << " sounds again once unmuted";
    EXPECT_NEAR (f.padLuminance(), lit, 0.02f * lit + 0.5f);

    // An undo of the unmute mutes it again, as the step said.
    ASSERT_TRUE (f.p().getEditHistory().undo());
    for (const auto& [how, levels] : f.struckEveryWay())
        EXPECT_LT (levels.master, 1.0e-4f) << how << " after the undo";
}

TEST (PluginEditorMute, ASoloedPadLeavesTheOthersSilentUntilUnsoloed)
{
    MuteFixture f;
    // Pad index 1 is soloed, while the three strikes still play index 0.
    f.p().getSequencerModel().setPadSoloed (1, true); // as the mixer's Solo writes it
    for (const auto& [how, levels] : f.struckEveryWay())
        EXPECT_LT (levels.master, 1.0e-4f) << how << " while another pad is soloed";

    f.p().getSequencerModel().setPadSoloed (0, true);
    for (const auto& [how, levels] : f.struckEveryWay())
        EXPECT_GT (levels.master, 0.05f) << how << " soloed itself";

    f.p().getSequencerModel().setPadSoloed (0, false);
    f.p().getSequencerModel().setPadSoloed (1, false);
    for (const auto& [how, levels] : f.struckEveryWay())
        EXPECT_GT (levels.master, 0.05f) << how << " with no solo left";
}
} // namespace tulo::test
