/*
 * Exercises PadComponent without a window on screen, by calling its mouse, drag and timer handlers
 * directly. PadFixture puts one pad on top of a real PadManager and project tree, and records the
 * pad's callbacks and load requests for the tests to compare. Work the pad puts off until after
 * the call, such as a library drop, needs the message loop pumped before its result can be
 * checked. Appearance is checked through snapshots and recorded repaint areas. Pads are numbered
 * across banks of eight, so pad 8 is slot 0 of bank 1.
 */
#include "ui/face/PadComponent.h"

#include "edit/MidiAssignFixture.h"
#include "engine/interfaces/ISampleLoader.h"
#include "state/BankMultiMode.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "ui/face/DragDescriptors.h"
#include "ui/face/FacePixelTestSupport.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/TouchInput.h"
#include "ui/face/assets/AssetsTestSupport.h"
#include "ui/lcd/ISampleLoadUI.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** A monospaced stand-in, so every character is the same known width. */
    struct FixedFont
    {
        juce::Font font { juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain };
        // Averages over ten characters, so rounding of a single glyph's width matters less.
        float charWidth() const { return font.getStringWidthFloat ("MMMMMMMMMM") / 10.0f; }
        /** A width that holds exactly n characters. */
        float widthFor (int n) const { return charWidth() * (static_cast<float> (n) + 0.5f); }
    };

    // Records asynchronous load requests as pad index and URL text. The completion callback is
    // never called, so no load finishes and the tests see only what the pad asked for.
    struct NullLoader : ISampleLoader
    {
        LoadResult loadSampleToPad (int, const juce::File&) override { return LoadResult::failure ("unused"); }
        void clearPadSample (int) override {}
        void deletePadSample (int) override {}
        void assignSampleToPadAsync (int pad, const juce::URL& url, std::function<void (LoadResult)>) override
        {
            requests.push_back ({ pad, url.toString (false) });
        }
        std::vector<std::pair<int, juce::String>> requests;
    };

    struct PadFixture
    {
        // Presses and releases are recorded by slot within the bank, but menus by pad index across
        // all banks. For pad 8 in bank 1 a press records 0 and a menu records 8.
        PadFixture()
        {
            pad.setBounds (0, 0, 72, 72);
            pad.onPress = [this] (int slot, float)
            { presses.add (slot); };
            pad.onRelease = [this] (int slot)
            { releases.add (slot); };
            pad.onContextMenu = [this] (int index)
            { menus.add (index); };
        }

        PadParameters& params (int index) { return *pads.getPadParametersByIndex (index); }

        // Adds an instrument node with a named plugin to the pad's state. The plugin is attached
        // first, so the pad's tree receives the finished node in one change. A ValueTree copy
        // shares its data, so appending through the local handle changes the pad itself.
        void giveInstrument (int index, const juce::String& name)
        {
            juce::ValueTree instrument (ids::padInstrument);
            juce::ValueTree plugin (ids::hostedPlugin);
            plugin.setProperty (ids::pluginName, name, nullptr);
            instrument.appendChild (plugin, nullptr);
            auto node = params (index).getTree();
            node.appendChild (instrument, nullptr);
        }

        // Counts pixels whose blue is above 120 and exceeds red by more than 60. White and grey
        // have equal channels and so never count, however bright they are.
        static int bluishPixels (const juce::Image& image, juce::Rectangle<int> area)
        {
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    if (c.getBlue() > c.getRed() + 60 && c.getBlue() > 120)
                        ++n;
                }
            return n;
        }

        ScopedMachineAssets assets;
        juce::ValueTree project { ids::projectState };
        PadManager pads { project };
        NullLoader loader;
        // Built from the pads and the loader, so it must be declared after both; it is then also
        // destroyed before them.
        PadComponent pad { params (0), 0, 0, &loader, &pads };
        juce::Array<int> presses, releases, menus;
    };
} // namespace

TEST (PadComponent, NamesWrapIntoAtMostThreeLines)
{
    const FixedFont fixed;
    const auto width = fixed.widthFor (10);
    struct Case
    {
        const char* text;
        juce::StringArray expected;
    };
    // Ten characters fit on a line. "AB CDEFGHIJKLMNOP" could break after "AB", but that fills
    // only two or three of ten places, so it is cut hard at ten. The 36-character name fills two
    // lines, and the third keeps seven characters plus the three dots. The space a line breaks at
    // is dropped, while an underscore stays at the end of its line.
    const Case cases[] = {
        { "Snare", { "Snare" } },
        { "ABCDEFGHIJKLMNOPQRST", { "ABCDEFGHIJ", "KLMNOPQRST" } }, // hard break
        { "kick_drum_heavy", { "kick_", "drum_heavy" } }, // after the underscore
        { "big room kick", { "big room", "kick" } },
        { "AB CDEFGHIJKLMNOP", { "AB CDEFGHI", "JKLMNOP" } }, // a break leaving < 1/3 is not taken
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", { "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ0..." } },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (wrapPadName (fixed.font, c.text, width), c.expected) << c.text;
}

TEST (PadComponent, ShowsTheSlotNameTheSoundOrTheInstrument)
{
    PadFixture f;
    EXPECT_EQ (f.pad.getDisplayText(), "A1");
    EXPECT_EQ (f.pad.getComponentID(), "pad_0_0");

    // Pad 24 is 3 * 8 + 0, the first slot of the fourth bank, hence D1. The component ID gives the
    // slot first and then the bank.
    f.pad.setPad (f.params (24), 3);
    EXPECT_EQ (f.pad.getDisplayText(), "D1");
    EXPECT_EQ (f.pad.getComponentID(), "pad_0_3");
    PadComponent last (f.params (31), 7, 3, &f.loader, &f.pads);
    EXPECT_EQ (last.getDisplayText(), "D8");

    f.pad.setPad (f.params (0), 0);
    f.params (0).assignSampleId ("kick.wav");
    // Setting the property through a temporary handle still changes the pad's own state, because
    // ValueTree copies share their data.
    juce::ValueTree (f.params (0).getTree()).setProperty (ids::padName, "Deep Kick", nullptr);
    EXPECT_EQ (f.pad.getDisplayText(), "Deep Kick");
    EXPECT_FALSE (f.pad.hasInstrumentShown());

    // Taken while the pad holds only a sample, as the picture without a badge for the comparison
    // at the end.
    const auto plain = snapshotOf (f.pad);
    f.params (0).assignSampleId ({});
    // A plugin with an empty name makes the pad fall back to the word "Instrument".
    f.giveInstrument (0, "");
    EXPECT_EQ (f.pad.getDisplayText(), "Instrument");
    EXPECT_TRUE (f.pad.hasInstrumentShown());
    // The INST badge sits in the top-left corner: blue there only with the instrument.
    const juce::Rectangle<int> badge (4, 4, 24, 8);
    EXPECT_GT (PadFixture::bluishPixels (snapshotOf (f.pad), badge), 40);
    EXPECT_EQ (PadFixture::bluishPixels (plain, badge), 0);
}

TEST (PadComponent, MultiModePadsShowAndFollowTheSourcePadsName)
{
    PadFixture f;
    PadComponent other (f.params (5), 5, 0, &f.loader, &f.pads);
    int refreshes = 0;
    // Stands in for the pad's owner: the source pad only reports that its name changed, and this
    // callback refreshes the pad that borrows it.
    f.pad.onSourcePadChanged = [&]
    {
        ++refreshes;
        other.updateDisplayName();
    };
    f.params (0).assignSampleId ("snare.wav");
    juce::ValueTree (f.params (0).getTree()).setProperty (ids::padName, "Snare", nullptr);

    BankMultiModeState state;
    state.activeMode = static_cast<int> (MultiModeKind::multiPitch);
    state.sourcePad = 0;
    // Pad 0 becomes the source for its bank, so pad 5 shows "Snare" although it holds no sound of
    // its own.
    f.pads.getBankMultiMode (0)->applyState (state);
    other.updateDisplayName();
    EXPECT_EQ (other.getDisplayText(), "Snare");

    // The setup above may already have fired the callback, so counting starts afresh here and the
    // rename must account for exactly one refresh.
    refreshes = 0;
    juce::ValueTree (f.params (0).getTree()).setProperty (ids::padName, "Rim", nullptr);
    EXPECT_EQ (refreshes, 1);
    EXPECT_EQ (other.getDisplayText(), "Rim");
}

TEST (PadComponent, ARightClickOpensTheMenuAndPlaysNothing)
{
    PadFixture f;
    // Pad 8 sits in slot 0 of bank 1, so the pad index and the slot differ and a mix-up between
    // them would show.
    f.pad.setPad (f.params (8), 1);
    f.pad.mouseDown (pointerEvent (f.pad, rightButton));
    f.pad.mouseUp (pointerEvent (f.pad, rightButton));
    EXPECT_EQ (f.menus, juce::Array<int> ({ 8 }));
    EXPECT_TRUE (f.presses.isEmpty());
    EXPECT_EQ (f.pads.getSelectedPad(), 8);

    f.pad.mouseDown (pointerEvent (f.pad));
    EXPECT_TRUE (f.pad.isPressed());
    f.pad.mouseUp (pointerEvent (f.pad));
    EXPECT_EQ (f.presses, juce::Array<int> ({ 0 }));
    EXPECT_EQ (f.releases.getLast(), 0);
    EXPECT_FALSE (f.pad.isPressed());
}

TEST (PadComponent, InAssignModeARightClickClearsThePadsBindings)
{
    PadFixture f;
    AssignFixture assign;
    ControlDescriptor d;
    d.address = ControlAddress::makeNamed (controlIds::padId (0), "pad");
    d.name = "Pad A1";
    d.kind = ControlKind::trigger;
    float value = 0.0f;
    d.getValue = [&]
    { return value; };
    d.setValue = [&] (float v)
    { value = v; };
    assign.session.registry.registerControl (d);
    assign.session.bindCc (1, 1, 30, assign.session.registry.idForAddress (d.address));
    // The surface's pad slot plays another bank's pad, so this pad is bound as itself.
    ControlDescriptor other;
    other.address = ControlAddress::makeNamed (controlIds::padId (8), "pad");
    assign.session.registry.registerControl (other);
    // Slot 0 now leads to pad 8 while the component shows pad 0. The right click must therefore
    // clear the binding under pad 0's own named address, not the one its position leads to.
    assign.session.registry.setPositionalTargets ({ { ControlAddress::makePositional (SurfaceFamily::pad, 0), other.address } });
    f.pad.setAssignController (&assign.assign);
    assign.assign.setAssignMode (true);
    // Makes sure there is a binding to clear; without it the "unbound" check below could pass with
    // nothing done.
    ASSERT_NE (assign.assign.describeBindings (d.address), "unbound");

    f.pad.mouseDown (pointerEvent (f.pad, rightButton));
    f.pad.mouseUp (pointerEvent (f.pad, rightButton));
    EXPECT_EQ (assign.assign.describeBindings (d.address), "unbound");
    EXPECT_TRUE (f.menus.isEmpty());
    EXPECT_TRUE (f.presses.isEmpty());
    assign.assign.setAssignMode (false);
    // The assign fixture is declared after the pad fixture and so is destroyed first. Detaching it
    // here keeps the pad from holding a pointer to a controller that is gone.
    f.pad.setAssignController (nullptr);
}

TEST (PadComponent, ATouchHeldHalfASecondOpensTheMenuAfterSounding)
{
    PadFixture f;
    const ui::TouchInput::ScopedSimulation touch;
    f.pad.mouseDown (pointerEvent (f.pad));
    EXPECT_EQ (f.presses.size(), 1);
    // Called directly instead of waiting out the hold. The press has already sounded by now, so
    // the menu comes on top of it and the finger's lift still yields one release.
    f.pad.handleLongPress();
    EXPECT_EQ (f.menus, juce::Array<int> ({ 0 }));
    f.pad.mouseUp (pointerEvent (f.pad));
    EXPECT_EQ (f.releases.size(), 1);

    // While another mode captures the pads a long press opens nothing.
    f.pad.isInputCaptured = []
    { return true; };
    f.pad.mouseDown (pointerEvent (f.pad));
    f.pad.handleLongPress();
    f.pad.mouseUp (pointerEvent (f.pad));
    EXPECT_EQ (f.menus.size(), 1);
}

TEST (PadComponent, ARefusedLibraryDropFlashesRedUnlessThePadWasRepointed)
{
    PadFixture f;
    std::vector<int> asked;
    // Returning false refuses the drop, which is what sets off the red flash.
    f.pad.onLibrarySamplesDropped = [&] (int target, const std::vector<juce::int64>&)
    {
        asked.push_back (target);
        return false;
    };
    const juce::DragAndDropTarget::SourceDetails drop (dragdrop::makeLibrarySamples ({ 4, 9 }), nullptr, {});
    f.pad.itemDropped (drop);
    EXPECT_FALSE (f.pad.isRejectFlashing()); // handled after the drag has ended
    EXPECT_TRUE (pumpUntil ([&]
                            { return f.pad.isRejectFlashing(); },
                            1000));
    EXPECT_EQ (asked, std::vector<int> { 0 });
    // The clock starts once the flash has been seen, so the measured time can only fall short of
    // the real one. The upper bound is wide to allow for a slow machine.
    const auto flashStart = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! f.pad.isRejectFlashing(); },
                            1000));
    const auto lasted = juce::Time::getMillisecondCounterHiRes() - flashStart;
    EXPECT_GE (lasted, 250.0);
    EXPECT_LT (lasted, 2000.0);

    // Re-pointed at another bank before the handler ran: the new pad does not flash.
    f.pad.itemDropped (drop);
    // The handler is still asked about pad 0, where the drop landed, not pad 8, which the
    // component shows by then. That is why the list below holds 0 twice.
    f.pad.setPad (f.params (8), 1);
    pumpFor (150);
    EXPECT_EQ (asked, (std::vector<int> { 0, 0 }));
    EXPECT_FALSE (f.pad.isRejectFlashing());

    // An accepted drop never flashes.
    f.pad.onLibrarySamplesDropped = [] (int, const std::vector<juce::int64>&)
    { return true; };
    f.pad.itemDropped (drop);
    // Shorter than the 250 ms a flash lasts at least, so a flash started by mistake would still be
    // showing at the check.
    pumpFor (150);
    EXPECT_FALSE (f.pad.isRejectFlashing());
}

TEST (PadComponent, PadDropsAreTakenFromOtherValidPadsOnly)
{
    PadFixture f;
    std::vector<std::pair<int, int>> moves;
    f.pad.onPadDropped = [&] (int from, int to)
    { moves.push_back ({ from, to }); };
    const auto details = [] (const juce::String& text)
    { return juce::DragAndDropTarget::SourceDetails (text, nullptr, {}); };
    // The text carries the index of the dragged pad. Its own index 0 is refused, and so is 32,
    // because the valid indexes end at 31.
    EXPECT_TRUE (f.pad.isInterestedInDragSource (details ("machinePad:7")));
    EXPECT_FALSE (f.pad.isInterestedInDragSource (details ("machinePad:0")));
    EXPECT_FALSE (f.pad.isInterestedInDragSource (details ("machinePad:32")));
    EXPECT_FALSE (f.pad.isInterestedInDragSource (details ("somethingElse:1")));
    f.pad.itemDragEnter (details ("machinePad:0"));
    EXPECT_FALSE (f.pad.isDragHover());
    f.pad.itemDragEnter (details ("machinePad:7"));
    EXPECT_TRUE (f.pad.isDragHover());
    f.pad.itemDropped (details ("machinePad:7"));
    // Dropping checks the source again by itself: this call skips the interest check, yet no move
    // from pad 0 to itself is recorded.
    f.pad.itemDropped (details ("machinePad:0"));
    EXPECT_FALSE (f.pad.isDragHover());
    EXPECT_EQ (moves, (std::vector<std::pair<int, int>> { { 7, 0 } }));
}

TEST (PadComponent, DesktopFilesLoadOntoThePadAndTheNextEmptyOnes)
{
    PadFixture f;
    f.pad.setPad (f.params (8), 1);
    // Fills the pad right after the target, so the second sound has to skip it.
    f.params (9).assignSampleId ("taken.wav");
    EXPECT_TRUE (f.pad.isInterestedInFileDrag ({ "/notes/readme.txt", "/drops/clip.mov" }));
    f.pad.fileDragEnter ({ "/drops/kick.wav" }, 1, 1);
    EXPECT_TRUE (f.pad.isDragHover());
    // The text file between the two sounds uses up no pad: the kick goes to pad 8, pad 9 is taken,
    // and the snare lands on pad 10.
    f.pad.filesDropped ({ "/drops/kick.wav", "/notes/readme.txt", "/drops/snare.flac" }, 1, 1);
    EXPECT_FALSE (f.pad.isDragHover());
    ASSERT_EQ (f.loader.requests.size(), 2u);
    EXPECT_EQ (f.loader.requests[0].first, 8);
    EXPECT_TRUE (f.loader.requests[0].second.endsWith ("kick.wav"));
    EXPECT_EQ (f.loader.requests[1].first, 10); // 9 holds a sound
    EXPECT_TRUE (f.loader.requests[1].second.endsWith ("snare.flac"));

    // With no loader there is nothing to hand files to, so even an audio file is turned away.
    PadComponent withoutLoader (f.params (1), 1, 0, nullptr, &f.pads);
    EXPECT_FALSE (withoutLoader.isInterestedInFileDrag ({ "/drops/kick.wav" }));
}

TEST (PadComponent, ADropOfNothingThatLoadsIsAnsweredAndLoadsNothing)
{
    // Collects the messages meant for the LCD. It is declared before the fixture, so it outlives
    // the pad that is given its address.
    struct RecordingUI : ISampleLoadUI
    {
        void showLcdMessage (const juce::String& text) override { shown.add (text); }
        juce::StringArray shown;
    } ui;
    PadFixture f;
    f.pad.setLoadUI (&ui);
    EXPECT_TRUE (f.pad.isInterestedInFileDrag ({ "/notes/readme.txt" })) << "taken, to be answered";
    f.pad.filesDropped ({ "/notes/readme.txt" }, 1, 1);
    EXPECT_TRUE (f.loader.requests.empty());
    // Comparing the whole list also proves that only one message was shown, with the file's name
    // but not its folder.
    EXPECT_EQ (ui.shown, juce::StringArray ("Load failed: Not an audio file: readme.txt"));
    EXPECT_EQ (f.pad.getDisplayText(), "A1");
}

TEST (PadComponent, TheSpinnerTurnsOnceInThirtyTicksWhileLoading)
{
    PadFixture f;
    f.params (0).setLoading (true);
    EXPECT_TRUE (f.pad.isLoadingShown());
    // Ticks are made by hand and the message loop is not pumped, so the real timer adds none.
    // Fifteen steps of 12 degrees are 180 degrees, or pi.
    for (int i = 0; i < 15; ++i)
        f.pad.timerCallback();
    EXPECT_NEAR (f.pad.getSpinnerAngle(), juce::MathConstants<float>::pi, 1.0e-3f);
    for (int i = 0; i < 16; ++i)
        f.pad.timerCallback();
    // One turn in thirty ticks: the thirty-first is one 12-degree step into the next.
    EXPECT_NEAR (f.pad.getSpinnerAngle(), 0.20943952f, 1.0e-3f);
    // The end of loading must also stop the timer, or an idle pad would keep ticking.
    f.params (0).setLoading (false);
    EXPECT_FALSE (f.pad.isLoadingShown());
    EXPECT_FALSE (f.pad.isTimerRunning());
}

TEST (PadComponent, ANameOnTheUsersPadColourIsDarkOrLightByThatColour)
{
    PadFixture f;
    f.pad.setBounds (0, 0, 96, 96);
    // The skin colour is set through a static call and outlasts the fixture's pad, so it is reset
    // on leaving the test, however that happens.
    struct Restore
    {
        ~Restore() { MachineAssets::setSkinColour (2, std::nullopt); }
    } restore;
    // Two light colours and then two dark ones. A fixed text colour could not reach a contrast of
    // 3 on both kinds.
    for (const auto colour : { 0xfff5e050u, 0xffeeeeeeu, 0xff1a237eu, 0xff101010u })
    {
        MachineAssets::setSkinColour (2, juce::Colour (colour));
        // "A1" in the middle of the pad.
        EXPECT_GE (inkContrast (snapshotOf (f.pad), { 28, 34, 40, 28 }), 3.0f) << juce::String::toHexString (static_cast<int> (colour));
    }
}

TEST (PadComponent, ALitPadRepaintsItsGlowAreaInTheParent)
{
    PadFixture f;
    juce::Component parent;
    parent.setSize (300, 200);
    parent.setVisible (true);
    parent.addAndMakeVisible (f.pad);
    f.pad.setBounds (100, 50, 72, 72);
    // Installed after the pad has been added and placed, so the repaints caused by that layout are
    // not recorded.
    auto& recorder = RepaintRecorder::installIn (parent);
    f.pad.setEngineLit (true);
    const auto m = PadComponent::glowMargin (72, 72);
    ASSERT_EQ (recorder.areas.size(), 1u);
    // The glow spreads past the pad's edges, so the parent has to repaint the pad's bounds widened
    // by the margin on all four sides: shifted by m, and 2 * m larger each way.
    EXPECT_EQ (recorder.areas[0], juce::Rectangle<int> (100 - m, 50 - m, 72 + 2 * m, 72 + 2 * m));
    // Pressing an already lit pad changes nothing visible.
    f.pad.setPressed (true);
    EXPECT_EQ (recorder.areas.size(), 1u);
    parent.removeChildComponent (&f.pad);
}
} // namespace tulo::test
