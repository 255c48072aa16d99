/*
 * Drives the waveform editor of a machine view through its edits and checks what they leave
 * behind: play points, regions, sample ids, undo labels, notices, rendered audio and canvas
 * pixels. A typical test writes the starting state straight to the pad, syncs the editor, acts
 * through gestures, mouse or key events or editor calls, and then reads the pad back. The pad
 * stores positions as fractions of the sample, so the fixture's helpers convert them to sample
 * numbers through the editor's current viewport. The audio clipboard is shared by the whole
 * process and has to be emptied around each test. Sample analysis answers later, so tests that
 * need its result pump messages until the editor's state changes.
 */
#include "MachineViewTestSupport.h"

#include "sampleproc/AudioEdit.h"
#include "sampleproc/analysis/OnsetDetection.h"
#include "state/BankMultiMode.h"
#include "state/PadManager.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/FakeKeyboard.h"
#include "ui/waveform/PadPoints.h"
#include "ui/waveform/WaveformChops.h"
#include "ui/waveform/WaveformConfirmOverlay.h"
#include "ui/waveform/WaveformEditorComponent.h"
#include "ui/waveform/WaveformSelection.h"
#include "ui/waveform/WaveformTempoKey.h"

#include <cmath>

using tulo::WaveformControl;
using tulo::WaveformEditorComponent;
using Range = tulo::waveformEdit::SampleRange;

namespace
{
/** "clip:" and a lower-case UUID (8-4-4-4-12 hex digits). */
bool isClipId (const juce::String& id)
{
    if (! id.startsWith ("clip:"))
        return false;
    // Skips the five characters of "clip:".
    const auto uuid = id.substring (5);
    const int groups[] { 8, 4, 4, 4, 12 };
    int at = 0;
    for (size_t g = 0; g < std::size (groups); ++g)
    {
        // The dash is consumed inside the condition, so `at` moves past it before the group's
        // digits are read. A string that ends early fails here or at the digit check, because its
        // terminator is neither a dash nor a hex digit.
        if (g > 0 && uuid[at++] != '-')
            return false;
        for (int i = 0; i < groups[g]; ++i, ++at)
            if (! juce::String ("0123456789abcdef").containsChar (uuid[at]))
                return false;
    }
    // Five complete groups are not enough: text left over after the last one also makes the id
    // invalid.
    return at == uuid.length();
}

// This puts the fixture's rate at 78120 / 3 = 26040 samples a second. The tests lean on that:
// 13020 samples are half a second, which is one beat at 120 BPM.
constexpr juce::int64 toneLength = 78120; // three seconds of the fixture's sine on A1

/** The waveform editor of a real machine view open on A1's sine, zero-crossing snap off. */
struct MachineViewWaveformEdits : tulo::test::MachineViewFixture
{
    MachineViewWaveformEdits()
    {
        // The canvas needs a real width before xOf and sampleAt can turn samples into pixels and
        // back.
        view->setSize (1280, 800);
        // With snapping on, dragged edges would shift to nearby zero crossings and the exact
        // sample numbers expected below would not hold. The snapping test turns it back on.
        p().getPadManager().setZeroCrossingSnapEnabled (false);
        // The clipboard is a singleton, so a clip copied by an earlier test could still be in it.
        tulo::AudioClipboard::instance().set ({}, 0.0);
        open (0);
    }

    ~MachineViewWaveformEdits() override { tulo::AudioClipboard::instance().set ({}, 0.0); }

    // Requires that open() has run, since the view's editor pointer is dereferenced unchecked.
    WaveformEditorComponent& editor() { return *view->getWaveformEditor(); }
    tulo::WaveformDisplayComponent& display() { return editor().getDisplay(); }

    /** Opens the editor and lets the pad manager's selection message arrive. */
    void open (int index)
    {
        view->editPadWaveform (index);
        tulo::test::pumpFor (20);
    }

    /** A pixel x at which the canvas reads the sample. */
    double xOf (juce::int64 sample)
    {
        const auto& range = editor().getViewport();
        const auto width = display().getWidth();
        // Converting to a pixel and back can land just before the sample, so x is nudged right in
        // quarter pixels until the canvas reads the sample or a later one. Eight steps limit the
        // nudge to two pixels.
        auto x = range.xOfSample (sample, width);
        for (int i = 0; i < 8 && range.sampleAtX (x, width) < sample; ++i)
            x += 0.25;
        return x;
    }

    // The canvas's own reading of a pixel. With the whole tone in view a pixel covers many
    // samples, so a test that drags to 40000 expects sampleAt (xOf (40000)) and not 40000 itself.
    juce::int64 sampleAt (double x) { return editor().getViewport().sampleAtX (x, display().getWidth()); }

    // A full primary gesture sent straight to the gesture handler, without mouse events. Tests
    // that need a modifier key or a real hit on the canvas send pointer events instead.
    void press (juce::int64 from, juce::int64 to)
    {
        editor().getGestures().primaryDown (xOf (from));
        editor().getGestures().primaryDrag (xOf (to));
        editor().getGestures().primaryUp (xOf (to));
    }

    // The drag call is still made, with no distance, so this also checks that a gesture released
    // in place is not taken for a drag.
    void click (juce::int64 at) { press (at, at); }

    /** Writes the range as A1's points, as a region selection would. */
    void selectRange (juce::int64 a, juce::int64 b, int index = 0)
    {
        // The pad is written first, because the sync that follows reads the editor's selection
        // from it.
        editor().getSelection().setPointsFromRange (pad (index), a, b);
        editor().syncSelectionFromPad();
    }

    // The end is inclusive: points of 100 and 199 select 100 samples. The fractions are scaled by
    // the length of the sample on show, so `index` must be a pad whose sample has that length.
    Range points (int index = 0)
    {
        const auto p = tulo::capturePadPoints (pad (index));
        return { tulo::fractionToSample (p.startPoint, editor().getViewport().totalSamples), tulo::fractionToSample (p.endPoint, editor().getViewport().totalSamples) };
    }

    // Scaled by the length on show, like points(), so it also works for samples of another length
    // than the tone once the editor is open on them.
    std::vector<Range> regions (int index = 0)
    {
        std::vector<Range> out;
        for (const auto& r : pad (index).getRegions())
            out.push_back ({ tulo::fractionToSample (r.start, editor().getViewport().totalSamples), tulo::fractionToSample (r.end, editor().getViewport().totalSamples) });
        return out;
    }

    juce::StringArray labels (int index = 0)
    {
        juce::StringArray out;
        for (const auto& r : pad (index).getRegions())
            out.add (r.label);
        return out;
    }

    // Writes regions directly to the pad, which records no undo step. The fractions are taken from
    // toneLength, so the pad's sample must be exactly that long for the ranges to come out as
    // given.
    void setRegions (std::vector<std::pair<Range, juce::String>> list, int index = 0)
    {
        std::vector<tulo::PadRegion> out;
        // The size of the list before the push is the region's index, so regions are numbered 0,
        // 1, 2 in the order given.
        for (const auto& [range, label] : list)
            out.push_back ({ tulo::sampleToFraction (range.start, toneLength), tulo::sampleToFraction (range.end, toneLength), static_cast<int> (out.size()), label });
        pad (index).setRegions (out);
        editor().syncSelectedRegionFromPoints();
    }

    /** Stores a sample and opens the editor on it from pad `index`. */
    void loadSample (int index, const juce::String& key, const juce::AudioBuffer<float>& samples)
    {
        // The order matters: the sample has to be in the cache under its key before the pad names
        // it, and the pad has to name it before the editor opens. The cache takes its own copy, so
        // the caller can go on comparing against `samples`.
        engine().getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (samples), rate);
        pad (index).assignSampleId (key);
        open (index);
    }

    // Looks the buffer up by the pad's present id, so after an edit it returns the new sample and
    // not the one shown before. The cache owns the result, which is null if the id is not stored.
    const juce::AudioBuffer<float>* shownBuffer (int index = 0) { return engine().getSampleCache().find (pad (index).getSampleId()); }

    // Both counts are in samples. The onset is measured from the start of the render, the length
    // from the onset to the end of the sound.
    struct Heard
    {
        int onset = 0;
        int length = 0;
    };

    /** Strikes A1 after the last sound died and says where its sound starts and how long it lasts. */
    Heard strike (double seconds)
    {
        // Stopped voices get a tenth of a second to die away in a render that is thrown away.
        // Without it their tail could be taken for the onset of the new strike.
        engine().stopAllVoices();
        render (0.1, false);
        const auto out = render (seconds, true);
        const auto onset = tulo::test::firstAbove (out.getReadPointer (0), out.getNumSamples(), 0.01f);
        return { onset, tulo::test::endOfSound (out.getReadPointer (0), out.getNumSamples(), 0.01f) - onset };
    }

    /** The canvas as the user sees it, at a sample's x and near the bottom, below the tone. */
    juce::Colour canvasAt (const juce::Image& image, juce::int64 sample)
    {
        // The pixel comes from the current viewport and canvas size, so the image must be a
        // snapshot of the canvas taken in that same state.
        return image.getPixelAt (juce::roundToInt (xOf (sample)), display().getHeight() * 9 / 10);
    }
};

/** Decaying noise bursts every `spacing` samples, the first at `first`. */
juce::AudioBuffer<float> bursts (int count, int spacing, int first, int length)
{
    juce::AudioBuffer<float> out (1, length);
    out.clear();
    // The noise is as long as the whole buffer, and the bursts read it in consecutive stretches of
    // 1500 samples, so neighbouring bursts are not copies of each other.
    const auto noise = tulo::test::makeNoise (length, 1.0f, 7);
    // A burst lasts 1500 samples or until the buffer ends. Its level falls by a factor of e every
    // 300 samples, so it fades to about 0.7 % of its starting level by the end. Samples are set
    // and not added, so a spacing under 1500 would cut a burst short at the next one.
    for (int b = 0; b < count; ++b)
        for (int i = 0; i < 1500 && first + b * spacing + i < length; ++i)
            out.setSample (0, first + b * spacing + i, 0.8f * noise[static_cast<size_t> ((b * 1500 + i) % length)] * std::exp (-static_cast<float> (i) / 300.0f));
    return out;
}

// The level is constant but the sign flips on each sample, so the buffer alternates between
// `value` and its negative. A value of 0 gives plain silence.
juce::AudioBuffer<float> constant (int channels, int length, float value)
{
    juce::AudioBuffer<float> out (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            out.setSample (c, i, (i % 2 == 0 ? value : -value));
    return out;
}

// Expects the "Analyzing..." notice to be up already, because any other text, even none, ends the
// wait at once. Returns false if the notice is still there when the time runs out, so callers
// assert the result.
bool waitForAnalysis (WaveformEditorComponent& editor)
{
    return tulo::test::pumpUntil ([&editor]
                                  { return editor.getNoticeText() != "Analyzing..."; },
                                  10000);
}
} // namespace

//==============================================================================
// Regions

TEST_F (MachineViewWaveformEdits, TheProductWiresTheEditsServices)
{
    // The services are first checked for being present, then used: a cut that gets its undo label
    // has been through the commit, and the key field shows whether an analysis was started.
    EXPECT_TRUE (editor().hasCheckpointCapture());
    EXPECT_TRUE (editor().hasRegionAllowance());
    selectRange (1000, 1999);
    editor().copyToClipboard();
    editor().cutToClipboard();
    EXPECT_EQ (undoLabel(), "Cut") << "the engine commits the edited sample";
    // Choice 25 empties the pad's key and asks for a new analysis, which the key field shows as
    // "..." while it runs.
    editor().getTempoKey().keyMenuChosen (25);
    EXPECT_EQ (editor().keyText(), "KEY ...") << "the machine's analysis runs for the editor";
}

TEST_F (MachineViewWaveformEdits, AddStartsAtTheStartPointAnEighthLongAndTheNextFollows)
{
    // 0.25 of 78120 is sample 19530, and an eighth of the tone is 9765 samples, so the first
    // region has to run from 19530 to 29295.
    pad (0).setStartPoint (0.25f);
    ASSERT_TRUE (editor().canAddRegion());
    editor().addRegionAfterLast();
    ASSERT_EQ (regions().size(), 1u);
    EXPECT_EQ (regions()[0], (Range { 19530, 19530 + toneLength / 8 }));
    EXPECT_EQ (labels(), juce::StringArray ("Chop 1"));
    EXPECT_EQ (undoLabel(), "Add Region");
    EXPECT_EQ (points(), regions()[0]) << "the new region is the play range";

    editor().addRegionAfterLast();
    ASSERT_EQ (regions().size(), 2u);
    // The second region ignores the start point and continues from the first one's end, 29295.
    EXPECT_EQ (regions()[1].start, regions()[0].end);
    EXPECT_EQ (labels(), juce::StringArray ("Chop 1", "Chop 2"));
    EXPECT_EQ (editor().getSelection().getSelectedRegion(), 1);

    // The last region ends on sample 78119, so nothing is left to its right for another one.
    setRegions ({ { { 0, 1000 }, "Chop 1" }, { { 1000, toneLength - 1 }, "Chop 2" } });
    EXPECT_FALSE (editor().canAddRegion()) << "the last region ends on the final sample";
}

TEST_F (MachineViewWaveformEdits, DeletingRenumbersGeneratedNamesAndSelectsTheOneBefore)
{
    // Two generated names and one typed by a user. After the middle region goes, "Snare" is second
    // in the list but keeps its name, because it is not of the generated form.
    setRegions ({ { { 0, 1000 }, "Chop 1" }, { { 1000, 2000 }, "Chop 2" }, { { 2000, 3000 }, "Snare" } });
    editor().selectRegion (1);
    editor().deleteSelectedRegion();
    EXPECT_EQ (labels(), juce::StringArray ("Chop 1", "Snare"));
    EXPECT_EQ (editor().getSelection().getSelectedRegion(), 0);
    EXPECT_EQ (points(), (Range { 0, 1000 }));
    EXPECT_EQ (undoLabel(), "Delete Region");

    // There is no region before the first one, so after this delete the selection stays at index
    // 0, which is now "Snare".
    editor().selectRegion (0);
    editor().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (labels(), juce::StringArray ("Snare")) << "Delete removes the selected region";
    EXPECT_EQ (editor().getSelection().getSelectedRegion(), 0);
}

TEST_F (MachineViewWaveformEdits, SelectingARegionSetsThePointsCutToTheAllowance)
{
    setRegions ({ { { 5000, 9000 }, "Chop 1" }, { { 20000, 60000 }, "Chop 2" } });
    // The stub allows 10000 samples whatever it is asked about. The first region's 4000 fit. The
    // second's 40000 do not, so its play range becomes 20000 to 20000 + 10000 = 30000.
    editor().setRegionAllowance ([] (int)
                                 { return juce::int64 { 10000 }; });
    // Counted after the setup, so the comparison covers the two selections alone.
    const auto steps = undoSteps();
    editor().selectRegion (0);
    EXPECT_EQ (points(), (Range { 5000, 9000 }));
    editor().selectRegion (1);
    EXPECT_EQ (points(), (Range { 20000, 30000 })) << "the end stops at start + allowance";
    EXPECT_EQ (undoSteps(), steps) << "selecting records nothing";
}

TEST_F (MachineViewWaveformEdits, MovingARegionKeepsItsLengthAndUndoRestoresRegionsAndPoints)
{
    setRegions ({ { { 60000, 70000 }, "Chop 1" } });
    // These are the points of the untouched pad, not the region's range. The drag moves the points
    // along with the region, so undo has to bring back both.
    const auto pointsBefore = tulo::capturePadPoints (pad (0));
    // The pointer travels 20000 samples, which would carry the region to 80000-90000, past the end
    // of the tone. It has to stop at 68119-78119, still 10000 long, instead of being squeezed
    // against the end.
    press (65000, 65000 + 20000);
    ASSERT_EQ (regions().size(), 1u);
    EXPECT_EQ (regions()[0], (Range { toneLength - 10000 - 1, toneLength - 1 })) << "stops at the end, its length kept";
    EXPECT_EQ (undoLabel(), "Move Region");
    EXPECT_EQ (points(), regions()[0]);

    editor().performUndo();
    EXPECT_EQ (regions()[0], (Range { 60000, 70000 }));
    EXPECT_EQ (tulo::capturePadPoints (pad (0)), pointsBefore);
}

TEST_F (MachineViewWaveformEdits, SnappedEdgesLandOnACrossingWithin5Point8Ms)
{
    p().getPadManager().setZeroCrossingSnapEnabled (true);
    setRegions ({ { { 10000, 30000 }, "Chop 1" } });
    // Pressing exactly on the region's start grabs its edge, so this resizes where a press inside
    // would move.
    editor().getGestures().primaryDown (xOf (10000));
    const auto target = juce::int64 { 14017 };
    editor().getGestures().primaryDrag (xOf (target));
    editor().getGestures().primaryUp (xOf (target));
    EXPECT_EQ (undoLabel(), "Resize Region");
    const auto start = regions()[0].start;
    // The snap distance is measured from the sample the canvas reads at that pixel, which need not
    // be 14017. At 26040 samples a second, 5.8 ms are 151 samples.
    const auto pointer = sampleAt (xOf (target));
    EXPECT_LE (std::abs (start - pointer), std::llround (rate * 5.8 / 1000.0));
    const auto* tone = shownBuffer();
    ASSERT_NE (tone, nullptr);
    const auto a = tone->getSample (0, static_cast<int> (start));
    // A crossing lies between two samples, so the chosen one is compared with the one before it:
    // either is exactly zero or their signs differ. The lower bound of 0 keeps the index valid if
    // the start is the first sample.
    const auto b = tone->getSample (0, static_cast<int> (std::max<juce::int64> (start - 1, 0)));
    EXPECT_TRUE (a == 0.0f || b == 0.0f || (a > 0.0f) != (b > 0.0f)) << "a zero crossing at " << start;
    EXPECT_LT (std::abs (a), 0.03f);
}

TEST_F (MachineViewWaveformEdits, AltClickRecordsNothingAndAltDragAddsOneRegion)
{
    // The Alt key travels in the mouse event, so this test goes through the canvas's mouse
    // handlers and not through press().
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const auto y = static_cast<float> (display().getHeight() / 2);
    const auto steps = undoSteps();
    const juce::Point<float> at { static_cast<float> (xOf (20000)), y };
    // Down and up at the same spot must not leave an empty region or an undo step behind.
    display().mouseDown (tulo::test::pointerEvent (display(), at, at, alt));
    display().mouseUp (tulo::test::pointerEvent (display(), at, at, alt));
    EXPECT_TRUE (regions().empty());
    EXPECT_EQ (undoSteps(), steps);

    const juce::Point<float> to { static_cast<float> (xOf (40000)), y };
    display().mouseDown (tulo::test::pointerEvent (display(), at, at, alt));
    display().mouseDrag (tulo::test::pointerEvent (display(), to, at, alt));
    display().mouseUp (tulo::test::pointerEvent (display(), to, at, alt));
    ASSERT_EQ (regions().size(), 1u);
    // The expected ends are computed from the float x that the events carried, since rounding from
    // double could make a pixel read as a different sample.
    EXPECT_EQ (regions()[0], (Range { sampleAt (at.x), sampleAt (to.x) }));
    EXPECT_EQ (labels(), juce::StringArray ("Chop 1"));
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoLabel(), "Add Region");
}

TEST_F (MachineViewWaveformEdits, RenamingRecordsOneStepOnReturnAndNoneOnEscape)
{
    setRegions ({ { { 0, 1000 }, "Chop 1" } });
    editor().selectRegion (0);
    auto& name = editor().getRegionNameEditor();
    // Selecting a region brings up the name field with the region's label already in it.
    ASSERT_TRUE (name.isVisible());
    EXPECT_EQ (name.getText(), "Chop 1");
    const auto steps = undoSteps();

    // Types a character at a time and pumps messages after each, because a JUCE text editor
    // reports its changes through a posted message. Without the pump the label would not have
    // followed by the time it is checked.
    const auto type = [&name] (const juce::String& text)
    {
        for (const auto c : text)
        {
            name.insertTextAtCaret (juce::String::charToString (c));
            tulo::test::pumpFor (5);
        }
    };
    // Cleared without a notification, so that emptying the field is not itself taken as a rename
    // to nothing.
    name.setText ({}, juce::dontSendNotification);
    type ("Kick");
    EXPECT_EQ (labels(), juce::StringArray ("Kick")) << "the name follows as it is typed";
    // The label has already been changed live to "Kick", so Escape has to put the old one back and
    // not just close the field.
    name.onEscapeKey();
    EXPECT_EQ (labels(), juce::StringArray ("Chop 1"));
    EXPECT_EQ (undoSteps(), steps);

    name.setText ({}, juce::dontSendNotification);
    type ("Snare");
    // Five typed characters changed the label five times, yet the whole entry is a single undo
    // step.
    name.onReturnKey();
    EXPECT_EQ (labels(), juce::StringArray ("Snare"));
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoLabel(), "Rename Region");
}

//==============================================================================
// Selection and loop

TEST_F (MachineViewWaveformEdits, AClickOffRecordsClearSelectionOnceThenOnlyMovesTheInsertPoint)
{
    selectRange (10000, 20000);
    ASSERT_TRUE (editor().hasSelection());
    // 50000 lies outside the selected 10000-20000, so the click drops the selection, which is
    // worth an undo step, and leaves an insert point.
    click (50000);
    EXPECT_EQ (undoLabel(), "Clear Selection");
    EXPECT_FALSE (editor().hasSelection());
    EXPECT_EQ (editor().getSelection().getInsertPoint(), sampleAt (xOf (50000)));
    // From here on nothing is selected, so another click has nothing to restore and moves just the
    // insert point.
    const auto steps = undoSteps();
    click (60000);
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_EQ (editor().getSelection().getInsertPoint(), sampleAt (xOf (60000)));
}

TEST_F (MachineViewWaveformEdits, SelectionGesturesRecordTheirSteps)
{
    selectRange (10000, 20000);
    // The end handle is dragged from 20000 to before the start. The range must not turn inside
    // out, so the end stops at 10001.
    press (20000, 5000);
    EXPECT_EQ (points(), (Range { 10000, 10001 })) << "the end handle stops one after the start";
    EXPECT_EQ (undoLabel(), "Trim End");

    editor().setRegionAllowance ([] (int)
                                 { return juce::int64 { 1000 }; });
    // A range that covers the whole sample counts as no selection. A drag across it therefore
    // draws a new range instead of moving the old one.
    selectRange (0, toneLength - 1);
    ASSERT_FALSE (editor().hasSelection());
    press (30000, 40000);
    EXPECT_EQ (undoLabel(), "Set Region");
    // The drag spans about 10000 samples but the allowance is 1000, so the start stays where the
    // pointer went down and the end is cut.
    EXPECT_EQ (points(), (Range { sampleAt (xOf (30000)), sampleAt (xOf (30000)) + 1000 }));

    // Takes the limit of 1000 away again, so the selection of 10000 below is not cut.
    editor().setRegionAllowance (nullptr);
    selectRange (10000, 20000);
    ASSERT_TRUE (editor().getSelection().isMoveMode());
    press (15000, 25000);
    EXPECT_EQ (undoLabel(), "Move Selection");
    const auto moved = points();
    EXPECT_EQ (moved.end - moved.start, 10000);
    // The shift is the distance between the two samples the canvas reads at those pixels, which
    // can differ from 10000 by the width of a pixel.
    EXPECT_EQ (moved.start, 10000 + sampleAt (xOf (25000)) - sampleAt (xOf (15000)));

    // The region and the selection now cover the same samples. A drag inside them has to move the
    // region and take the points along.
    setRegions ({ { { 30000, 40000 }, "Chop 1" } });
    editor().selectRegion (0);
    press (35000, 45000);
    EXPECT_EQ (undoLabel(), "Move Region") << "the selected region is the selection";
    EXPECT_EQ (regions()[0].end - regions()[0].start, 10000);
    EXPECT_EQ (points(), regions()[0]);
}

TEST_F (MachineViewWaveformEdits, LoopDragsRecordSetLoopUnlessReleasedInPlace)
{
    selectRange (10000, 15000);
    editor().toggleSetLoopMode();
    ASSERT_TRUE (editor().getSelection().isSetLoopMode());
    // The loop point may not lie at or before the start, so with the start at 10000 it goes to
    // 10001. Its faders count from the start: coarse 0, fine 1.
    click (0); // before the start: the loop clamps to one after it
    EXPECT_EQ (undoLabel(), "Set Loop");
    // A reference and not a copy, so the checks further down read the pad's values as they are
    // after each edit.
    const auto& live = pad (0).getLiveSnapshot();
    EXPECT_EQ (static_cast<int> (live.loopFader), 0);
    EXPECT_EQ (static_cast<int> (live.fineLoopFader), 1) << "one after the start is not the start";

    // The first click moves the loop away from the clamped position and records a step. The second
    // lands on the same sample and must add none.
    click (12000);
    const auto steps = undoSteps();
    const auto loop = static_cast<float> (live.loopPoint);
    click (12000);
    EXPECT_EQ (undoSteps(), steps) << "released in place";
    EXPECT_EQ (static_cast<float> (live.loopPoint), loop);

    // Clearing sets the loop point to 0, and undo has to bring back the exact value kept in
    // `loop`.
    editor().clearLoop();
    EXPECT_EQ (undoLabel(), "Clear Loop");
    EXPECT_EQ (static_cast<float> (live.loopPoint), 0.0f);
    editor().performUndo();
    EXPECT_EQ (static_cast<float> (live.loopPoint), loop);
}

TEST_F (MachineViewWaveformEdits, AMultiBanksSlotTakesItsOwnEndAndLoopAsSteps)
{
    // Banks hold eight pads: 9 is slot 1 of bank index 1 and 10 is slot 2. The divisions by eight
    // below come from this.
    constexpr int source = 9, slotPad = 10; // B2 spread over bank B; B3 is its third slot
    pad (source).assignSampleId ("test:tone");
    auto* bank = p().getPadManager().getBankMultiMode (1);
    bank->applyState (tulo::BankMultiMode::makeMultiPitchState (pad (source), source % 8, 0));
    open (slotPad);
    ASSERT_EQ (editor().getViewport().totalSamples, toneLength);
    // Edits made while pad 10 is open go to this instance held by the bank, so the results are
    // read from it and not from the pad itself.
    auto& slot = *bank->getInstance (slotPad % 8);
    const auto slotBefore = tulo::capturePadPoints (slot);
    const auto sourceBefore = tulo::capturePadPoints (pad (source));
    const auto slotEnd = [&slot]
    { return tulo::fractionToSample (tulo::capturePadPoints (slot).endPoint, toneLength); };

    // The slot starts out playing the whole tone, so its end handle is on the last sample, 78119.
    press (toneLength - 1, 40000);
    EXPECT_EQ (undoLabel(), "Trim End");
    EXPECT_EQ (slotEnd(), sampleAt (xOf (40000)));
    EXPECT_EQ (tulo::capturePadPoints (pad (source)), sourceBefore) << "the source keeps its points";

    editor().toggleSetLoopMode();
    click (20000);
    EXPECT_EQ (undoLabel(), "Set Loop");
    EXPECT_GT (static_cast<float> (slot.getLiveSnapshot().loopPoint), 0.0f);
    EXPECT_EQ (static_cast<float> (pad (source).getLiveSnapshot().loopPoint), 0.0f);

    // The loop was set last and is undone first. The second undo takes back the trim and must
    // leave the slot's points just as they were captured.
    editor().performUndo();
    EXPECT_EQ (static_cast<float> (slot.getLiveSnapshot().loopPoint), 0.0f);
    editor().performUndo();
    EXPECT_EQ (tulo::capturePadPoints (slot), slotBefore);
}

TEST_F (MachineViewWaveformEdits, TheCanvasTakesNoEditUnderTheExportConfirmation)
{
    setRegions ({ { { 0, 10000 }, "Chop 1" }, { { 10000, 20000 }, "Chop 2" } });
    selectRange (0, 10000);
    // Gives clearLoop() something to remove. Without a loop the check at the end would pass even
    // if the call got through.
    pad (0).setLoopPoint (0.05f);
    editor().openExportConfirm (1);
    ASSERT_TRUE (editor().getConfirmOverlay().isShowing());
    const auto steps = undoSteps();
    // Without the overlay this press would move the first region and its points, as the region
    // tests above show.
    press (5000, 30000);
    editor().getGestures().secondaryDown (xOf (40000));
    editor().getGestures().secondaryDrag (xOf (50000));
    editor().getGestures().secondaryUp (xOf (50000));
    editor().clearLoop();
    EXPECT_EQ (regions(), (std::vector<Range> { { 0, 10000 }, { 10000, 20000 } }));
    EXPECT_EQ (points(), (Range { 0, 10000 }));
    EXPECT_EQ (static_cast<float> (pad (0).getLiveSnapshot().loopPoint), 0.05f);
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (MachineViewWaveformEdits, ARefreshUndoesAnUnfinishedGesture)
{
    selectRange (10000, 20000);
    const auto before = tulo::capturePadPoints (pad (0));
    const auto steps = undoSteps();
    // The drag has already changed the pad when the refresh comes, so the refresh must write the
    // old points back. The release that arrives afterwards belongs to a gesture that is over and
    // must not record anything.
    editor().getGestures().primaryDown (xOf (20000));
    editor().getGestures().primaryDrag (xOf (40000));
    ASSERT_NE (tulo::capturePadPoints (pad (0)), before) << "the drag writes live";
    editor().refreshFromPad();
    EXPECT_EQ (tulo::capturePadPoints (pad (0)), before);
    editor().getGestures().primaryUp (xOf (40000));
    EXPECT_EQ (undoSteps(), steps);

    // The same for a region being moved. Setting the regions records no step, so the earlier count
    // still applies.
    setRegions ({ { { 30000, 40000 }, "Chop 1" } });
    editor().getGestures().primaryDown (xOf (35000));
    editor().getGestures().primaryDrag (xOf (50000));
    editor().refreshFromPad();
    EXPECT_EQ (regions()[0], (Range { 30000, 40000 }));
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (MachineViewWaveformEdits, TheEditKeysAct)
{
    setRegions ({ { { 0, 1000 }, "Chop 1" }, { { 1000, 2000 }, "Chop 2" } });
    // Digits count from 1 and regions from 0, so key 2 selects region 1 and takes over its range.
    EXPECT_TRUE (editor().keyPressed (juce::KeyPress ('2', {}, '2')));
    EXPECT_EQ (editor().getSelection().getSelectedRegion(), 1) << "digit 2 auditions the second chop";
    EXPECT_EQ (points(), (Range { 1000, 2000 }));

    const auto ctrl = [this] (char letter)
    { return editor().keyPressed (juce::KeyPress (letter, juce::ModifierKeys::ctrlModifier, static_cast<juce::juce_wchar> (letter))); };
    ASSERT_TRUE (ctrl ('c'));
    // Both ends count: 1000 to 2000 are 1001 samples.
    EXPECT_EQ (editor().getNoticeText(), "Copied 1001 samples");
    ASSERT_TRUE (ctrl ('m'));
    EXPECT_FALSE (editor().getSelection().isMoveMode());
    ASSERT_TRUE (ctrl ('x'));
    EXPECT_EQ (undoLabel(), "Cut");
    // The cut took out 1001 samples and the paste puts the same number back at another place, so
    // the length ends up at 78120 again.
    editor().setInsertPoint (500);
    ASSERT_TRUE (ctrl ('v'));
    EXPECT_EQ (undoLabel(), "Paste");
    EXPECT_EQ (editor().getViewport().totalSamples, toneLength);
    ASSERT_TRUE (ctrl ('l'));
    EXPECT_TRUE (editor().getSelection().isSetLoopMode());
}

// A chop key holds its audition while it is down, whether it is the number row's digit or the
// keypad's: other keys coming and going do not strike it again, its release lets it go.
TEST_F (MachineViewWaveformEdits, AKeypadDigitHoldsItsChopsAuditionUntilTheKeyGoesUp)
{
    // A quarter of the tone's length. The four bursts start at 100, 19630, 39160 and 58690, one
    // shortly after the start of each chop, so each chop key has a sound of its own.
    constexpr int chop = 19530;
    auto sample = bursts (4, chop, 100, static_cast<int> (toneLength));
    engine().getSampleCache().store ("test:bursts", std::make_unique<juce::AudioBuffer<float>> (sample), rate);
    pad (0).assignSampleId ("test:bursts");
    open (0);
    setRegions ({ { { 0, chop - 1 }, "Chop 1" }, { { chop, 2 * chop - 1 }, "Chop 2" }, { { 2 * chop, 3 * chop - 1 }, "Chop 3" }, { { 3 * chop, 4 * chop - 1 }, "Chop 4" } });
    engine().stopAllVoices();
    render (0.1, false);

    tulo::test::FakeKeyboard keyboard;
    // Puts the fake keyboard in place for the rest of the test. Declared after it, so it is
    // destroyed first and does not outlive what it refers to.
    tulo::test::FakeKeyboardScope scope { keyboard };
    const juce::KeyPress numpadThree (juce::KeyPress::numberPad3, {}, '3');
    // 0.15 seconds are 3906 samples, more than the 1600 in which the chop's burst starts and
    // fades. One call therefore uses the burst up, and the next is quiet unless the chop was
    // struck again.
    const auto heard = [this]
    {
        const auto out = render (0.15, false);
        return tulo::test::peak (out, 0);
    };
    // The fake key goes down before the editor is told, because the editor compares the typed key
    // with what is physically held.
    const auto strikeThree = [&]
    {
        keyboard.press (PhysicalKey::numpad3);
        editor().keyStateChanged (true);
        return editor().keyPressed (numpadThree);
    };

    ASSERT_TRUE (strikeThree());
    EXPECT_EQ (editor().getSelection().getSelectedRegion(), 2);
    EXPECT_GT (heard(), 0.05f) << "chop 3 sounds";

    // A second key goes down and up while the keypad's 3 stays held. Neither of the two state
    // changes may end the audition or start it afresh.
    keyboard.press (PhysicalKey::q);
    editor().keyStateChanged (true);
    keyboard.release (PhysicalKey::q);
    editor().keyStateChanged (false);
    editor().keyPressed (numpadThree); // the key's own repeat
    EXPECT_LT (heard(), 0.01f) << "held, it is not struck again";

    // The release is what allows the same key to strike again; up to this point a press counted as
    // a repeat.
    keyboard.release (PhysicalKey::numpad3);
    editor().keyStateChanged (false);
    ASSERT_TRUE (strikeThree());
    EXPECT_GT (heard(), 0.05f) << "released and pressed again, it sounds again";
    keyboard.release (PhysicalKey::numpad3);
    editor().keyStateChanged (false);
}

//==============================================================================
// Clipboard and crops

TEST_F (MachineViewWaveformEdits, CuttingRemovesTheRangeAndUndoBringsTheAudioBack)
{
    // A real copy, to compare the audio with after the edit has given the pad another sample.
    const juce::AudioBuffer<float> original (*shownBuffer());
    selectRange (100, 199);
    editor().cutToClipboard();
    EXPECT_EQ (editor().getNoticeText(), "Cut 100 samples");
    // The insert point goes to where the cut began, so a paste right away would put the audio back
    // in place.
    EXPECT_EQ (editor().getSelection().getInsertPoint(), 100);
    EXPECT_EQ (undoLabel(), "Cut");
    // The edited sample is stored under a new key made from the old one. The original stays in the
    // cache, and undo can simply point the pad back at it.
    EXPECT_TRUE (pad (0).getSampleId().startsWith ("test:tone#edit:"));
    const auto* cut = shownBuffer();
    ASSERT_NE (cut, nullptr);
    ASSERT_EQ (cut->getNumSamples(), toneLength - 100);
    // 100 samples are gone from position 100 on, so what was at 200 is now at 100.
    EXPECT_EQ (cut->getSample (0, 100), original.getSample (0, 200)) << "the audio after the range moved up";
    ASSERT_NE (tulo::AudioClipboard::instance().buffer, nullptr);
    EXPECT_EQ (tulo::AudioClipboard::instance().buffer->getNumSamples(), 100);
    EXPECT_EQ (tulo::AudioClipboard::instance().buffer->getSample (0, 0), original.getSample (0, 100));

    editor().performUndo();
    EXPECT_EQ (pad (0).getSampleId(), "test:tone");
    EXPECT_EQ (editor().getViewport().totalSamples, toneLength);
}

TEST_F (MachineViewWaveformEdits, PastingIntoAnEmptyPadMakesItAStereoPastedSample)
{
    auto& empty = pad (1);
    // A mode other than 0 is set first, so that both the change made by the paste and its undo can
    // be seen.
    empty.setAudioMode (2);
    tulo::AudioClipboard::instance().set (constant (2, 500, 0.5f), rate);
    open (1);
    ASSERT_TRUE (editor().canPaste());
    editor().pasteFromClipboard();
    // An empty pad has no id to build an edit key from, so the pasted sample gets a fresh clip id.
    EXPECT_TRUE (isClipId (empty.getSampleId())) << empty.getSampleId();
    EXPECT_EQ (empty.getPadName(), "Pasted");
    EXPECT_EQ (static_cast<int> (empty.getLiveSnapshot().audioMode), 0);
    EXPECT_EQ (undoLabel(), "Paste");
    ASSERT_NE (shownBuffer (1), nullptr);
    EXPECT_EQ (shownBuffer (1)->getNumSamples(), 500);

    editor().performUndo();
    EXPECT_EQ (static_cast<int> (empty.getLiveSnapshot().audioMode), 2);
    EXPECT_TRUE (empty.getSampleId().isEmpty());
}

TEST_F (MachineViewWaveformEdits, APasteTakesThePadsRateUnlessTheRatesAgree)
{
    struct Case
    {
        double clipRate;
        int clipLength;
        juce::int64 inserted;
    };
    // 132300 samples at 44100 are three seconds, which take 78120 samples at the pad's rate. The
    // second clip differs by 0.05 samples a second, close enough for its 1000 samples to go in as
    // they are.
    for (const auto& c : { Case { 44100.0, 132300, 78120 }, Case { rate + 0.05, 1000, 1000 } })
    {
        SCOPED_TRACE (c.clipRate);
        // The round before left the pad with a pasted sample and its range selected, so both are
        // put back before the editor is opened again.
        pad (0).assignSampleId ("test:tone");
        tulo::applyPadPoints (pad (0), {});
        open (0);
        tulo::AudioClipboard::instance().set (constant (1, c.clipLength, 0.5f), c.clipRate);
        click (5000);
        ASSERT_GE (editor().getSelection().getInsertPoint(), 0);
        editor().pasteFromClipboard();
        EXPECT_EQ (undoLabel(), "Paste");
        ASSERT_NE (shownBuffer(), nullptr);
        EXPECT_EQ (shownBuffer()->getNumSamples(), toneLength + c.inserted);
        const auto at = editor().getSelection().getInsertPoint() >= 0 ? editor().getSelection().getInsertPoint() : points().start;
        // The end is inclusive, hence the one added to get the number of samples.
        EXPECT_EQ (points().end - points().start + 1, c.inserted) << "the pasted audio is the selection, from " << at;
    }
}

TEST_F (MachineViewWaveformEdits, APasteThatWouldReachTwoToThe30SamplesFails)
{
    // A short clip at so low a rate that at the pad's rate it takes nearly 2^30 samples: the
    // paste is refused from the lengths alone, before 4 GB of clip are built.
    struct Case
    {
        juce::int64 convertedLength;
        const char* notice;
    };
    // In the first case the converted clip fits by 1000 samples, but the 78120 already on the pad
    // push the total over the limit. In the second the clip alone reaches it. The notices tell the
    // two apart.
    constexpr auto limit = tulo::audioEdit::maxSamples;
    for (const auto& c : { Case { limit - 1000, "Paste failed: sample too long" }, Case { limit, "Paste failed" } })
    {
        SCOPED_TRACE (c.notice);
        // Works back from the wanted length: 1000 clip samples become 1000 * rate / clipRate
        // samples, so this clip rate yields convertedLength.
        tulo::AudioClipboard::instance().set (constant (1, 1000, 0.5f), rate * 1000.0 / static_cast<double> (c.convertedLength));
        click (5000);
        // Pasting is still offered here. The refusal comes from the paste itself, and it must
        // leave the pad and the undo history alone.
        ASSERT_TRUE (editor().canPaste());
        const auto steps = undoSteps();
        editor().pasteFromClipboard();
        EXPECT_EQ (editor().getNoticeText(), c.notice);
        EXPECT_EQ (undoSteps(), steps);
        EXPECT_EQ (pad (0).getSampleId(), "test:tone");
    }
}

TEST_F (MachineViewWaveformEdits, CheckpointsComeAfterAPastesCommitAndBeforeACrop)
{
    std::vector<std::pair<juce::String, int>> checkpoints;
    // Notes how many samples the cache holds at the moment of the call, which shows whether the
    // edited sample had been stored by then. The empty result stands for no checkpoint made.
    editor().setCheckpointCapture ([this, &checkpoints] (const juce::String& label)
                                   {
                                       checkpoints.emplace_back (label, engine().getSampleCache().numEntries());
                                       return std::optional<int> {}; });
    const auto entries = engine().getSampleCache().numEntries();
    tulo::AudioClipboard::instance().set (constant (1, 100, 0.5f), rate);
    click (5000);
    editor().pasteFromClipboard();
    ASSERT_EQ (checkpoints.size(), 1u);
    EXPECT_EQ (checkpoints[0].first, "Paste A1");
    EXPECT_EQ (checkpoints[0].second, entries + 1) << "taken after the commit";

    selectRange (100, 199);
    // Counted again because the paste added an entry. If the checkpoint sees this same number, the
    // crop was not stored yet.
    const auto before = engine().getSampleCache().numEntries();
    editor().trimToSelection();
    ASSERT_EQ (checkpoints.size(), 2u);
    EXPECT_EQ (checkpoints[1].first, "Crop A1");
    EXPECT_EQ (checkpoints[1].second, before) << "taken before the commit";
}

TEST_F (MachineViewWaveformEdits, TrimCropsToTheSelectionUnderATrimKey)
{
    const juce::AudioBuffer<float> original (*shownBuffer());
    selectRange (100, 199);
    editor().trimToSelection();
    // The selection names its last sample, 199, while the key gives the end as one past it, 200.
    EXPECT_EQ (pad (0).getSampleId(), "test:tone#trim:100-200");
    EXPECT_EQ (undoLabel(), "Trim");
    ASSERT_NE (shownBuffer(), nullptr);
    ASSERT_EQ (shownBuffer()->getNumSamples(), 100);
    EXPECT_EQ (shownBuffer()->getSample (0, 0), original.getSample (0, 100));
    EXPECT_TRUE (editor().isFullRange (0)) << "the crop plays whole";
}

TEST_F (MachineViewWaveformEdits, TrimSilenceCropsToTheLoudPartAndThePadPlaysOnlyThat)
{
    // Half a second of silence, a second of the tone, half a second of silence.
    const auto half = static_cast<int> (rate / 2);
    // 52080 samples: silence up to 13020, the tone up to 39060, then silence again.
    juce::AudioBuffer<float> framed (1, 4 * half);
    framed.clear();
    const auto tone = tulo::test::makeSine (300.0, rate, 2 * half, 0.5f, juce::MathConstants<double>::halfPi);
    framed.copyFrom (0, half, tone.data(), 2 * half);
    loadSample (0, "test:framed", framed);

    editor().trimSilence();
    EXPECT_EQ (undoLabel(), "Trim Silence");
    ASSERT_NE (shownBuffer(), nullptr);
    const auto length = shownBuffer()->getNumSamples();
    EXPECT_NEAR (length, 2 * half, 2);

    // The render is twice as long as the crop, so leftover silence before the tone or sound after
    // it would show in the onset and the length. A silence left at the front would delay the onset
    // by 13020 samples; 520 are allowed.
    const auto out = render (2.0, true);
    const auto onset = tulo::test::firstAbove (out.getReadPointer (0), out.getNumSamples(), 0.01f);
    EXPECT_LT (onset, static_cast<int> (rate * 0.02)) << "no leading silence is played";
    const auto end = tulo::test::endOfSound (out.getReadPointer (0), out.getNumSamples(), 0.01f);
    EXPECT_NEAR (end - onset, length, rate * 0.05) << "the pad plays the crop and nothing after it";

    // Two samples with nothing to trim. One is loud from end to end. The other has no loud part to
    // keep, and cropping it would leave an empty sample. Both must keep their id and record no
    // step.
    for (const auto& [name, level] : std::vector<std::pair<const char*, float>> { { "all loud", 0.5f }, { "all silent", 0.001f } })
    {
        SCOPED_TRACE (name);
        loadSample (0, juce::String ("test:") + name, constant (1, 4000, level));
        const auto steps = undoSteps();
        editor().trimSilence();
        EXPECT_EQ (undoSteps(), steps);
        EXPECT_EQ (pad (0).getSampleId(), juce::String ("test:") + name);
    }
}

TEST_F (MachineViewWaveformEdits, ALongSampleIdIsLookedUpByItsWholeName)
{
    // Longer than the 1023 bytes the pad's live snapshot keeps of an id.
    const auto longId = "test:" + juce::String::repeatedString ("long", 300);
    loadSample (0, longId, constant (1, 4000, 0.5f));
    EXPECT_EQ (editor().getViewport().totalSamples, 4000) << "the editor finds the sample";
    selectRange (100, 199);
    editor().copyToClipboard();
    EXPECT_EQ (editor().getNoticeText(), "Copied 100 samples");

    // Reads the id from the pad's tree, which holds it whole, because the live snapshot would cut
    // these 1205 characters short.
    const auto treeId = [this]
    { return pad (0).getTree()[tulo::ids::sampleId].toString(); };
    selectRange (100, 199);
    editor().trimToSelection();
    EXPECT_EQ (treeId(), longId + "#trim:100-200");
    EXPECT_EQ (editor().getViewport().totalSamples, 100) << "the crop is found under its whole key";
    selectRange (10, 19);
    editor().cutToClipboard();
    // On failure just the tail of the id is printed, since the first 1200 characters are filler.
    EXPECT_TRUE (treeId().startsWith (longId + "#trim:100-200#edit:")) << treeId().substring (1200);
    EXPECT_EQ (editor().getViewport().totalSamples, 90);
}

TEST_F (MachineViewWaveformEdits, ARefusedCommitChangesNothing)
{
    const auto steps = undoSteps();
    const auto before = tulo::capturePadPoints (pad (0));
    const auto samples = constant (1, 100, 0.5f);
    // The three calls each have a single reason to fail. The buffer and rate that are valid in the
    // third show that the open gesture alone is enough for a refusal.
    EXPECT_FALSE (editor().commitEditedBuffer (0, samples, 0.0, "Paste", -1, -1)) << "no rate";
    EXPECT_FALSE (editor().commitEditedBuffer (0, juce::AudioBuffer<float> (1, 0), rate, "Paste", -1, -1)) << "no samples";
    editor().getGestures().primaryDown (xOf (100));
    EXPECT_FALSE (editor().commitEditedBuffer (0, samples, rate, "Paste", -1, -1)) << "a gesture is open";
    // The gesture is closed before the pad is compared, so that what is checked is the state after
    // everything has ended.
    editor().getGestures().primaryCancel();
    EXPECT_EQ (pad (0).getSampleId(), "test:tone");
    EXPECT_EQ (tulo::capturePadPoints (pad (0)), before);
    EXPECT_EQ (undoSteps(), steps);
}

//==============================================================================
// Auto-Chop and Grid-Chop

TEST_F (MachineViewWaveformEdits, AutoChopMakesEightChopsTheLastEndingAtItsOwnSegment)
{
    const auto samples = bursts (12, 6500, 1000, 85000);
    // The expected cuts come from running the detector directly on the same audio with default
    // options, so the test checks how segments become chops and not where the detector finds them.
    const auto segments = tulo::onsetDetection::detect (samples, rate, tulo::OnsetOptions {});
    ASSERT_EQ (segments.size(), 12u) << "the fixture has twelve transients";
    loadSample (0, "test:bursts", samples);
    editor().requestAutoChopAsync();
    // Set at once by the request, before any message is handled. waitForAnalysis relies on it.
    EXPECT_EQ (editor().getNoticeText(), "Analyzing...");
    ASSERT_TRUE (waitForAnalysis (editor()));
    EXPECT_EQ (undoLabel(), "Auto-Chop");
    const auto chops = regions();
    ASSERT_EQ (chops.size(), 8u);
    // Twelve transients are found but eight chops are made. The first seven run up to the next
    // transient. The eighth has no chop after it and ends where its own segment ends.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ (chops[i], (Range { segments[i].first, segments[i + 1].first })) << i;
    EXPECT_EQ (chops[7], (Range { segments[7].first, segments[7].second })) << "not up to the ninth transient";
    EXPECT_EQ (points(), chops[0]);
}

TEST_F (MachineViewWaveformEdits, AutoChopDropsItsResultWhenThePadChanges)
{
    const auto samples = bursts (6, 6000, 1000, 40000);
    loadSample (0, "test:bursts", samples);
    // Both pads use the same sample, so a result can be recognised as stale from the pad alone and
    // not from a changed sample id.
    pad (1).assignSampleId ("test:bursts");
    editor().requestAutoChopAsync();
    // The selection changes before messages are pumped, so the analysis reports back to an editor
    // that has moved on. Neither pad may get its chops.
    p().getPadManager().selectPad (1);
    tulo::test::pumpFor (1500);
    EXPECT_TRUE (editor().getNoticeText().isEmpty()) << "the stale analysis takes its notice with it";
    EXPECT_TRUE (regions (0).empty());
    EXPECT_TRUE (regions (1).empty());
}

TEST_F (MachineViewWaveformEdits, AutoChopOnSilenceSaysNoTransientsFound)
{
    loadSample (0, "test:quiet", constant (1, 20000, 0.0f));
    editor().requestAutoChopAsync();
    ASSERT_TRUE (waitForAnalysis (editor()));
    EXPECT_EQ (editor().getNoticeText(), "No transients found");
    EXPECT_TRUE (regions().empty());
}

TEST_F (MachineViewWaveformEdits, GridChopCutsQuarterBeatsFromTheFirstTransient)
{
    const auto samples = bursts (1, 6000, 3000, 150000);
    loadSample (0, "test:grid", samples);
    pad (0).setPadBpm (120.0);
    ASSERT_EQ (editor().getChops().getGridDivision(), 5);
    // The grid starts at the detected transient, not at the 3000 where the burst was written, so
    // the checks below are relative to what was detected.
    const auto origin = editor().gridOrigin (pad (0));
    EXPECT_NEAR (static_cast<double> (origin), 3000.0, 300.0);
    editor().requestGridChop();
    EXPECT_EQ (undoLabel(), "Grid-Chop");
    const auto chops = regions();
    // From about 3000 there is room for eleven beats of 13020 samples in 150000, yet the chops
    // stop at eight.
    ASSERT_EQ (chops.size(), 8u);
    for (size_t i = 0; i < chops.size(); ++i)
    {
        EXPECT_NEAR (static_cast<double> (chops[i].start), static_cast<double> (origin) + 13020.0 * static_cast<double> (i), 1.0) << i;
        EXPECT_NEAR (static_cast<double> (chops[i].end - chops[i].start), 13020.0, 1.0) << i;
    }
    EXPECT_FALSE (editor().getChops().getGridLines().empty());

    // Regions are removed first because the start point sets the grid's origin when the pad has
    // none. 0.2 of 150000 is 30000.
    pad (0).clearRegions();
    pad (0).setStartPoint (0.2f);
    editor().updateGridLines();
    ASSERT_FALSE (editor().getChops().getGridLines().empty());
    // Lines are compared by their place within a beat: 30000 leaves 3960 after two beats of 13020.
    EXPECT_EQ (editor().getChops().getGridLines().front() % 13020, 30000 % 13020) << "the lines start from the start point";
    editor().requestGridChop();
    ASSERT_FALSE (regions().empty());
    EXPECT_EQ (regions()[0].start, 30000) << "a start point without regions starts the grid";
}

TEST_F (MachineViewWaveformEdits, GridChopWithoutATempoWaitsForTheAnalysisOrSaysSo)
{
    // A click every half second: 120 BPM for the tempo analysis.
    const auto length = static_cast<int> (rate * 8);
    // Sixteen bursts 13020 samples apart fill the eight seconds exactly, the last one starting at
    // 195300.
    const auto samples = bursts (16, static_cast<int> (rate / 2), 0, length);
    loadSample (0, "test:clicks", samples);
    pad (0).clearPadBpm();
    editor().requestGridChop();
    // Without a tempo there is no grid spacing, so the request is kept until the analysis answers.
    ASSERT_TRUE (editor().getChops().isGridChopPending());
    EXPECT_EQ (editor().getNoticeText(), "Analyzing...");
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return ! editor().getChops().isGridChopPending(); },
                                        20000));
    EXPECT_GT (pad (0).getPadBpm(), 0.0) << "the clicks have a tempo";
    EXPECT_EQ (undoLabel(), "Grid-Chop");
    EXPECT_FALSE (regions().empty());
    EXPECT_TRUE (editor().getNoticeText().isEmpty()) << "the lasting notice goes with the wait";

    // An unchanging level has no beats. The analysis leaves the tempo at 0, and the waiting
    // request must end with a message instead of hanging on.
    loadSample (0, "test:steady", constant (1, static_cast<int> (rate * 2), 0.3f));
    pad (0).clearRegions();
    pad (0).clearPadBpm();
    editor().requestGridChop();
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return ! editor().getChops().isGridChopPending(); },
                                        20000));
    EXPECT_EQ (pad (0).getPadBpm(), 0.0);
    EXPECT_EQ (editor().getNoticeText(), "No BPM detected");
    EXPECT_TRUE (regions().empty());
}

TEST_F (MachineViewWaveformEdits, GridLinesFollowTheOnsetPassOffTheMessageThread)
{
    loadSample (0, "test:grid", bursts (1, 6000, 3000, 150000));
    pad (0).setPadBpm (120.0);
    editor().updateGridLines();
    // The first update may come before the transient is known, so the lines appear some time after
    // the call and have to be waited for.
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return ! editor().getChops().getGridLines().empty(); },
                                        5000));
    const auto origin = editor().gridOrigin (pad (0));
    const auto& lines = editor().getChops().getGridLines();
    // The lines also run back from the transient to the start of the sample. The first one is
    // therefore the remainder after whole beats, and the transient is on a line of its own.
    EXPECT_EQ (lines.front(), origin % 13020);
    EXPECT_TRUE (std::find (lines.begin(), lines.end(), origin) != lines.end()) << "a line on the first transient";
    EXPECT_EQ (lines[1] - lines[0], 13020);

    editor().setGridDivision (5); // "1/2"
    EXPECT_EQ (editor().getChops().getGridLines()[1] - editor().getChops().getGridLines()[0], 26040);
}

//==============================================================================
// Tempo and key fields

TEST_F (MachineViewWaveformEdits, TheTempoEntryTakesReadableTempos)
{
    struct Case
    {
        const char* typed;
        double stored;
        bool manual;
    };
    // A readable tempo is stored and marked manual. One that cannot be read keeps the old value,
    // 500 is held to the top of 400, and an empty field clears the tempo without marking it
    // manual.
    for (const auto& c : { Case { "128.5", 128.5, true }, Case { "1.2.3", 100.0, false }, Case { "500", 400.0, true }, Case { "", 0.0, false } })
    {
        SCOPED_TRACE (c.typed);
        // Set anew for each case, so that a rejected entry can be told from one that stored
        // something.
        pad (0).setPadBpm (100.0);
        pad (0).setPadBpmManual (false);
        editor().beginTempoEntry ({ 10, 10, 80, 20 });
        EXPECT_EQ (editor().getTempoKey().getBpmEditor().getText(), "100.0");
        editor().getTempoKey().getBpmEditor().setText (c.typed, juce::dontSendNotification);
        editor().commitTempoEntry();
        EXPECT_FALSE (editor().getTempoKey().getBpmEditor().isVisible());
        EXPECT_DOUBLE_EQ (pad (0).getPadBpm(), c.stored);
        EXPECT_EQ (pad (0).getPadBpmManual(), c.manual);
    }
}

TEST_F (MachineViewWaveformEdits, TempoAndKeyShowAtThePadsPitch)
{
    pad (0).setPadBpm (90.0);
    pad (0).setPadKey ("Am");
    // Twelve semitones double the speed, 90 to 180 BPM, and leave the key's name as it is. Two
    // semitones take A minor to B minor.
    pad (0).setPitch (12.0f);
    EXPECT_EQ (editor().bpmText(), "BPM 180.0");
    EXPECT_EQ (editor().keyText(), "KEY Am");
    pad (0).setPitch (2.0f);
    EXPECT_EQ (editor().keyText(), "KEY Bm");

    // Picking a key stores it as picked, although the pad is still pitched up by two semitones.
    editor().getTempoKey().keyMenuChosen (1);
    EXPECT_EQ (pad (0).getPadKey(), "C");
    EXPECT_TRUE (pad (0).getPadKeyManual());
    editor().getTempoKey().keyMenuChosen (25);
    EXPECT_TRUE (pad (0).getPadKey().isEmpty());
    EXPECT_EQ (editor().keyText(), "KEY ...") << "while the analysis runs";
}

//==============================================================================
// What the edits sound and look like

TEST_F (MachineViewWaveformEdits, TheSelectedChopTheCutAndThePasteAreWhatThePadPlays)
{
    // 1302 samples. That is less than the 1880 between the two lengths expected after the cut and
    // after the paste, 38120 and 40000, so one cannot pass for the other.
    const auto tolerance = rate * 0.05;
    setRegions ({ { { 0, 20000 }, "Chop 1" }, { { 30000, 40000 }, "Chop 2" } });
    editor().selectRegion (1);
    // 3.5 seconds are longer than the whole tone, so a pad that played on past its range would be
    // measured as too long.
    auto heard = strike (3.5);
    EXPECT_LT (heard.onset, static_cast<int> (rate * 0.02));
    EXPECT_NEAR (heard.length, 10000, tolerance) << "the chop and nothing after it";

    pad (0).clearRegions();
    // 40000 samples, both ends counted, which leaves 38120 of the tone after the cut.
    selectRange (10000, 49999);
    editor().cutToClipboard();
    ASSERT_EQ (undoLabel(), "Cut");
    heard = strike (3.5);
    EXPECT_NEAR (heard.length, toneLength - 40000, tolerance) << "the cut range is gone";

    ASSERT_EQ (editor().getSelection().getInsertPoint(), 10000);
    editor().pasteFromClipboard();
    ASSERT_EQ (undoLabel(), "Paste");
    heard = strike (3.5);
    EXPECT_NEAR (heard.length, 40000, tolerance) << "the pasted audio is the play range";

    // The first undo takes back the paste and the second the cut. The selection of 40000 samples
    // made before the cut has to return with the audio.
    editor().performUndo();
    editor().performUndo();
    heard = strike (3.5);
    EXPECT_NEAR (heard.length, 40000, tolerance) << "undo brings back the whole tone and the range selected before the cut";
}

TEST_F (MachineViewWaveformEdits, ASetLoopKeepsThePadSoundingAndTheMarkersClearBoxEndsIt)
{
    selectRange (10000, 15000);
    const auto window = strike (2.0).length;
    EXPECT_NEAR (window, 5000, rate * 0.05);

    editor().toggleSetLoopMode();
    click (12500);
    ASSERT_EQ (undoLabel(), "Set Loop");
    // The loop runs from about 12500 to the end at 15000, so a pass lasts about 2500 samples. Two
    // more passes after the first play of the window add 5000.
    EXPECT_GT (strike (2.0).length, window + 2 * 2500) << "the loop repeats its part of the window, more than twice";

    // The box is clicked with real mouse events on the canvas, so its place on screen is tested
    // together with what it does.
    const auto box = display().loopClearButtonBounds().toFloat().getCentre();
    ASSERT_FALSE (display().loopClearButtonBounds().isEmpty()) << "the loop marker shows its clear box";
    display().mouseDown (tulo::test::pointerEvent (display(), box, box));
    display().mouseUp (tulo::test::pointerEvent (display(), box, box));
    ASSERT_EQ (undoLabel(), "Clear Loop");
    EXPECT_TRUE (display().loopClearButtonBounds().isEmpty());
    EXPECT_NEAR (strike (2.0).length, window, rate * 0.05);
}

TEST_F (MachineViewWaveformEdits, ADrawnChopShowsOnTheCanvasUntilItIsUndone)
{
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const auto y = static_cast<float> (display().getHeight() / 2);
    const juce::Point<float> from { static_cast<float> (xOf (20000)), y };
    const juce::Point<float> to { static_cast<float> (xOf (40000)), y };
    display().mouseDown (tulo::test::pointerEvent (display(), from, from, alt));
    display().mouseDrag (tulo::test::pointerEvent (display(), to, from, alt));
    display().mouseUp (tulo::test::pointerEvent (display(), to, from, alt));
    ASSERT_EQ (undoLabel(), "Add Region");
    selectRange (0, toneLength - 1); // the selection no longer marks the chop's span
    // Drops the region's own selection too, so the pixels compared show the plain tint of a chop.
    editor().syncSelectedRegionFromPoints();

    const auto colour = tulo::WaveformDisplayComponent::regionColour (0);
    // The sum of the differences in red, green and blue, 0 for equal colours.
    const auto distance = [colour] (juce::Colour c)
    { return std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen()) + std::abs (c.getBlue() - colour.getBlue()); };
    auto image = tulo::test::snapshotOf (display());
    // 30000 lies inside the chop and 60000 outside it. The margin of 20 makes sure the tint is
    // clear and not a rounding difference.
    EXPECT_LT (distance (canvasAt (image, 30000)) + 20, distance (canvasAt (image, 60000))) << "the chop is tinted with its colour";

    editor().performUndo();
    image = tulo::test::snapshotOf (display());
    EXPECT_EQ (canvasAt (image, 30000), canvasAt (image, 60000)) << "nothing is left of it";
}

TEST_F (MachineViewWaveformEdits, TheChopKeysAuditionTheNewestKeyDownByPosition)
{
    tulo::test::FakeKeyboard keyboard;
    tulo::test::FakeKeyboardScope scope (keyboard);
    setRegions ({ { { 0, 10000 }, "Chop 1" }, { { 10000, 20000 }, "Chop 2" }, { { 20000, 30000 }, "Chop 3" }, { { 30000, 40000 }, "Chop 4" } });
    const auto typed = [this] (char digit)
    { return editor().keyPressed (juce::KeyPress (digit, {}, static_cast<juce::juce_wchar> (digit))); };

    keyboard.press (PhysicalKey::digit2);
    EXPECT_TRUE (typed ('2'));
    EXPECT_EQ (editor().getSelection().getSelectedRegion(), 1);
    keyboard.press (PhysicalKey::digit4);
    EXPECT_TRUE (typed ('4'));
    EXPECT_EQ (editor().getSelection().getSelectedRegion(), 3) << "the newest key wins";
    // A tenth of a second is 2604 samples, well short of the chop's 10000, so the playhead must
    // still be between 30000 and 40000.
    render (0.1, false);
    const auto playhead = engine().editorPlayhead (0);
    EXPECT_GE (playhead, 30000) << "chop 4 sounds";
    EXPECT_LT (playhead, 40000);

    // Letting go of the newer key does not hand the audition back to the older one: the 2 that is
    // still down goes on repeating and is ignored.
    keyboard.release (PhysicalKey::digit4);
    editor().keyStateChanged (false);
    EXPECT_FALSE (typed ('2')) << "the still-held 2 repeating auditions nothing";
    EXPECT_EQ (editor().getSelection().getSelectedRegion(), 3);

    keyboard.release (PhysicalKey::digit2);
    editor().keyStateChanged (false);
    // No fake key is down now, so the editor has just the typed character to go by.
    EXPECT_TRUE (typed ('3')) << "a digit typed off the number row";
    EXPECT_EQ (editor().getSelection().getSelectedRegion(), 2);
    EXPECT_EQ (points(), (Range { 20000, 30000 }));
    editor().keyStateChanged (false);

    // Both keys are down before the editor hears of either. The typed character is 1, but the
    // choice is made from the keys that are held.
    keyboard.press (PhysicalKey::digit1);
    keyboard.press (PhysicalKey::digit4);
    EXPECT_TRUE (typed ('1'));
    EXPECT_EQ (editor().getSelection().getSelectedRegion(), 3) << "of two keys going down together the higher wins";
}

TEST_F (MachineViewWaveformEdits, TheToolbarsEditControlsAct)
{
    const auto clickControl = [this] (WaveformControl control)
    {
        // The bounds are looked up for each click, as the toolbar may be laid out differently
        // after an edit.
        const auto at = editor().getControlBounds (control).toFloat().getCentre();
        editor().mouseDown (tulo::test::pointerEvent (editor(), at, at));
        editor().mouseUp (tulo::test::pointerEvent (editor(), at, at));
    };
    using Control = WaveformControl;
    clickControl (Control::add);
    EXPECT_EQ (undoLabel(), "Add Region");
    clickControl (Control::copy);
    // The pad plays from its start, so the new region covers 0 to 9765, which is 9766 samples with
    // both ends counted.
    EXPECT_EQ (editor().getNoticeText(), "Copied " + juce::String (toneLength / 8 + 1) + " samples");
    clickControl (Control::remove);
    EXPECT_EQ (undoLabel(), "Delete Region");
    // A fresh selection of exactly 1000 samples, so the trim has to leave a sample of that length.
    selectRange (1000, 1999);
    clickControl (Control::trim);
    EXPECT_EQ (undoLabel(), "Trim");
    EXPECT_EQ (editor().getViewport().totalSamples, 1000);
}
