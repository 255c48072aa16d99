#include "PluginEditorKeysFixture.h"

#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using tulo::MasterControlComponent;
using tulo::test::KeysFixture;

/** The machine's keys through the editor's own key handler, with the LCD's pages and prompts
    opened the way their functions open them, several at once: the routing order decides. */
struct KeyRouting : KeysFixture
{
    KeyRouting()
    {
        loadFlatSample (0, 0.5f, 0.5);
        loadFlatSample (1, 0.5f, 0.5);
        p().getPadManager().selectPad (0);
        tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                    { services.cancelExport = [this]
                                      { heard.push_back ("cancel"); }; });
        tulo::test::changeServices (master(), &tulo::MasterControlServices::pad, [&] (auto& services)
                                    { services.requestResample = [this] (int)
                                      { heard.push_back ("resample"); }; });
    }

    void press (int key)
    {
        switch (key)
        {
            case MasterControlComponent::tempo:
                down (PhysicalKey::equals, juce::KeyPress ('='));
                up (PhysicalKey::equals);
                break;
            case MasterControlComponent::left:
                down (PhysicalKey::left, juce::KeyPress (juce::KeyPress::leftKey));
                up (PhysicalKey::left);
                break;
            case MasterControlComponent::right:
                down (PhysicalKey::right, juce::KeyPress (juce::KeyPress::rightKey));
                up (PhysicalKey::right);
                break;
            default:
                // Return reaches the face through the keyboard hook, as on the machine.
                hook (PhysicalKey::enter, true);
                hook (PhysicalKey::enter, false);
                break;
        }
        tulo::test::pumpFor (20);
    }

    void typeDigit (int digit)
    {
        const auto key = digit == 0 ? PhysicalKey::digit0 : static_cast<PhysicalKey> (keyNumber (PhysicalKey::digit1) + digit - 1);
        down (key, juce::KeyPress ('0' + digit));
        up (key);
        tulo::test::pumpFor (20);
    }

    tulo::PageFlags& pages() { return master().editPageFlags(); }
    tulo::PendingPrompts& prompts() { return master().editPendingPrompts(); }
    bool heardOf (const char* what) const { return std::find (heard.begin(), heard.end(), what) != heard.end(); }
    bool padHasSample (int pad) { return p().getPadManager().getPadParametersByIndex (pad)->getSampleId().isNotEmpty(); }

    std::vector<juce::String> heard;
};

/** One row of the routing order: how its page or prompt opens, the key that probes it, and
    what only that row does with the key. */
struct Row
{
    const char* name;
    std::function<void (KeyRouting&)> open;
    int key;
    int digit;
    std::function<bool (KeyRouting&)> tookKey;
    std::function<bool (KeyRouting&)> tookDigit;
};

const std::vector<Row>& routingOrder()
{
    using M = MasterControlComponent;
    const auto cleared = [] (bool tulo::PageFlags::*flag)
    { return [flag] (KeyRouting& f)
      { return ! (f.master().getPageFlags().*flag); }; };
    const auto still = [] (bool tulo::PendingPrompts::*flag)
    { return [flag] (KeyRouting& f)
      { return f.master().getPendingPrompts().*flag; }; };
    const auto padPromptAnswered = [] (KeyRouting& f)
    { return ! f.master().getPendingPrompts().truncateCommitPending && f.padHasSample (1); };
    // Answered, and neither the resample nor the multi-mode prompt below it was.
    const auto normalizeAnswered = [] (KeyRouting& f)
    { return ! f.master().getPendingPrompts().normalizePending && ! f.heardOf ("resample") && f.master().getPendingPrompts().multiModePending; };

    static const std::vector<Row> rows {
        { "Select Mix", [] (KeyRouting& f)
          { f.pages().selectMixPageActive = true; },
          M::tempo, 0, cleared (&tulo::PageFlags::selectMixPageActive), [] (KeyRouting& f)
          { return f.master().isConfirmPageOpen() && f.master().getPageFlags().selectMixPageActive; } },
        { "confirm page", [] (KeyRouting& f)
          { f.master().showConfirmPage (
                "Sure?", {}, [&f]
                { f.heard.push_back ("yes"); },
                [&f]
                { f.heard.push_back ("no"); }); },
          M::tempo, 0, [] (KeyRouting& f)
          { return f.heardOf ("no"); },
          [] (KeyRouting& f)
          { return f.heardOf ("no"); } },
        { "Save Project", [] (KeyRouting& f)
          { f.pages().saveProjectPageActive = true; },
          M::tempo, 0, cleared (&tulo::PageFlags::saveProjectPageActive), cleared (&tulo::PageFlags::saveProjectPageActive) },
        { "Load Project", [] (KeyRouting& f)
          { f.pages().loadProjectPageActive = true; },
          M::tempo, 0, cleared (&tulo::PageFlags::loadProjectPageActive), cleared (&tulo::PageFlags::loadProjectPageActive) },
        { "export page", [] (KeyRouting& f)
          { f.pages().diskJobPageActive = true; },
          M::tempo, 0, [] (KeyRouting& f)
          { return f.heardOf ("cancel"); },
          [] (KeyRouting& f)
          { return f.heardOf ("cancel"); } },
        { "MIDI mapping", [] (KeyRouting& f)
          { f.pages().midiMappingPageActive = true; },
          M::tempo, 0, cleared (&tulo::PageFlags::midiMappingPageActive), cleared (&tulo::PageFlags::midiMappingPageActive) },
        { "Undo History", [] (KeyRouting& f)
          { f.pages().undoHistoryPageActive = true; },
          M::tempo, 0, cleared (&tulo::PageFlags::undoHistoryPageActive), cleared (&tulo::PageFlags::undoHistoryPageActive) },
        // These two pages take no digits: the prompts below them must not get one either.
        { "MIDI Sync", [] (KeyRouting& f)
          { f.pages().midiSyncPageActive = true; },
          M::tempo, 7, cleared (&tulo::PageFlags::midiSyncPageActive), still (&tulo::PendingPrompts::truncateCommitPending) },
        { "SP-1200 Mode", [] (KeyRouting& f)
          { f.pages().sp1200ModePageActive = true; },
          M::tempo, 7, cleared (&tulo::PageFlags::sp1200ModePageActive), still (&tulo::PendingPrompts::truncateCommitPending) },
        { "truncation prompt", [] (KeyRouting& f)
          { f.prompts().truncateCommitPending = true; },
          M::enter, 9, padPromptAnswered, padPromptAnswered },
        { "Delete Sound prompt", [] (KeyRouting& f)
          {
              f.prompts().deletePadPending = true;
              f.prompts().deletePadIndex = 1; },
          M::enter, 9, [] (KeyRouting& f)
          { return ! f.padHasSample (1); },
          [] (KeyRouting& f)
          { return ! f.padHasSample (1); } },
        { "Erase page", [] (KeyRouting& f)
          { f.pages().eraseStage = 2; },
          M::enter, 9, [] (KeyRouting& f)
          { return f.master().getPageFlags().eraseStage == 0; },
          [] (KeyRouting& f)
          { return f.master().getPageFlags().eraseStage == 0; } },
        { "Copy page", [] (KeyRouting& f)
          { f.pages().copyStage = 3; },
          M::enter, 9, [] (KeyRouting& f)
          { return f.master().getPageFlags().copyStage == 0; },
          [] (KeyRouting& f)
          { return f.master().getPageFlags().copyStage == 0; } },
        { "Normalize prompt", [] (KeyRouting& f)
          {
              f.prompts().normalizePending = true;
              f.prompts().normalizePad = 0; },
          M::enter, 9, normalizeAnswered, normalizeAnswered },
        { "Resample prompt", [] (KeyRouting& f)
          {
              f.prompts().resamplePending = true;
              f.prompts().resamplePad = 0; },
          M::enter, 9, [] (KeyRouting& f)
          { return f.heardOf ("resample"); },
          [] (KeyRouting& f)
          { return f.heardOf ("resample"); } },
        { "multi-mode prompt", [] (KeyRouting& f)
          {
              f.prompts().multiModePending = true;
              f.prompts().multiModeItem = 12;
              f.prompts().multiModeBank = 0; },
          M::enter, 9, [] (KeyRouting& f)
          { return ! f.master().getPendingPrompts().multiModePending; },
          [] (KeyRouting& f)
          { return ! f.master().getPendingPrompts().multiModePending; } },
    };
    return rows;
}

/** Opens the row's page and every page and prompt after it, the lowest first. */
void openFrom (KeyRouting& f, size_t first)
{
    const auto& rows = routingOrder();
    for (auto row = rows.size(); row-- > first;)
        rows[row].open (f);
}
} // namespace

// Each row holds its key against everything that comes after it in the order.
TEST (PluginEditorKeyRouting, EachPageOrPromptTakesTheNavigationKeysBeforeThoseAfterIt)
{
    const auto& rows = routingOrder();
    for (size_t row = 0; row < rows.size(); ++row)
    {
        SCOPED_TRACE (rows[row].name);
        KeyRouting f;
        openFrom (f, row);
        f.press (rows[row].key);
        EXPECT_TRUE (rows[row].tookKey (f));
    }
}

TEST (PluginEditorKeyRouting, EachPageOrPromptTakesTheDigitsBeforeThoseAfterIt)
{
    const auto& rows = routingOrder();
    for (size_t row = 0; row < rows.size(); ++row)
    {
        SCOPED_TRACE (rows[row].name);
        KeyRouting f;
        openFrom (f, row);
        f.typeDigit (rows[row].digit);
        EXPECT_TRUE (rows[row].tookDigit (f));
    }
}

// With nothing open the keys reach the performance mode, the menu, the tempo page and the
// home screen, in that order.
TEST (PluginEditorKeyRouting, WithNoPageOpenTheKeysFallThroughToTheMenuAndTheHomeScreen)
{
    KeyRouting f;
    auto& menus = *f.master().getMenuNavigationManager();
    menus.openMenu (MenuNavigationManager::setup);
    f.press (MasterControlComponent::left);
    EXPECT_EQ (menus.getHighlightedIndex(), 11) << "Left in the Set-up menu wraps to its last item";
    f.press (MasterControlComponent::tempo);
    EXPECT_EQ (menus.getCurrentMenuId(), MenuNavigationManager::none) << "Tempo closes the menu and opens the tempo page";
    auto& screen = f.face().getTop().getScreenModeManager();
    const auto tempo = screen.getTempo();
    f.press (MasterControlComponent::right);
    EXPECT_DOUBLE_EQ (screen.getTempo(), tempo + 1.0) << "Right on the tempo page";
    f.press (MasterControlComponent::tempo);

    const auto segment = screen.getSegment();
    f.press (MasterControlComponent::right);
    EXPECT_EQ (screen.getSegment(), segment + 1) << "Right on the home screen steps the segment";
}
