/*
 * Tests that, with the SP-1200 memory switched on, a pad's region stops at the machine's free
 * memory, measured in frames of the sample's own rate. The fixture stores a sine at 44.1 kHz,
 * assigns it to pad 0 and works out the allowance. One test then moves a truncate fader; the other
 * drags a selection in the waveform editor and pastes a clip. Results are read back as normalised
 * pad points and turned into frames. The audio clipboard is a shared instance, so the fixture
 * empties it before and after each test.
 */
#include "MachineViewTestSupport.h"

#include "sampleproc/AudioEdit.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/waveform/PadPoints.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <cmath>

namespace
{
using tulo::test::pointerEvent;

/** SP-1200 memory on, and pad A1 holding five seconds recorded at 44.1 kHz: the cache keeps
    the audio at that rate while the engine renders at 26,040 Hz. */
struct SampleMemory : tulo::test::MachineViewFixture
{
    static constexpr double storedRate = 44100.0;
    static constexpr int frames = 5 * 44100;

    SampleMemory()
    {
        view->setSize (1280, 800);
        // With snapping on, a region edge could move to a nearby zero crossing and miss the
        // expected frame.
        p().getPadManager().setZeroCrossingSnapEnabled (false);
        p().getSettingsStore().set (tulo::ids::sp1200Mode, 1);
        const auto samples = tulo::test::makeSine (220.0, storedRate, frames, 0.4f);
        auto audio = std::make_unique<juce::AudioBuffer<float>> (1, frames);
        audio->copyFrom (0, 0, samples.data(), frames);
        // The audio goes into the cache before the pad is given its id, so the id already has
        // samples behind it.
        engine().getSampleCache().store ("test:hifi", std::move (audio), storedRate);
        pad (0).assignSampleId ("test:hifi");
        p().getPadManager().selectPad (0);
        tulo::test::pumpFor (20);
        tulo::AudioClipboard::instance().set ({}, 0.0);
    }

    ~SampleMemory() override { tulo::AudioClipboard::instance().set ({}, 0.0); }

    /** The machine's free memory for A1, counted in frames of A1's own 44.1 kHz audio. */
    int allowance() { return static_cast<int> (std::floor (p().sp1200RegionAllowanceSpSamples (0) * storedRate / 26040.0)); }

    // Points run from 0 to 1 over the whole sample, so a frame's point changes with the length:
    // frame 88,200 is 0.4 of 220,500 but 0.25 of 352,800. After a paste the new length must be
    // passed.
    int frameOf (float point, int length = frames) { return juce::roundToInt (static_cast<double> (point) * length); }
    tulo::MasterControlComponent& master() { return *view->getMasterControl(); }

    void pressKey (tulo::ButtonComponent& key)
    {
        key.pressFromKey();
        key.releaseFromKey();
    }

    /** Drags the face's fader from one end of its travel to the other, as a mouse does. */
    void dragFader (int index, bool up)
    {
        auto& fader = view->getPerformance()->getFader (index);
        const auto middle = fader.getLocalBounds().toFloat().getCentre();
        // The pointer goes 2000 pixels past the end, so the drag reaches the stop without knowing
        // the fader's laid-out height.
        const juce::Point<float> end (middle.x, up ? -2000.0f : static_cast<float> (fader.getHeight()) + 2000.0f);
        fader.mouseDown (pointerEvent (fader, middle, middle));
        fader.mouseDrag (pointerEvent (fader, end, middle));
        fader.mouseUp (pointerEvent (fader, end, middle));
    }

    juce::String lcdLine (int line)
    {
        juce::String text;
        for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (master().getLcd().cell (column, line));
        return text.trim();
    }
};
} // namespace

TEST_F (SampleMemory, TheTruncateFadersReachTheWholeAllowanceOfTheSamplesOwnRate)
{
    const auto allowed = allowance();
    ASSERT_GT (allowed, 26040 * 3) << "more of the sample's own frames than of the engine's";
    // If the whole sample fitted, the end point would stop at the sample's end and the limit would
    // go untested.
    ASSERT_LT (allowed, frames) << "the sample is longer than the memory left";

    // Set-up 19, Truncate, typed on the face's keypad.
    pressKey (view->getFaceplate()->getTop().getMainMenus().getSectionButton (0));
    pressKey (master().getNumpadButton (1));
    pressKey (master().getNumpadButton (9));
    ASSERT_EQ (view->getPerformanceModeManager()->getMode(), tulo::PerformanceModeManager::truncate);

    // Down first, so that the drag up sweeps the full travel and not just the part above the
    // fader's starting position.
    dragFader (2, false);
    dragFader (2, true);
    EXPECT_EQ (frameOf (pad (0).getLiveSnapshot().startPoint.get()), 0);
    // One frame of slack, because allowance() rounds down while frameOf() rounds a float point to
    // the nearest frame.
    EXPECT_NEAR (frameOf (pad (0).getLiveSnapshot().endPoint.get()), allowed, 1) << "the coarse end stops at the allowance, not before";
    EXPECT_EQ (lcdLine (2), "END  : " + juce::String (frameOf (pad (0).getLiveSnapshot().endPoint.get())));
}

TEST_F (SampleMemory, TheWaveformEditorsSelectionAndAPasteStopAtTheSameAllowance)
{
    const auto allowed = allowance();
    view->editPadWaveform (0);
    tulo::test::pumpFor (20);
    auto& editor = *view->getWaveformEditor();
    auto& display = editor.getDisplay();
    ASSERT_EQ (editor.getViewport().totalSamples, frames);

    const auto xOf = [&] (juce::int64 sample)
    { return editor.getViewport().xOfSample (sample, display.getWidth()); };
    // From frame 55,125 to 220,499 the drag spans 165,374 frames, so the end has to be cut back to
    // the allowance.
    editor.getGestures().primaryDown (xOf (frames / 4));
    editor.getGestures().primaryDrag (xOf (frames - 1));
    editor.getGestures().primaryUp (xOf (frames - 1));
    const auto selected = tulo::capturePadPoints (pad (0));
    const auto start = frameOf (selected.startPoint);
    EXPECT_NEAR (frameOf (selected.endPoint) - start, allowed, 1) << "a selection longer than the memory ends at the allowance";

    // Three seconds pasted at the start make a sample whose default region is the allowance.
    juce::AudioBuffer<float> clip (1, 3 * 44100);
    for (int i = 0; i < clip.getNumSamples(); ++i)
        clip.setSample (0, i, 0.3f * std::sin (0.05f * static_cast<float> (i)));
    tulo::AudioClipboard::instance().set (clip, storedRate);
    // Default points leave the editor without a selection, so the paste inserts at frame 0 and
    // replaces nothing: 220,500 + 132,300 = 352,800 frames.
    tulo::applyPadPoints (pad (0), {});
    editor.syncSelectionFromPad();
    ASSERT_FALSE (editor.hasSelection());
    editor.setInsertPoint (0);
    ASSERT_TRUE (editor.canPaste());
    editor.pasteFromClipboard();
    const auto length = frames + clip.getNumSamples();
    ASSERT_EQ (editor.getViewport().totalSamples, length);
    const auto pasted = tulo::capturePadPoints (pad (0));
    EXPECT_EQ (frameOf (pasted.startPoint, length), 0);
    EXPECT_NEAR (frameOf (pasted.endPoint, length), allowed, 1) << "the pasted region keeps to the same allowance";
}
