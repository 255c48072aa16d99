/*
 * Works the master control's menus, mix pages, sound pages and effect pages as a user would, and
 * reads the result from the LCD cells. Input goes in as navigation keys, digits and fader values;
 * a mode change or a menu item selects the page that receives it. Many tests change the project
 * directly and then ask for a refresh, since the page draws what it reads at that moment. Undo
 * labels and step counts show which actions enter the history, and a few tests render audio to
 * confirm that an edit is heard.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "edit/effects/EffectsController.h"
#include "effects/EffectCatalogue.h"
#include "state/BankMultiMode.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlMixPages.h"
#include "ui/face/MasterControlSoundPages.h"
#include "ui/face/MasterControlTestSupport.h"
#include "ui/face/PerformanceModeManager.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
using Mode = PerformanceModeManager::Mode;

/** The machine view as the product builds it: the master control driven through its keys,
    its LCD read cell by cell. */
struct SoundPages : MachineViewFixture
{
    MasterControlComponent& master() { return *view->getMasterControl(); }
    MenuNavigationManager& menus() { return *master().getMenuNavigationManager(); }
    PerformanceModeManager& modes() { return view->getFaceplate()->getTop().getPerformanceModeManager(); }
    MixesModel& mixes() { return p().getMixesModel(); }

    juce::String line (int index)
    {
        // Blanks are cut at both ends, so this tells nothing about alignment. Tests that care
        // about a column use cell().
        juce::String text;
        for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (master().getLcd().cell (column, index));
        return text.trim();
    }

    juce::juce_wchar cell (int column, int index) { return master().getLcd().cell (column, index); }

    void nav (int key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            master().handleNavKey (key);
    }

    void type (std::initializer_list<int> digits)
    {
        for (const auto digit : digits)
        {
            // Each digit is pressed and released before the next, so two digits typed in a row
            // arrive as two separate key strokes.
            master().handleNumpadDigit (digit);
            master().handleNumpadRelease (digit);
        }
    }

    /** A raw write, past the setters' clamping, as a stored project may hold. */
    void setPadProperty (int index, const juce::Identifier& id, const juce::var& value)
    {
        // A juce::ValueTree is a handle to shared data, so writing to this local copy changes the
        // pad itself. Passing no undo manager keeps the write out of the history.
        auto tree = pad (index).getTree();
        tree.setProperty (id, value, nullptr);
    }

    void storeMix (int id, const juce::String& name)
    {
        juce::ValueTree mix (ids::mix);
        mix.setProperty (ids::mixId, id, nullptr);
        // An empty name is not stored at all, which leaves the mix without the property, as
        // opposed to having a blank one.
        if (name.isNotEmpty())
            mix.setProperty (ids::mixName, name, nullptr);
        mixes().appendMix (mix);
    }

    void giveSample (int index, int frames)
    {
        // Silence is enough here, as the pages only need the frame count. The buffer belongs to
        // the cache after the move.
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, frames);
        buffer->clear();
        const auto key = "test:frames" + juce::String (index);
        engine().getSampleCache().store (key, std::move (buffer), rate);
        pad (index).assignSampleId (key);
    }
};
} // namespace

//==============================================================================
// Menu previews and the fader page.

TEST_F (SoundPages, MenuPreviewsNameWhatTheItemWouldDo)
{
    menus().openMenu (MenuNavigationManager::setup);
    EXPECT_EQ (line (0), "Set-up Function?");
    EXPECT_EQ (line (1), "[10-21]");
    // The menu opens on its first item, 10, while the title is showing. Four steps to the right
    // therefore reach 14, and six more reach 20.
    nav (MasterControlComponent::right, 4);
    EXPECT_EQ (line (0), "Access Filters?");
    EXPECT_EQ (line (1), "(yes/no)");
    EXPECT_EQ (line (3), "<  14  >");
    nav (MasterControlComponent::right, 6);
    EXPECT_EQ (line (0), "Delete Pad A1?") << "the item's label is Delete Sound";
    menus().closeMenu();

    // Banks count from 0, so 2 is bank C, which the Clear Bank preview must name.
    p().getPadManager().setActiveBank (2);
    menus().openMenu (MenuNavigationManager::disk);
    EXPECT_EQ (line (0), "Disk Function?");
    EXPECT_EQ (line (1), "[1-15]");
    nav (MasterControlComponent::right, 5);
    EXPECT_EQ (line (0), "Clear Bank C?");
    EXPECT_EQ (line (1), "(yes/no)");
    // Item 5 has no question of its own, so the first lines return to the menu's title and the
    // item's label appears at the bottom.
    nav (MasterControlComponent::left);
    EXPECT_EQ (line (0), "Disk Function?");
    EXPECT_EQ (line (3), "< 5: Export Stems >");
    menus().closeMenu();

    menus().openMenu (MenuNavigationManager::sample);
    EXPECT_EQ (line (1), "<Sample from Input>");
    EXPECT_EQ (line (3), "(Enter = Choose)") << "the Sample menu has no range line";
}

TEST_F (SoundPages, FaderBarsFillEighthsFromTheBottom)
{
    struct Case
    {
        int value;
        const char32_t* cells; // lines 0..3
    };
    // Four cells of eight steps give 32 levels. A value of 64 fills 16 of them, two whole blocks;
    // 123 fills 31, leaving the top cell one step short; and 1 still shows the smallest bar, so
    // that only 0 looks empty.
    const Case cases[] = {
        { 0, U"    " },
        { 1, U"   \u2581" },
        { 64, U"  \u2588\u2588" },
        { 123, U"\u2587\u2588\u2588\u2588" },
        { 126, U"\u2588\u2588\u2588\u2588" },
    };
    for (const auto& c : cases)
    {
        const auto cells = MasterControlComponent::faderBarCells (c.value);
        for (int line = 0; line < 4; ++line)
            EXPECT_EQ (static_cast<char32_t> (cells[static_cast<size_t> (line)]), c.cells[line]) << c.value << " line " << line;
    }

    modes().setFaderValue (0, 64);
    modes().setMode (Mode::tune);
    EXPECT_EQ (cell (0, 0), 'T');
    EXPECT_EQ (cell (0, 1), '<');
    EXPECT_EQ (cell (3, 1), '>');
    // Each fader has its number in one column and its bar in the next. Number 1 is in column 4 and
    // the others follow two apart, which puts 8 in column 4 + 7 x 2 = 18.
    EXPECT_EQ (cell (4, 3), '1');
    EXPECT_EQ (cell (18, 3), '8');
    EXPECT_EQ (cell (5, 3), 0x2588);
    EXPECT_EQ (cell (5, 1), ' ');
    modes().setMode (Mode::mix);
    EXPECT_EQ (line (0).substring (0, 3), "MIX");
    EXPECT_EQ (cell (0, 1), ' ') << "no arrows in mode 2";
    EXPECT_EQ (cell (3, 1), ' ');
}

//==============================================================================
// Mixes.

TEST_F (SoundPages, DefiningAMixFillsThePoolToNinetyNine)
{
    // 98 stored mixes leave room for exactly one, so the next definition succeeds and the one
    // after it must be refused.
    for (int i = 1; i <= 98; ++i)
        storeMix (1000 + i, {});
    menus().openMenu (MenuNavigationManager::disk);
    ASSERT_TRUE (menus().selectItemByNumber (9));
    EXPECT_EQ (line (1), "Defined Mix 99");
    EXPECT_EQ (undoLabel(), "Define Mix");
    EXPECT_EQ (mixes().getNumMixes(), 99);
    // A full pool leaves the list as it is and says so on the page; the count stays at 99.
    master().defineMixFromDesk();
    EXPECT_EQ (line (1), "Mix pool full");
    EXPECT_EQ (mixes().getNumMixes(), 99);
}

TEST_F (SoundPages, TheSelectMixPageStepsWithinTheListAndFollowsItsChanges)
{
    menus().openMenu (MenuNavigationManager::disk);
    menus().selectItemByNumber (10);
    EXPECT_EQ (line (2), "No mixes defined");
    menus().closeMenu();

    for (int i = 1; i <= 5; ++i)
        storeMix (i, "Take " + juce::String (i));
    menus().openMenu (MenuNavigationManager::disk);
    menus().selectItemByNumber (10);
    EXPECT_EQ (line (0), "Select Mix");
    EXPECT_EQ (line (1), "Take 1");
    EXPECT_EQ (line (3), "< Apply Enter >");
    nav (MasterControlComponent::right);
    EXPECT_EQ (line (2), "2 / 5");
    // Six steps from the second mix would pass the fifth. The list stops at its ends instead of
    // wrapping, unlike the effect picker.
    nav (MasterControlComponent::right, 6);
    EXPECT_EQ (line (2), "5 / 5") << "Right on the last stays";
    nav (MasterControlComponent::left, 6);
    EXPECT_EQ (line (2), "1 / 5");
    nav (MasterControlComponent::right, 4);

    // Mixes deleted elsewhere: the highlight moves to the last one left.
    for (int i = 0; i < 3; ++i)
        mixes().removeMix (mixes().getMixesTree().getChild (mixes().getMixesTree().getNumChildren() - 1));
    master().refreshLcdPage();
    EXPECT_EQ (line (2), "2 / 2");
    EXPECT_EQ (line (1), "Take 2");

    nav (MasterControlComponent::tempo);
    EXPECT_FALSE (master().getPageFlags().selectMixPageActive);
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::none);

    juce::ValueTree unnamed (ids::mix);
    unnamed.setProperty (ids::mixId, 77, nullptr);
    // A mix without a name is called after its stored index plus one, so index 4 gives "Mix 5".
    // Neither its id, 77, nor its place in the list plays a part.
    unnamed.setProperty (ids::index, 4, nullptr);
    auto tree = mixes().getMixesTree();
    tree.addChild (unnamed, 0, nullptr);
    EXPECT_EQ (master().mixInfoAt (0).name, "Mix 5");
    EXPECT_EQ (master().mixInfoAt (0).mixId, 77);
}

TEST_F (SoundPages, UndoingApplyMixBringsBackThePadItMuted)
{
    // The level of an unmuted strike is the yardstick for the rest of the test: under 5% of it
    // counts as silent, over half of it as heard.
    const auto heard = struckLevel();
    ASSERT_GT (heard, 0.01f);
    master().toggleMute (0);
    // The mix is defined while pad 0 is muted, and the pad is unmuted right after. The silence
    // that follows Apply Mix can then only come from the mix.
    master().defineMixFromDesk();
    master().toggleMute (0);
    ASSERT_FALSE (p().getSequencerModel().isPadMuted (0));
    ASSERT_GT (struckLevel(), 0.01f);

    master().openSelectMixPage();
    nav (MasterControlComponent::enter);
    EXPECT_EQ (undoLabel(), "Apply Mix");
    EXPECT_TRUE (master().getPageFlags().selectMixPageActive) << "the page stays";
    EXPECT_TRUE (p().getSequencerModel().isPadMuted (0));
    EXPECT_LT (struckLevel(), heard * 0.05f);

    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (p().getSequencerModel().isPadMuted (0));
    EXPECT_GT (struckLevel(), heard * 0.5f);
    ASSERT_TRUE (history().redo());
    EXPECT_LT (struckLevel(), heard * 0.05f);
}

TEST_F (SoundPages, TheMixVolumeKnobFollowsTheMasterGainSilently)
{
    int told = 0;
    // Swaps the service that would set the engine's gain for a counter. Moving the knob to show a
    // gain must not send that gain back, so the count has to stay at 0.
    tulo::test::changeServices (master(), &tulo::MasterControlServices::mix, [&] (auto& services)
                                { services.setMasterFader = [&told] (float)
                                  { ++told; }; });
    master().setMixVolumeKnob (1.0f);
    // A gain of 1 sits at 64 and 0.5 at 32, while a gain of 10 is held at the end of the travel,
    // 127.
    EXPECT_EQ (master().mixVolumeKnobPosition(), 64);
    master().setMixVolumeKnob (10.0f);
    EXPECT_EQ (master().mixVolumeKnobPosition(), 127);
    EXPECT_EQ (told, 0);

    // Set elsewhere while an editor view covered the face: the knob shows it again after.
    view->openView (MachineView::ViewId::waveformEditor);
    engine().setMasterFaderGain (0.5f);
    // Passing no view brings the face back, and the knob takes up the current gain as that
    // happens.
    view->showOnly (nullptr);
    EXPECT_EQ (master().mixVolumeKnobPosition(), 32);
    engine().setMasterFaderGain (1.0f);
    // This replaces the view and its panel. master() looks the panel up on each call, so no
    // reference to the old one may be kept across this line.
    reopenView();
    EXPECT_EQ (master().mixVolumeKnobPosition(), 64) << "after wiring";
}

//==============================================================================
// Sound set-up pages.

TEST_F (SoundPages, TheFilterPageShowsEachSectionsValues)
{
    modes().setMode (Mode::filters);
    // Exactly halfway between 500 and 501, to pin down the rounding: the result is the even
    // neighbour, 500.
    setPadProperty (0, ids::filterCutoff, 500.5);
    EXPECT_EQ (line (0), "Filter for Pad A1");
    master().refreshLcdPage();
    EXPECT_EQ (line (1), "< SSM2044 >");
    EXPECT_EQ (line (3).substring (0, 6), "500  |") << "halves go to even";

    nav (MasterControlComponent::right);
    EXPECT_EQ (line (1), "< SP Channel >");
    // 0 and 5 both read as no filter: the page shows dashes and OFF for either rather than a
    // preset number.
    for (const auto preset : { 0, 5 })
    {
        setPadProperty (0, ids::chebyshevPreset, preset);
        master().refreshLcdPage();
        EXPECT_EQ (line (3), "--        | OFF") << preset;
    }

    nav (MasterControlComponent::right);
    EXPECT_EQ (line (1), "< Multi >");
    EXPECT_EQ (line (2), "Freq |Res|Typ|Enable");
    struct Case
    {
        double resonance;
        const char* shown;
    };
    // The resonance has three columns. 9.9 fits with its decimal, but 9.95 would round to the four
    // characters of 10.0, so from there on the whole number and a blank are shown.
    for (const auto& c : { Case { 9.9, "9.9" }, Case { 9.95, "10 " }, Case { 12.0, "12 " } })
    {
        setPadProperty (0, ids::multiFilterResonance, c.resonance);
        master().refreshLcdPage();
        EXPECT_EQ (line (3).substring (6, 9), c.shown) << c.resonance;
    }
    // Five digits fill the frequency column completely and must still leave the separator in its
    // place.
    setPadProperty (0, ids::multiFilterCutoff, 20000.0);
    master().refreshLcdPage();
    EXPECT_EQ (line (3).substring (0, 6), "20000|");
    nav (MasterControlComponent::right);
    EXPECT_EQ (line (1), "< Multi >") << "no wrapping";
}

TEST_F (SoundPages, TheChannelPageClampsStepsAndTakesTwoDigits)
{
    modes().setMode (Mode::channelAssign);
    const auto channel = [this]
    { return pad (0).getLiveSnapshot().channelAssignment.get(); };
    // Stored values outside the range are shown at the nearest limit: 0 as channel 01, and 40 as
    // channel 32.
    setPadProperty (0, ids::channelAssignment, 0);
    master().refreshLcdPage();
    EXPECT_EQ (line (0), "Assign A1");
    EXPECT_EQ (line (1), "Channel: 01");
    setPadProperty (0, ids::channelAssignment, 40);
    master().refreshLcdPage();
    EXPECT_EQ (line (1), "Channel: 32");

    struct Typed
    {
        int first, second, sp1200, expected;
    };
    // Each case types two digits, and the number is limited to what the mode allows: 45 becomes
    // 32, 00 becomes 1, and 12 becomes 8 when the mode setting is 1.
    for (const auto& t : { Typed { 4, 5, 0, 32 }, Typed { 0, 0, 0, 1 }, Typed { 1, 2, 1, 8 } })
    {
        // The callback outlives this pass of the loop, so it captures `t` by value. The last case
        // leaves the mode setting at 1, and the stepping checks below depend on that.
        tulo::test::changeServices (master(), &tulo::MasterControlServices::mode, [&] (auto& services)
                                    { services.sp1200ModeSetting = [t]
                                      { return t.sp1200; }; });
        type ({ t.first });
        // The first digit is only held. The second completes the number, writes the channel and
        // sets the count back to 0.
        EXPECT_EQ (master().getSoundPages().getChannelDigitCount(), 1);
        type ({ t.second });
        EXPECT_EQ (channel(), t.expected) << t.first << t.second;
        EXPECT_EQ (master().getSoundPages().getChannelDigitCount(), 0);
    }

    // Eight channels in the SP-1200 mode: the limit wraps to 1, a stored 20 clamps first.
    setPadProperty (0, ids::channelAssignment, 8);
    nav (MasterControlComponent::right);
    EXPECT_EQ (channel(), 1);
    nav (MasterControlComponent::left);
    EXPECT_EQ (channel(), 8);
    setPadProperty (0, ids::channelAssignment, 20);
    nav (MasterControlComponent::left);
    EXPECT_EQ (channel(), 7);
    EXPECT_EQ (line (1), "Channel: 07");
}

TEST_F (SoundPages, TheTruncatePageCountsFramesOfTheSampleThePadPlays)
{
    giveSample (1, 1000);
    // Points are fractions of the sample. With 1,000 frames, 0.5 is frame 500, the end at 1.0 is
    // the last frame, 999, and a loop point of 0 means no loop.
    pad (1).setStartPoint (0.5f);
    pad (1).setEndPoint (1.0f);
    pad (1).setLoopPoint (0.0f);
    p().getPadManager().selectPad (1);
    modes().setMode (Mode::truncate);
    master().refreshLcdPage();
    EXPECT_EQ (line (0), "Pad A2");
    // Checks the last column directly, since line() would hide where the text ends.
    EXPECT_EQ (cell (19, 0), '2') << "right-aligned";
    EXPECT_EQ (line (1), "START: 500");
    EXPECT_EQ (line (2), "END  : 999");
    EXPECT_EQ (line (3), "LOOP : OFF");

    // A multi bank: the slot's own points, the source pad's frames, and a mark.
    giveSample (8, 1000);
    auto* multi = p().getPadManager().getBankMultiMode (1);
    ASSERT_NE (multi, nullptr);
    // The bank's slots all play the sound of pad 8. Instance 1 belongs to pad 9, so its own start
    // of 0.25 is shown as frame 250 of pad 8's 1,000 frames.
    multi->applyState (BankMultiMode::makeMultiLevelState (pad (8), 0));
    ASSERT_NE (multi->getInstance (1), nullptr);
    multi->getInstance (1)->setStartPoint (0.25f);
    p().getPadManager().selectPad (9);
    master().refreshLcdPage();
    EXPECT_EQ (line (0), "Pad B2*");
    EXPECT_EQ (line (1), "START: 250");
    modes().setMode (Mode::channelAssign);
    EXPECT_EQ (line (0), "Assign B2*");
}

//==============================================================================
// Effect slot pages.

TEST_F (SoundPages, TheMasterSlotPageAddsFromThePickerAndSelectsSlotsByDigit)
{
    modes().setMode (Mode::masterEffects);
    EXPECT_EQ (line (0), "Master FX  Slot 1/8");
    EXPECT_EQ (line (1), "-- empty --");
    EXPECT_EQ (line (2), "Enter = add fx");

    const auto& order = effectCatalogue::pickerOrder();
    ASSERT_EQ (order.size(), 26u);
    nav (MasterControlComponent::enter);
    EXPECT_EQ (line (1), "Add effect:");
    // The picker opens on its first entry, so one step to the left goes round to the last.
    nav (MasterControlComponent::left);
    EXPECT_TRUE (line (2).contains (effectCatalogue::displayName (order.back()))) << "wraps to the 26th";
    nav (MasterControlComponent::right);
    EXPECT_TRUE (line (2).contains (effectCatalogue::displayName (order.front())));
    const auto steps = undoSteps();
    nav (MasterControlComponent::enter);
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoLabel(), "Add " + effectCatalogue::keyFor (order.front()));
    EXPECT_EQ (line (1), effectCatalogue::displayName (order.front()));

    // Digits 1 to 8 go straight to a slot. The later return to 1 matters, because that is the slot
    // holding the effect added above.
    type ({ 8 });
    EXPECT_EQ (line (0), "Master FX  Slot 8/8");
    type ({ 0 });
    type ({ 9 });
    EXPECT_EQ (line (0), "Master FX  Slot 8/8") << "0 and 9 change nothing";
    type ({ 1 });

    // Enter on an occupied slot asks; yes removes it as one step.
    nav (MasterControlComponent::enter);
    EXPECT_EQ (line (1), "Remove effect?");
    EXPECT_TRUE (modes().isTruncatePromptOpen());
    // While the prompt is open, 9 is the answer yes. The same key did nothing a moment ago, when
    // no question was being asked.
    type ({ 9 });
    EXPECT_EQ (undoLabel(), "Remove effect");
    EXPECT_EQ (line (1), "-- empty --");
    EXPECT_FALSE (modes().isTruncatePromptOpen());
}

TEST_F (SoundPages, TheSlotPageShowsParametersSidechainAndWetDry)
{
    auto& effects = p().getEffectsController();
    ASSERT_NE (effects.addEffect (EffectChainTarget::master, 0, EffectType::gain, 0), 0);
    modes().setMode (Mode::masterEffects);
    // The faders follow the effect's parameters in order, and the next one is wet/dry. Gain has a
    // single parameter, so fader 0 sets it and fader 1 sets the balance.
    modes().setFaderValue (0, 127);
    EXPECT_EQ (line (2), "Gain: +24.0 dB") << "one parameter with a unit";
    modes().setFaderValue (1, 127);
    EXPECT_EQ (line (3), "Wet/Dry: 100%");
    ASSERT_NE (effects.addEffect (EffectChainTarget::master, 0, effectCatalogue::typeForKey ("stereoWidth"), 1), 0);
    type ({ 2 });
    modes().setFaderValue (0, 0);
    EXPECT_EQ (line (2), "Width: 0.00") << "no unit: two decimals, no sign";
    type ({ 1 });

    // A ducker: four parameters, then the sidechain fader, then the wet/dry one.
    const auto type = effectCatalogue::typeForKey ("ducker");
    ASSERT_NE (static_cast<int> (type), 0);
    // An effect is removed by its instance id and not by its slot number, so the id is read from
    // the slot first.
    effects.removeEffect (EffectChainTarget::master, 0, static_cast<juce::int64> (effects.slotTree (EffectChainTarget::master, 0, 0)[ids::effectInstanceId]));
    ASSERT_NE (effects.addEffect (EffectChainTarget::master, 0, type, 0), 0);
    modes().selectFxSlot (0);
    modes().setFaderValue (0, 0);
    EXPECT_TRUE (line (2).startsWith ("Threshold: ")) << "a list over 20 characters gives the focused one";
    // With four parameters on faders 0 to 3, the sidechain is on fader 4 and wet/dry moves to
    // fader 5. The lowest fader value selects None, the highest the last source in the list.
    modes().setFaderValue (4, 0);
    EXPECT_EQ (line (2), "Sidechain: None");
    modes().setFaderValue (4, 127);
    EXPECT_EQ (line (2), "Sidechain: GR 32");
    modes().setFaderValue (4, 2);
    EXPECT_EQ (line (2), "Sidechain: A1");
    modes().setFaderValue (5, 0);
    EXPECT_EQ (line (3), "Wet/Dry: 0%");

    // A key the catalogue does not know: the key itself and the stored mix.
    auto slot = effects.slotTree (EffectChainTarget::master, 0, 0);
    slot.setProperty (ids::effectType, "mystery", nullptr);
    slot.setProperty (ids::wetDry, 0.3, nullptr);
    master().refreshLcdPage();
    EXPECT_EQ (line (1), "mystery");
    EXPECT_EQ (line (2), "");
    EXPECT_EQ (line (3), "Wet/Dry: 30%");
}

TEST_F (SoundPages, APadOfAMultiBankShowsItsSourcePadsChainMarked)
{
    giveSample (8, 1000);
    auto* multi = p().getPadManager().getBankMultiMode (1);
    ASSERT_NE (multi, nullptr);
    multi->applyState (BankMultiMode::makeMultiLevelState (pad (8), 0));
    auto& effects = p().getEffectsController();
    // The effect goes on pad 8, the source of the multi bank. Pad 11 is the one selected, yet the
    // page must show pad 8's chain under the name B1, with the star marking the redirection.
    ASSERT_NE (effects.addEffect (EffectChainTarget::pad, 8, EffectType::gain, 0), 0);
    p().getPadManager().selectPad (11);
    modes().setMode (Mode::padEffects);
    EXPECT_EQ (line (0), "Pad B1 FX*  Slot 1/8");
    EXPECT_EQ (line (1), "Gain");
    modes().setMode (Mode::filters);
    EXPECT_EQ (line (0), "Filter for Pad B1") << "the source pad, not the pressed one";
}
