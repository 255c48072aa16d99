/*
 * Tests the hotspot that lies over a control in MIDI assign mode, and the overlay drawn there. The
 * hotspot tests share a fixture with one registered control and follow three things: the returned
 * flag, which says whether the click was swallowed, the binding state, and the notifications and
 * undo steps left behind. The overlay tests draw into a small image or record repaint areas, and
 * compare colours, line breaks and rectangles.
 */
#include "ui/face/MidiAssignHotspot.h"

#include "edit/MidiAssignFixture.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/MidiAssignOverlay.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** A hotspot on the fixture's cutoff control, in assign mode. */
    struct HotspotFixture : AssignFixture
    {
        HotspotFixture()
        {
            hotspot.controller = &assign;
            hotspot.target = cutoff();
            assign.setAssignMode (true);
            // Switching assign mode on may notify too, so the count starts from zero for the
            // test's own actions.
            heard.stateChanges = 0;
        }

        // Bindings are made by registry id, not by address, hence the lookup. Calling this with
        // two numbers leaves both bound to the same control.
        void bindCutoff (int number) { session.bindCc (1, 1, number, session.registry.idForAddress (cutoff())); }

        MidiAssignHotspot hotspot;
    };

    juce::Image overlayOf (const juce::String& label, int state, int shape = 0)
    {
        // The image starts out fully transparent, so the colour and alpha read back from it come
        // from the overlay alone.
        juce::Image image (juce::Image::ARGB, 80, 40, true);
        juce::Graphics g (image);
        drawMidiAssignOverlay (g, { 0.0f, 0.0f, 80.0f, 40.0f }, label, state, shape);
        return image;
    }

    bool sameColour (juce::Colour a, juce::Colour b)
    {
        // JUCE keeps ARGB pixels multiplied by their alpha, and reading them back can be slightly
        // off. A red of 138 at alpha 153 is held as about 83, which need not return to exactly
        // 138; two steps in each channel allow for that.
        const auto near = [] (int x, int y)
        { return std::abs (x - y) <= 2; };
        return near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen())
               && near (a.getBlue(), b.getBlue());
    }

    // Finds label text by its brightness. The tint of state 1, used by the callers, has 0x7d as
    // its strongest channel, about 0.49, so it stays well below the limit and only the writing is
    // counted.
    int brightPixels (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                    ++n;
        return n;
    }
} // namespace

// Three things each make the hotspot inactive: no controller, assign mode off, and an address that
// was never registered. In all three onClick() returns false, so the control keeps its click.
TEST (MidiAssignHotspot, WithoutControllerOrAssignModeNothingIsSwallowed)
{
    HotspotFixture f;
    MidiAssignHotspot detached;
    detached.target = f.cutoff();
    EXPECT_FALSE (detached.isActive());
    EXPECT_FALSE (detached.onClick());
    EXPECT_EQ (detached.bindingState(), 0);

    f.assign.setAssignMode (false);
    EXPECT_FALSE (f.hotspot.isActive());
    EXPECT_FALSE (f.hotspot.onClick());
    EXPECT_FALSE (f.assign.isLearningTarget (f.cutoff()));

    f.assign.setAssignMode (true);
    MidiAssignHotspot unknown;
    unknown.controller = &f.assign;
    unknown.target = ControlAddress::makeNamed ("test", "nothing");
    EXPECT_FALSE (unknown.isActive()) << "an unregistered target passes the click on";
    EXPECT_FALSE (unknown.onClick());
    EXPECT_EQ (unknown.bindingState(), 0);
}

TEST (MidiAssignHotspot, APrimaryClickLearnsAndTheStateFollowsTheBinding)
{
    HotspotFixture f;
    EXPECT_EQ (f.hotspot.bindingState(), 0);
    ASSERT_TRUE (f.hotspot.isActive());
    EXPECT_TRUE (f.assign.isLearningTarget (f.cutoff()));
    EXPECT_EQ (f.hotspot.bindingState(), 2);
    EXPECT_GT (f.heard.stateChanges, 0);

    // The incoming message completes the learn: the state goes from 2, learning, to 1, bound, and
    // the description names the new controller number.
    f.session.learnMessage (1, MessageClass::controlChange, 21);
    EXPECT_EQ (f.hotspot.bindingState(), 1);
    EXPECT_EQ (f.assign.describeBindings (f.cutoff()), "CC 21");
}

TEST (MidiAssignHotspot, ASecondaryClickClearsEveryBindingAndCancelsLearn)
{
    HotspotFixture f;
    f.bindCutoff (21);
    f.bindCutoff (22);
    ASSERT_EQ (f.hotspot.bindingState(), 1);
    ASSERT_TRUE (f.assign.beginLearnFor (f.cutoff()));
    f.heard.stateChanges = 0;

    EXPECT_TRUE (f.hotspot.onClick());
    EXPECT_EQ (f.assign.describeBindings (f.cutoff()), "unbound");
    // Each binding is cleared as an undo step of its own, so two bindings leave two entries.
    // Neither making the bindings nor beginning to learn adds one.
    EXPECT_EQ (f.session.undoNames(), juce::StringArray ("Clear MIDI Binding", "Clear MIDI Binding"));
    EXPECT_FALSE (f.assign.isLearningTarget (f.cutoff()));
    EXPECT_GT (f.heard.stateChanges, 0);
    EXPECT_EQ (f.hotspot.bindingState(), 0);
}

TEST (MidiAssignHotspot, ARightClickWithoutBindingsReturnsFalseYetCancelsLearnAndNotifies)
{
    HotspotFixture f;
    f.session.addControl ("level", "Level");
    // The learn runs for another control than the one clicked, which shows that the click cancels
    // whatever learn is under way. The result is still false because the clicked control had no
    // binding to clear, and nothing is left to undo.
    ASSERT_TRUE (f.assign.beginLearnFor (ControlAddress::makeNamed ("test", "level")));
    f.heard.stateChanges = 0;

    EXPECT_FALSE (f.hotspot.onClick());
    EXPECT_EQ (f.session.learn.getState(), MidiLearnController::State::idle);
    EXPECT_EQ (f.heard.stateChanges, 1);
    EXPECT_FALSE (f.session.canUndo());
}

TEST (MidiAssignHotspot, WithAMacroJustMappedBothActionsSwallowAndChangeNothing)
{
    HotspotFixture f;
    f.mapMacrosThroughFake();
    // Reports the pointer as held for the whole test, so the controller is still closing when the
    // second click comes.
    f.assign.setPointerHeldTest ([]
                                 { return true; });
    f.bindCutoff (21);
    f.assign.beginMacroAssign (3);

    // Waiting for its target, a macro refuses the secondary action's clearing.
    EXPECT_TRUE (f.hotspot.onClick());
    EXPECT_EQ (f.assign.describeBindings (f.cutoff()), "CC 21");

    // Maps the macro and starts the closing phase. From here the hotspot still counts as active
    // and swallows the click, but the one mapping, the binding and the listeners' counts must stay
    // as they are.
    ASSERT_TRUE (f.assign.selectTarget (f.cutoff()));
    ASSERT_TRUE (f.assign.isClosing());
    f.heard.stateChanges = 0;
    f.heard.results.clear();

    EXPECT_TRUE (f.hotspot.isActive());
    EXPECT_TRUE (f.hotspot.onClick());
    EXPECT_EQ (f.mapped.size(), 1u);
    EXPECT_EQ (f.assign.describeBindings (f.cutoff()), "CC 21");
    EXPECT_EQ (f.session.learn.getState(), MidiLearnController::State::idle);
    EXPECT_EQ (f.heard.stateChanges, 0);
    EXPECT_TRUE (f.heard.results.empty());
    EXPECT_FALSE (f.session.canUndo());
}

TEST (MidiAssignOverlay, TintsByStateAndWritesOnlyARealLabel)
{
    // The last row is a state with no tint of its own: 7 gets the same colour as 0.
    const std::vector<std::pair<int, juce::uint32>> tints {
        { 0, 0x998a2f2f },
        { 1, 0x992e7d46 },
        { 2, 0x99cc7a1e },
        { 7, 0x998a2f2f },
    };
    for (const auto& [state, argb] : tints)
    {
        const auto image = overlayOf ({}, state);
        // One sample lies in the middle and one close to the left edge, so the tint has to fill
        // the rectangle and not just its centre.
        EXPECT_TRUE (sameColour (image.getPixelAt (40, 20), juce::Colour (argb))) << "state " << state;
        EXPECT_TRUE (sameColour (image.getPixelAt (2, 20), juce::Colour (argb))) << "state " << state;
    }

    for (const auto* label : { "", "unbound", "no target yet" })
        EXPECT_EQ (brightPixels (overlayOf (label, 1)), 0) << "'" << label << "' shows the tint alone";
    EXPECT_GT (brightPixels (overlayOf ("CC 21", 1)), 10);

    // A knob's overlay is an ellipse: the corners stay clear.
    const auto knob = overlayOf ({}, 1, 1);
    // For an ellipse filling the 80 by 40 area, the centre of pixel (1, 1) gives (38.5 / 40)² +
    // (18.5 / 20)², about 1.78. Anything above 1 lies outside, so the pixel stays transparent.
    EXPECT_EQ (knob.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_TRUE (sameColour (knob.getPixelAt (40, 20), juce::Colour (0x992e7d46)));
}

TEST (MidiAssignOverlay, LabelsWrapByWordsAndLongWordsBreakBetweenCharacters)
{
    const juce::Font font (12.0f, juce::Font::plain);
    // Limits are measured with the font itself, since text widths differ between machines; the
    // small extra keeps rounding from forcing a break.
    const auto wide = font.getStringWidthFloat ("CC 21 +1") + 1.0f;
    EXPECT_EQ (wrapAssignLabel (font, "CC 21 +1", wide), juce::StringArray ("CC 21 +1"));
    EXPECT_EQ (wrapAssignLabel (font, "CC 21 +1", font.getStringWidthFloat ("CC 21") + 1.0f), juce::StringArray ("CC 21", "+1"));
    // An empty label gives one empty line, not an empty list.
    EXPECT_EQ (wrapAssignLabel (font, {}, 40.0f), juce::StringArray (juce::String()));

    // Room for four M's: the long word needs at least three lines, and "Pitch" takes one before
    // them. Joining the lines again shows that no character is lost or added where the word is
    // broken.
    const auto limit = font.getStringWidthFloat ("MMMM") + 0.5f;
    const auto lines = wrapAssignLabel (font, "Pitch MMMMMMMMMMM", limit);
    ASSERT_GE (lines.size(), 4);
    EXPECT_EQ (lines[0], "Pitch");
    EXPECT_EQ (lines.joinIntoString ("").fromFirstOccurrenceOf ("Pitch", false, false), "MMMMMMMMMMM");
    for (const auto& line : lines)
        EXPECT_LE (font.getStringWidthFloat (line), limit) << line;
}

TEST (MidiAssignOverlay, RepaintCoversTheControlAndTheStripBelowIt)
{
    juce::Component parent, control;
    parent.setSize (200, 200);
    parent.setVisible (true);
    control.setBounds (30, 40, 50, 20);
    parent.addAndMakeVisible (control);
    auto& recorder = RepaintRecorder::installIn (parent);

    repaintAssignOverlay (control);
    // The area is in the parent's coordinates and is 84 high: the control's own 20 and a strip of
    // 64 below it. It is searched for among all the recorded areas, as others may be there too.
    EXPECT_NE (std::find (recorder.areas.begin(), recorder.areas.end(), juce::Rectangle<int> (30, 40, 50, 84)), recorder.areas.end());

    recorder.areas.clear();
    control.setTransform (juce::AffineTransform::translation (10.0f, 0.0f));
    // Setting the transform repaints by itself, so its areas are dropped before the call under
    // test. The expected rectangle then starts at x = 40, the control's 30 moved by 10.
    recorder.areas.clear();
    repaintAssignOverlay (control);
    EXPECT_NE (std::find (recorder.areas.begin(), recorder.areas.end(), juce::Rectangle<int> (40, 40, 50, 84)), recorder.areas.end());
    parent.setCachedComponentImage (nullptr);
}
} // namespace tulo::test
