// Every export a user makes from the standalone window says "Clipped!" on the LCD when its
// audio clipped on the way out, whether or not the file writer saw it: a mix the output stage
// held at its limit under a master fader pulled down reaches the file below full scale.
#include "MachineWindowFixture.h"

#include "project/document/ExportDocumentSupport.h"
#include "project/document/ProjectDocument.h"
#include "state/Identifiers.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tulo::test
{
namespace
{
    enum class Route
    {
        capture, // File > Export Mixdown with Record Beat on: the beat played live
        mixdown, // File > Export Mixdown rendered offline
        stems, // File > Export Stems
        pad // File > Export Pad
    };

    const char* nameOf (Route route)
    {
        switch (route)
        {
            case Route::capture:
                return "capture";
            case Route::mixdown:
                return "mixdown";
            case Route::stems:
                return "stems";
            case Route::pad:
                return "pad";
        }
        return "";
    }

    /** The standalone window with the machine's own output stage on, as a user has it. */
    struct ClipWindow : MachineWindow
    {
        explicit ClipWindow (Route route)
        {
            auto& settings = f.p().getSettingsStore();
            settings.set (ids::outputStageEnabled, true);
            settings.set (ids::exportRealtimeCapture, route == Route::capture);
            f.p().getSequencerModel().getSegment (1).setLengthBars (1);
            f.p().setProjectBpm (90.0);
            doc().addListener (&listener);
        }

        ~ClipWindow() { doc().removeListener (&listener); }

        /** Pad `index` holds one second of a 41 Hz sine of `level`, its values kept within
            [low, high], and plays in its own mix group. */
        void givePad (int index, float level, float low = -10.0f, float high = 10.0f)
        {
            auto& engine = f.p().getAudioEngine();
            const auto rate = static_cast<double> (engine.getSp1200SampleRate());
            auto sample = std::make_unique<juce::AudioBuffer<float>> (1, static_cast<int> (rate));
            for (int i = 0; i < sample->getNumSamples(); ++i)
                sample->setSample (0, i, juce::jlimit (low, high, level * std::sin (0.01f * static_cast<float> (i + 1))));
            const auto key = "test:sine:" + juce::String (index);
            engine.getSampleCache().store (key, std::move (sample), rate);
            pad (index).assignSampleId (key);
            pad (index).setMixGroup (index + 1);
        }

        /** `pads` pads struck together at the start of the segment, the playback compiled
            as an edit of the segment has it. */
        void beat (int pads, float level)
        {
            for (int index = 0; index < pads; ++index)
            {
                givePad (index, level);
                SequencerEvent hit;
                hit.eventPad = index;
                hit.tick = 0;
                hit.eventId = f.p().getSequencerModel().nextEventId++;
                f.p().getSequencerModel().getSegment (1).addEvent (hit);
            }
            f.p().recompilePlayback();
        }

        /** The export by its menu item, the proposed file taken; a capture is played for a
            while and stopped. The outcome as the document tells it. */
        const project::ExportOutcome& run (Route route)
        {
            const auto item = route == Route::stems ? AppMenuBarModel::exportStemsId
                                                    : (route == Route::pad ? AppMenuBarModel::exportPadId : AppMenuBarModel::exportMixdownId);
            f.window->getMenuModel().menuItemSelected (item, 0);
            EXPECT_EQ (f.prompts.choosers.size(), 1u);
            if (! f.prompts.choosers.empty())
            {
                const auto proposed = f.prompts.choosers.front().chooser.initialFile;
                f.prompts.choose (proposed);
            }
            if (route == Route::capture)
            {
                EXPECT_TRUE (doc().isCaptureArmed());
                play (true, 30);
                EXPECT_TRUE (doc().isCaptureRecording());
                play (false, 3);
            }
            EXPECT_TRUE (pumpUntil ([this]
                                    { return ! listener.finished.empty(); },
                                    20000))
                << lcdLines().joinIntoString ("|");
            if (listener.finished.empty())
                listener.finished.resize (1);
            return listener.finished.back();
        }

        /** The LCD's four lines as the face shows them, blanks at both ends cut. */
        juce::StringArray lcdLines()
        {
            juce::StringArray lines;
            auto& lcd = view().getMasterControl()->getLcd();
            for (int line = 0; line < ::LCDDisplayComponent::lineCount; ++line)
            {
                juce::String text;
                for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
                    text += juce::String::charToString (lcd.cell (column, line));
                lines.add (text.trim());
            }
            return lines;
        }

        ExportListener listener;
        ScopedFolderVariable temp { "TMPDIR", "tulo-tmp" }; // where stems are staged
    };
} // namespace

// Three pads at full level sum to twice full scale: the output stage bends them at its knee
// (from 1.64 of full scale), and the master fader at half brings the file down to about 0.95.
// Two pads sum to about 1.4, hotter than full scale before that fader but short of the
// knee: nothing clipped. With the fader up, the same two reach full scale in the file.
TEST (StandaloneExportClip, EveryRouteSaysClippedWhenTheAudioClippedOnItsWayOut)
{
    struct Beat
    {
        const char* what;
        int pads;
        float fader;
        bool clipped, writerSawIt;
    };
    const Beat beats[] = {
        { "held at the output stage's limit, fader down", 3, 0.5f, true, false },
        { "at full scale in the file", 2, 1.0f, true, true },
        { "hot before the fader, below the stage's limit", 2, 0.5f, false, false },
    };
    for (const auto route : { Route::capture, Route::mixdown, Route::stems })
        for (const auto& b : beats)
        {
            SCOPED_TRACE (testing::Message() << nameOf (route) << ": " << b.what);
            ClipWindow w (route);
            ASSERT_TRUE (w.f.p().getAudioEngine().is12BitOutputStageActive());
            w.beat (b.pads, 1.0f);
            w.f.p().getAudioEngine().setMasterFaderGain (b.fader);

            const auto& outcome = w.run (route);
            ASSERT_TRUE (outcome.ok) << outcome.message;
            EXPECT_EQ (outcome.notes.contains ("Clipped!"), b.clipped);
            EXPECT_EQ (outcome.clippedSamples > 0, b.writerSawIt) << "the file writer alone";

            const auto lines = w.lcdLines();
            EXPECT_TRUE (lines[0].startsWith ("Exported ")) << lines[0];
            // The stems' second line counts their files.
            const auto detail = route == Route::stems ? juce::String (b.pads) + " stems" : juce::String (b.clipped ? "Clipped!" : "");
            EXPECT_EQ (lines[1], detail);

            if (route != Route::stems)
            {
                // What a listener hears: the beat, loud, and below full scale where the
                // writer saw nothing.
                const auto wav = decodeWav (outcome.files[0]);
                ASSERT_TRUE (wav.ok);
                const auto peak = wav.audio.getMagnitude (0, wav.audio.getNumSamples());
                EXPECT_GT (peak, 0.7f);
                EXPECT_TRUE (b.writerSawIt || peak < 0.999f) << "peak " << peak;
            }
        }
}

// A pad's own sound has no output stage on its way out: a hot take that its converter
// flattened at its codes' ends (−1 and 2047/2048, which a 24-bit file holds unclamped) is
// clipped; the same sound below full scale is not.
TEST (StandaloneExportClip, APadFlattenedAtFullScaleExportsAsClipped)
{
    struct Case
    {
        const char* what;
        float level, low, high;
        bool clipped;
    };
    for (const auto& c : { Case { "flattened at the converter's ends", 1.5f, -1.0f, 2047.0f / 2048.0f, true },
                           Case { "peaking just below full scale", 0.999f, -10.0f, 10.0f, false } })
    {
        SCOPED_TRACE (c.what);
        ClipWindow w (Route::pad);
        w.givePad (0, c.level, c.low, c.high);
        w.f.p().getPadManager().selectPad (0);

        const auto& outcome = w.run (Route::pad);
        ASSERT_TRUE (outcome.ok) << outcome.message;
        EXPECT_EQ (outcome.clippedSamples, 0) << "nothing for the writer to clamp";
        EXPECT_EQ (outcome.notes.contains ("Clipped!"), c.clipped);
        EXPECT_EQ (w.lcdLines()[1], c.clipped ? "Clipped!" : "");
        const auto wav = decodeWav (outcome.files[0]);
        ASSERT_TRUE (wav.ok);
        EXPECT_GT (wav.audio.getMagnitude (0, wav.audio.getNumSamples()), 0.99f);
    }
}
} // namespace tulo::test
