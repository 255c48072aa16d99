/*
 * Exercises the effects rack's menus by building them as data, running items by id or by text, and
 * checking the outcome in the rack, the slot's state tree, the preset store and the undo count.
 * The base fixture swaps the name and confirmation dialogs for hooks that log the question and
 * park its callback, so a test decides when and how to answer. A derived fixture serves the tests
 * that put real windows on a display, and skips them without one. A typical test adds effects,
 * opens the rack on a pad while pumping messages, builds a menu, chooses an item, then answers the
 * prompt. Menus are rebuilt after a preset change, because one built earlier still holds the old
 * items.
 */
#include "ui/rack/EffectsRackComponent.h"

#include "edit/effects/EffectPresetStore.h"
#include "edit/effects/EffectsController.h"
#include "effects/EffectCatalogue.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostingTestSupport.h"
#include "hosting/ScanTestSupport.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "support/MessagePump.h"
#include "ui/machine/MachineViewTestSupport.h"
#include "ui/rack/FakeHostedPlugin.h"
#include "ui/rack/PadLabels.h"
#include "ui/rack/RackBay.h"
#include "ui/rack/RackMenus.h"
#include "ui/rack/RackPresets.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tulo::test
{
namespace
{
    constexpr auto padTarget = EffectChainTarget::pad;
    // The three escaped bytes are the UTF-8 form of the ellipsis character. They need
    // CharPointer_UTF8, since a juce::String made from a plain char literal expects ASCII.
    const juce::String saveAs = juce::CharPointer_UTF8 ("Save as\xe2\x80\xa6");

    // Holds copies, not pointers into the menu, so a list stays usable after the temporary menu it
    // was read from has gone.
    struct MenuItem
    {
        int id = 0;
        juce::String text;
        bool ticked = false, header = false, separator = false;
        std::vector<MenuItem> sub;
    };

    // Flattens nothing: a sub-menu's items go into the parent's sub list by recursion, so tests
    // can check both the nesting and the ids inside it.
    std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Headers are recognised through the look-and-feel's own test, the same one the font
            // and underline test relies on, as a custom header has no flag of its own in the JUCE
            // item.
            MenuItem read { item.itemID, item.text, item.isTicked, RackMenuLookAndFeel::isSectionHeader (item), item.isSeparator, {} };
            if (item.subMenu != nullptr)
                read.sub = itemsOf (*item.subMenu);
            items.push_back (read);
        }
        return items;
    }

    /** "text:id" per item, "[header]", "---" and "+" for ticked ones: what a user reads. */
    juce::StringArray describe (const std::vector<MenuItem>& items)
    {
        juce::StringArray lines;
        // A separator wins over a header, and a header over a normal item, so neither prints an
        // id. Sub-menus are not described; tests that need them read sub directly.
        for (const auto& item : items)
            lines.add (item.separator ? "---" : item.header ? "[" + item.text + "]"
                                                            : item.text + ":" + juce::String (item.id) + (item.ticked ? "+" : ""));
        return lines;
    }

    // Taking juce::String elements lets a call mix plain literals with joined strings such as
    // saveAs + ":1" in one expected list.
    juce::StringArray lines (std::initializer_list<juce::String> texts) { return juce::StringArray (texts.begin(), static_cast<int> (texts.size())); }

    /** The rack as the machine view builds it, with its dialogs answered by the test. */
    struct RackMenus : MachineViewFixture
    {
        // Sizes the view and rack, then installs the hooks before a test body runs, so no prompt
        // opens a real window unless the test removes the hooks again.
        RackMenus()
        {
            view->setSize (1280, 800);
            rack().setSize (1280, 800);
            tulo::RackMenus::PromptHooks hooks;
            // Records the question and keeps the callback without calling it. The prompt therefore
            // counts as open until answerName runs, which is what lets a test try a second save in
            // between.
            hooks.askName = [this] (const juce::String& title, const juce::String& initial, std::function<void (int, juce::String)> done)
            {
                asked.add ("name " + title + " | " + initial);
                pendingName = std::move (done);
            };
            hooks.askConfirm = [this] (const juce::String& title, const juce::String& message, std::function<void (bool)> done)
            {
                asked.add ("confirm " + title + " | " + message);
                pendingConfirm = std::move (done);
            };
            rack().getMenus().setPromptHooks (std::move (hooks));
        }

        // Dereferences the view's pointer unchecked, so the view must already own a rack; the
        // constructor depends on this too.
        EffectsRackComponent& rack() { return *view->getEffectsRack(); }
        EffectsController& fx() { return p().getEffectsController(); }
        EffectPresetStore& store() { return fx().presetStore(); }
        juce::int64 add (EffectType type, int slot, int pad = 0) { return fx().addEffect (padTarget, pad, type, slot); }
        // Pumps the message loop for a moment after opening, so that work the rack has posted is
        // done before the test reads slots or builds menus.
        void openOnPad (int pad)
        {
            view->openEffectsRackFor (pad);
            pumpFor (30);
        }
        void answerName (int result, const juce::String& text)
        {
            ASSERT_NE (pendingName, nullptr);
            // Empties the member before calling the callback. The callback may raise a further
            // prompt, and clearing afterwards could wipe out a newly parked answer.
            auto done = std::exchange (pendingName, nullptr);
            done (result, text);
        }
        void answerConfirm (bool ok)
        {
            ASSERT_NE (pendingConfirm, nullptr);
            // Same order as for names: take the callback out first, then run it, so one question
            // cannot be answered twice.
            auto done = std::exchange (pendingConfirm, nullptr);
            done (ok);
        }
        /** Runs the item of the preset menu with this text. */
        void choose (const tulo::RackMenus::MenuWithActions& menu, const juce::String& text)
        {
            // Searches the top level only and takes the first match. Requiring an id above 0 skips
            // headers and separators, so a preset sharing a header's text would still be found. No
            // match is a test failure, not a silent pass.
            for (const auto& item : itemsOf (menu.getMenu()))
                if (item.text == text && item.id > 0)
                    return menu.run (item.id);
            ADD_FAILURE() << "no item " << text;
        }
        // Writes straight to the store, past the menu and its prompts, with an empty parameter
        // tree. Enough for tests about names and numbering, where the stored values do not matter.
        void saveUserPreset (EffectType type, const juce::String& name, float wet = 1.0f)
        {
            store().saveTypedPreset (name, type, wet, juce::ValueTree ("effectParams"));
        }

        // One line per question in the order asked, as "name title | suggested text" or "confirm
        // title | message". Its size shows whether a prompt appeared at all.
        juce::StringArray asked;
        std::function<void (int, juce::String)> pendingName;
        std::function<void (bool)> pendingConfirm;
    };

    /** Menus and dialogs on a real (virtual) display; they skip without one. */
    struct RackMenusDisplay : RackMenus
    {
        // Skipping here, not in the test, keeps the body from running; the fixture's constructor
        // has already run by then.
        void SetUp() override
        {
            if (std::getenv ("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs a display (runs under Xvfb)";
        }
    };

    TEST_F (RackMenus, TheTargetMenuSwitchesKindAndTheIndexMenuPicksPadOrGroup)
    {
        // The selected pad (5) and the pad the rack is opened on (2) differ on purpose, so the
        // later check can tell which of them Per-Pad returns to.
        p().getPadManager().selectPad (5);
        openOnPad (2);
        rack().selectSlot (0);
        EXPECT_EQ (describe (itemsOf (rack().getMenus().buildTargetMenu())), juce::StringArray ({ "Master:1", "Group:2", "Per-Pad:3+" }));

        // Menu ids and kinds use different numbers: id 1 is the master (kind 2), id 2 a group
        // (kind 1) and id 3 a pad (kind 0). Group indices start at 1, pad indices at 0.
        rack().getMenus().applyTargetChoice (2);
        EXPECT_EQ (rack().getTargetKind(), 1);
        EXPECT_EQ (rack().getTargetIndex(), 1) << "Group always starts at group 1";
        const auto groups = describe (itemsOf (rack().getMenus().buildIndexMenu()));
        EXPECT_EQ (groups.size(), 32);
        EXPECT_EQ (groups[0], "Group 1:1+");
        EXPECT_EQ (groups[31], "Group 32:32");

        rack().getMenus().applyTargetChoice (3);
        EXPECT_EQ (rack().getTargetKind(), 0);
        EXPECT_EQ (rack().getTargetIndex(), 5) << "Per-Pad follows the selected pad";
        const auto pads = itemsOf (rack().getMenus().buildIndexMenu());
        ASSERT_EQ (pads.size(), 32u);
        // Ids are the pad index plus one, because JUCE reports 0 for a menu closed without a
        // choice. Pad 5 thus has id 6, and it alone is ticked.
        for (int i = 0; i < 32; ++i)
        {
            EXPECT_EQ (pads[static_cast<size_t> (i)].id, i + 1);
            EXPECT_EQ (pads[static_cast<size_t> (i)].text, padLabels::padCode (i));
            EXPECT_EQ (pads[static_cast<size_t> (i)].ticked, i == 5);
        }
        EXPECT_EQ (pads.front().text, "A1");
        EXPECT_EQ (pads.back().text, "D8");

        // The second argument is the kind the menu was built for. Id 9 for pads gives index 8; the
        // next call carries kind 1 while the rack shows pads, so it must be dropped instead of
        // moving the target to 3.
        rack().getMenus().applyIndexChoice (9, 0);
        EXPECT_EQ (rack().getTargetIndex(), 8) << "id 9 is B1";
        rack().getMenus().applyIndexChoice (3, 1);
        EXPECT_EQ (rack().getTargetIndex(), 8) << "a result for a group menu after the kind changed is ignored";
        // Id 0 is what a dismissed menu returns; taken as a choice it would give index -1.
        rack().getMenus().applyIndexChoice (0, 0);
        EXPECT_EQ (rack().getTargetIndex(), 8);

        // Puts an effect in the pad now shown, so that there is a selection and a faceplate to
        // lose when the target moves to the master.
        add (EffectType::gain, 0, 8);
        pumpFor (30);
        rack().selectSlot (0);
        ASSERT_EQ (rack().getSelectedSlot(), 0);
        rack().getMenus().applyTargetChoice (1);
        EXPECT_EQ (rack().getTargetKind(), 2);
        EXPECT_EQ (rack().getTargetIndex(), 0);
        EXPECT_EQ (rack().getSelectedSlot(), -1) << "a target change clears the selection";
        EXPECT_FALSE (rack().getBay (0).getFaceplate().isVisible()) << "and rebuilds: the master chain is empty";
        rack().getMenus().applyTargetChoice (0);
        EXPECT_EQ (rack().getTargetKind(), 2) << "a dismissed menu changes nothing";
    }

    TEST_F (RackMenusDisplay, TheHeaderChipsOpenTheirMenusOnTheDisplay)
    {
        view->addToDesktop (0);
        view->setVisible (true);
        openOnPad (0);
        ASSERT_TRUE (rack().isShowing());
        // Runs the three openers through one loop with the same steps: open, pump, dismiss, pump.
        for (const auto& open : std::vector<std::function<void()>> { [this]
                                                                     { rack().showTargetMenu(); },
                                                                     [this]
                                                                     { rack().showIndexMenu(); },
                                                                     [this]
                                                                     { rack().showChainPresetMenu(); } })
        {
            open();
            pumpFor (50);
            // dismissAllActiveMenus returns true only if a menu was open, so closing the menu is
            // also the proof that it had appeared.
            EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu was up";
            // Lets the dismissal finish before the next menu opens; otherwise the next round could
            // count a menu left from this one.
            pumpFor (50);
        }
        rack().getMenus().applyTargetChoice (1);
        rack().showIndexMenu();
        pumpFor (50);
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the master has no index menu";
        view->removeFromDesktop();
    }

    // Ids run on across the sections, while headers and separators take none. For vinyl, three
    // factory presets get 1 to 3, two user presets 4 and 5, saving gets 6, and the deletions 7 and
    // 8.
    TEST_F (RackMenus, EffectPresetMenusNumberFactoryUserSaveAndDeleteItems)
    {
        add (EffectType::gain, 0);
        add (EffectType::vinyl, 1);
        openOnPad (0);
        // Gain shows the factory header with nothing under it and no user section, so saving moves
        // up to id 1. Code that runs an item must use the ids of that very menu.
        EXPECT_EQ (describe (itemsOf (rack().getMenus().buildPresetMenuForSlot (0).getMenu())), lines ({ "[Factory]", "---", saveAs + ":1" }));
        EXPECT_TRUE (itemsOf (rack().getMenus().buildPresetMenuForSlot (2).getMenu()).empty()) << "an empty slot has no preset menu";

        saveUserPreset (EffectType::vinyl, "U1");
        saveUserPreset (EffectType::vinyl, "U2");
        // A preset of another effect type, which must not appear in the vinyl list checked next.
        saveUserPreset (EffectType::gain, "Other type");
        EXPECT_EQ (describe (itemsOf (rack().getMenus().buildPresetMenuForSlot (1).getMenu())),
                   lines ({ "[Factory]", "Dusty 45:1", "Worn LP:2", "Charred:3", "[User]", "U1:4", "U2:5", "---", saveAs + ":6",
                            "Delete \"U1\":7", "Delete \"U2\":8" }));
    }

    TEST_F (RackMenus, SectionHeadersAreTheMenuFontHighPlusTwelveAndUnderlinedInBlue)
    {
        openOnPad (0);
        // The menu is kept in a local because the iterator and the header component below both
        // refer into it.
        auto menu = rack().getMenus().buildChainPresetMenu();
        juce::PopupMenu::MenuItemIterator it (menu.getMenu());
        ASSERT_TRUE (it.next());
        ASSERT_TRUE (RackMenuLookAndFeel::isSectionHeader (it.getItem()));
        auto& header = *it.getItem().customComponent;
        auto& look = rack().getMenus().getLookAndFeel();
        // The header sits in no window and so would not inherit the rack's look-and-feel;
        // measuring and painting need it set by hand.
        header.setLookAndFeel (&look);
        int w = 0, h = 0, itemW = 0, itemH = 0;
        header.getIdealSize (w, h);
        look.getIdealPopupMenuItemSize ("Factory", false, 0, itemW, itemH);
        // The height comes from the menu font plus 12 pixels, and the width is that of a normal
        // item plus a quarter: an item 80 wide makes a header 100 wide.
        EXPECT_EQ (h, juce::roundToInt (look.getPopupMenuFont().getHeight()) + 12);
        EXPECT_EQ (w, itemW + itemW / 4);

        header.setSize (w, h);
        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            // The inner scope ends the Graphics object before pixels are read, so that its drawing
            // has reached the image.
            juce::Graphics g (image);
            header.paintEntireComponent (g, false);
        }
        int blue = 0;
        // Samples the row three pixels above the bottom, leaving out 12 pixels at both ends. With
        // a width of 124 that is 100 pixels, of which more than 90 must be blue; the slack allows
        // for softened ends.
        for (int x = 12; x < w - 12; ++x)
            blue += image.getPixelAt (x, h - 3).getBlue() > 150 && image.getPixelAt (x, h - 3).getRed() < 100 ? 1 : 0;
        EXPECT_GT (blue, (w - 24) * 9 / 10) << "the blue rule under the title";
        EXPECT_EQ (image.getPixelAt (4, h - 3).getAlpha(), 0) << "inset by 12 px";
        // Detaches the borrowed look-and-feel while both objects are still alive, since the header
        // does not own it.
        header.setLookAndFeel (nullptr);
    }

    TEST_F (RackMenus, AFactoryVinylPresetIsOneUndoStepThatIsHeard)
    {
        add (EffectType::vinyl, 0);
        openOnPad (0);
        const auto before = render (0.6, true);
        const auto steps = undoSteps();
        // Id 3 is the last vinyl factory preset in the numbering checked above. Both its
        // parameters and the sound must change, yet the undo count may grow by just one.
        rack().getMenus().buildPresetMenuForSlot (0).run (3);
        EXPECT_EQ (undoSteps(), steps + 1);
        EXPECT_EQ (undoLabel(), "Apply preset");
        const auto params = fx().slotTree (padTarget, 0, 0).getChildWithName ("effectParams");
        EXPECT_FLOAT_EQ (static_cast<float> (params.getProperty ("noise")), 75.0f);
        EXPECT_FLOAT_EQ (static_cast<float> (params.getProperty ("crackle")), 85.0f);

        // Stops the voices and discards a short render, so that sound left over from the first
        // pass does not count as a difference caused by the preset.
        engine().stopAllVoices();
        render (0.1, false);
        const auto after = render (0.6, true);
        // Averages the absolute difference over the first channel, so the threshold is per sample
        // and does not depend on the length rendered.
        double difference = 0.0;
        for (int i = 0; i < before.getNumSamples(); ++i)
            difference += std::abs (after.getSample (0, i) - before.getSample (0, i));
        EXPECT_GT (difference / before.getNumSamples(), 1.0e-3) << "the chain plays the preset's settings";
    }

    TEST_F (RackMenus, SavingAnEffectPresetAsksForANameAndBeforeOverwriting)
    {
        add (EffectType::reverb, 0);
        add (EffectType::gain, 1);
        openOnPad (0);
        // The same name is already taken by a gain preset. Names are kept per effect type, so
        // saving it for the reverb must not bring up the overwrite question.
        saveUserPreset (EffectType::gain, "Shared");

        auto menu = rack().getMenus().buildPresetMenuForSlot (0);
        choose (menu, saveAs);
        ASSERT_EQ (asked.size(), 1);
        EXPECT_EQ (asked[0], "name Save effect preset | Reverb");
        choose (menu, saveAs);
        EXPECT_EQ (asked.size(), 1) << "a second Save as while the box is up does nothing";
        answerName (1, "  Shared  ");
        EXPECT_EQ (asked.size(), 1) << "another type's name saves at once";
        EXPECT_TRUE (store().findTypedPreset ("Shared", EffectType::reverb).isValid()) << "the name is trimmed";

        // An empty name and one of spaces only are equal once trimmed. Both end the prompt without
        // saving, as result 0 does even with a usable name.
        for (const auto& blank : { juce::String(), juce::String ("   ") })
        {
            choose (rack().getMenus().buildPresetMenuForSlot (0), saveAs);
            answerName (1, blank);
        }
        choose (rack().getMenus().buildPresetMenuForSlot (0), saveAs);
        answerName (0, "Cancelled");
        EXPECT_EQ (store().collectTypedPresets (EffectType::reverb), juce::StringArray ({ "Shared" })) << "blank names and Cancel save nothing";

        // Changes a parameter after the first save, so the stored value differs from the live one.
        // Declining must leave the stored value alone, and accepting must replace it with 0.9.
        fx().setParam (padTarget, 0, rack().slotInstanceId (0), "size", 0.9f);
        choose (rack().getMenus().buildPresetMenuForSlot (0), saveAs);
        answerName (1, "Shared");
        EXPECT_EQ (asked.getReference (asked.size() - 1), "confirm Overwrite preset? | A preset named \"Shared\" already exists. Overwrite it?");
        answerConfirm (false);
        // The fallback of -1 keeps a missing property from being read as a real size.
        EXPECT_NE (static_cast<float> (store().findTypedPreset ("Shared", EffectType::reverb).getChildWithName ("effectParams").getProperty ("size", -1.0f)), 0.9f);
        choose (rack().getMenus().buildPresetMenuForSlot (0), saveAs);
        answerName (1, "Shared");
        answerConfirm (true);
        EXPECT_FLOAT_EQ (static_cast<float> (store().findTypedPreset ("Shared", EffectType::reverb).getChildWithName ("effectParams").getProperty ("size", -1.0f)), 0.9f);

        // A second store reads the settings afresh, which shows that the presets were written out
        // and not merely held in the first store's memory.
        EffectPresetStore fresh;
        fresh.readFromSettings();
        EXPECT_TRUE (fresh.findTypedPreset ("Shared", EffectType::reverb).isValid()) << "saved under \"effectPresets\" in the settings file";
        EXPECT_TRUE (fresh.findTypedPreset ("Shared", EffectType::gain).isValid());
    }

    /** Clicks the dialog's button with this text, as the user does. */
    bool press (juce::Component& dialog, const juce::String& text)
    {
        for (auto* child : dialog.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            {
                // triggerClick posts the click instead of running it at once, hence the pump
                // before returning.
                button->triggerClick();
                pumpFor (50);
                // Returns straight away because the click may have destroyed the dialog, and
                // continuing the loop would touch its deleted children.
                return true;
            }
        return false;
    }

    TEST_F (RackMenusDisplay, TheRealNameDialogAndConfirmationBoxSaveAndOverwrite)
    {
        // Empty hooks undo what the fixture's constructor installed, so the menus fall back to
        // their real dialogs.
        rack().getMenus().setPromptHooks ({});
        view->addToDesktop (0);
        view->setVisible (true);
        add (EffectType::reverb, 0);
        openOnPad (0);

        choose (rack().getMenus().buildPresetMenuForSlot (0), saveAs);
        auto* dialog = rack().getMenus().getNameDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (dialog->isCurrentlyModal());
        EXPECT_EQ (dialog->getName(), "Save effect preset");
        ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
        EXPECT_EQ (dialog->getTextEditorContents ("name"), "Reverb");
        // A second request while the dialog is up must leave the same object in place; a
        // replacement would lose what the user had typed.
        choose (rack().getMenus().buildPresetMenuForSlot (0), saveAs);
        EXPECT_EQ (rack().getMenus().getNameDialog(), dialog) << "one name dialog at a time";

        dialog->getTextEditor ("name")->setText ("  Hall  ");
        ASSERT_TRUE (press (*dialog, "Save"));
        EXPECT_EQ (rack().getMenus().getNameDialog(), nullptr) << "the dialog goes when it ends";
        EXPECT_TRUE (store().findTypedPreset ("Hall", EffectType::reverb).isValid());

        choose (rack().getMenus().buildPresetMenuForSlot (0), saveAs);
        // Fetches the dialog again: the earlier pointer is dead, since that dialog was removed
        // when its Save button was pressed.
        ASSERT_NE (rack().getMenus().getNameDialog(), nullptr);
        ASSERT_TRUE (press (*rack().getMenus().getNameDialog(), "Cancel"));
        EXPECT_EQ (rack().getMenus().getNameDialog(), nullptr);
        EXPECT_FALSE (rack().getMenus().isNamePromptOpen());

        fx().setParam (padTarget, 0, rack().slotInstanceId (0), "size", 0.85f);
        choose (rack().getMenus().buildPresetMenuForSlot (0), saveAs);
        rack().getMenus().getNameDialog()->getTextEditor ("name")->setText ("Hall");
        ASSERT_TRUE (press (*rack().getMenus().getNameDialog(), "Save"));
        // Index 0 is the front-most modal component. The name dialog has ended by now, so this is
        // the question raised by its callback.
        auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (box, nullptr) << "the overwrite question is up";
        EXPECT_EQ (box->getName(), "Overwrite preset?");
        ASSERT_TRUE (press (*box, "OK"));
        EXPECT_FLOAT_EQ (static_cast<float> (store().findTypedPreset ("Hall", EffectType::reverb).getChildWithName ("effectParams").getProperty ("size", -1.0f)), 0.85f);
        view->removeFromDesktop();
    }

    TEST_F (RackMenus, DeletingAsksFirstAndAPresetGoneMeanwhileAppliesNothing)
    {
        add (EffectType::vinyl, 0);
        openOnPad (0);
        saveUserPreset (EffectType::vinyl, "Keep");
        saveUserPreset (EffectType::vinyl, "Gone");

        choose (rack().getMenus().buildPresetMenuForSlot (0), "Delete \"Gone\"");
        EXPECT_EQ (asked.getReference (asked.size() - 1), "confirm Delete preset? | Delete the preset \"Gone\"? This cannot be undone.");
        answerConfirm (false);
        EXPECT_TRUE (store().findTypedPreset ("Gone", EffectType::vinyl).isValid());
        choose (rack().getMenus().buildPresetMenuForSlot (0), "Delete \"Gone\"");
        answerConfirm (true);
        EXPECT_EQ (store().collectTypedPresets (EffectType::vinyl), juce::StringArray ({ "Keep" }));

        // Builds the menu first and deletes the preset behind its back. The item can still be
        // chosen, so running it has to look the preset up again and, finding nothing, add no undo
        // step.
        auto menu = rack().getMenus().buildPresetMenuForSlot (0);
        store().deleteTypedPreset ("Keep", EffectType::vinyl);
        const auto steps = undoSteps();
        choose (menu, "Keep");
        EXPECT_EQ (undoSteps(), steps) << "a preset deleted since the menu opened applies nothing";
    }

    TEST_F (RackMenus, ChainPresetsApplySaveOverwriteAndDelete)
    {
        openOnPad (0);
        const auto steps = undoSteps();
        // Applying a chain fills several slots but must count as one undo step, so a single undo
        // takes back the whole chain.
        choose (rack().getMenus().buildChainPresetMenu(), "Tape Bus");
        EXPECT_EQ (undoSteps(), steps + 1);
        EXPECT_EQ (undoLabel(), "Apply chain preset");
        EXPECT_EQ (rack().slotEffectType (0), static_cast<int> (EffectType::tapeWobble));
        EXPECT_EQ (rack().slotEffectType (1), static_cast<int> (EffectType::qvx160Compressor));

        const auto chainSaveAs = juce::String (juce::CharPointer_UTF8 ("Save chain as\xe2\x80\xa6"));
        choose (rack().getMenus().buildChainPresetMenu(), chainSaveAs);
        EXPECT_EQ (asked.getReference (asked.size() - 1), "name Save chain preset | My Chain");
        answerName (1, "My Chain");
        ASSERT_TRUE (store().findPreset ("My Chain").isValid());

        choose (rack().getMenus().buildChainPresetMenu(), chainSaveAs);
        answerName (1, "My Chain");
        EXPECT_EQ (asked.getReference (asked.size() - 1), "confirm Overwrite chain preset? | A chain preset named \"My Chain\" already exists. Overwrite it?");
        answerConfirm (true);

        const auto chainLines = describe (itemsOf (rack().getMenus().buildChainPresetMenu().getMenu()));
        // Two factory chains and one user chain take ids 1 to 3, so saving is 4 and deleting 5.
        // "My Chain" appears once, which shows that the confirmed save replaced it instead of
        // adding a second.
        EXPECT_EQ (chainLines, lines ({ "[Factory]", "Tape Bus:1", "Master Glue:2", "[User]", "My Chain:3", "---", chainSaveAs + ":4", "Delete \"My Chain\":5" }));
        choose (rack().getMenus().buildChainPresetMenu(), "Delete \"My Chain\"");
        EXPECT_EQ (asked.getReference (asked.size() - 1), "confirm Delete chain preset? | Delete the chain preset \"My Chain\"? This cannot be undone.");
        answerConfirm (true);
        // The store's list holds user chains only, so it is empty here although the menu still
        // offers factory ones.
        EXPECT_TRUE (store().collectPresets().isEmpty());
    }

    TEST_F (RackMenus, TheSidechainMenuTicksTheSourceNamesPadsAndGroupsAndSetsIt)
    {
        add (EffectType::ducker, 0);
        add (EffectType::gain, 1);
        openOnPad (0);
        const auto id = rack().slotInstanceId (0);
        EXPECT_EQ (rack().getMenus().buildSidechainMenu (1).getNumItems(), 0) << "gain uses no sidechain";

        // Returns the id of the first ticked item, looking at a top-level item before its
        // sub-menu, or -1 if nothing is ticked, which no expected value equals.
        const auto tickedId = [this]
        {
            for (const auto& item : itemsOf (rack().getMenus().buildSidechainMenu (0)))
            {
                if (item.ticked)
                    return item.id;
                for (const auto& sub : item.sub)
                    if (sub.ticked)
                        return sub.id;
            }
            return -1;
        };
        struct Case
        {
            const char* source;
            int ticked;
        };
        // Id 1 means no source, pads follow from 2 and groups from 34. So pad 0 gives 0 + 2 = 2
        // and group 5 gives 33 + 5 = 38. Empty or unreadable text falls back to 1.
        for (const auto& c : { Case { "channel:5", 38 }, Case { "pad:0", 2 }, Case { "nonsense", 1 }, Case { "", 1 } })
        {
            // Writes the property without an undo manager, which allows sources the menu would not
            // produce and leaves the undo count untouched.
            fx().slotTree (padTarget, 0, 0).setProperty ("sidechainSource", c.source, nullptr);
            EXPECT_EQ (tickedId(), c.ticked) << c.source;
        }

        const auto items = itemsOf (rack().getMenus().buildSidechainMenu (0));
        ASSERT_EQ (items.size(), 3u);
        EXPECT_EQ (items[1].text, "Pad");
        EXPECT_EQ (items[2].text, "Group");
        ASSERT_EQ (items[1].sub.size(), 32u);
        ASSERT_EQ (items[2].sub.size(), 32u);
        const auto padName = padLabels::padName (p().getPadManager(), 0);
        ASSERT_TRUE (padName.isNotEmpty());
        EXPECT_EQ (items[1].sub[0].text, "Pad A1 - " + padName);
        EXPECT_EQ (items[1].sub[1].text, "Pad A2") << "a pad without a sample shows its label alone";
        // Group names are set by a number starting at 1, so group 3 has label id 36 and group 4
        // has id 37.
        p().getPadGroupModel().setGroupName (3, "Drums");
        p().getPadGroupModel().setGroupName (4, "Group 4");
        EXPECT_EQ (rack().sidechainSourceLabel (36), "Group 3 - Drums");
        EXPECT_EQ (rack().sidechainSourceLabel (37), "Group 4") << "a name equal to the label adds nothing";
        EXPECT_EQ (rack().sidechainSourceLabel (34), "Group 1");

        auto steps = undoSteps();
        // The reverse of the tick lookup: id 38 is stored as "channel:5". Choosing id 1 later
        // stores an empty string, as an undo step with a label of its own.
        rack().applySidechainChoice (0, 38);
        EXPECT_EQ (undoSteps(), steps + 1);
        EXPECT_EQ (undoLabel(), "Set sidechain");
        EXPECT_EQ (fx().slotTree (padTarget, 0, 0)["sidechainSource"].toString(), "channel:5");
        rack().applySidechainChoice (0, 0);
        EXPECT_EQ (undoSteps(), steps + 1) << "a dismissed menu does nothing";
        rack().applySidechainChoice (0, 1);
        EXPECT_EQ (undoSteps(), steps + 2);
        EXPECT_EQ (undoLabel(), "Clear sidechain");
        EXPECT_EQ (fx().slotTree (padTarget, 0, 0)["sidechainSource"].toString(), "");
        EXPECT_NE (id, 0);
    }

    TEST_F (RackMenus, TheEnumMenuTicksTheRoundedClampedChoiceAndSetsIt)
    {
        add (EffectType::reverb, 0);
        openOnPad (0);
        // Takes the choice list from a freshly made effect, so the expected texts follow the
        // catalogue and are not repeated here.
        const auto probe = effectCatalogue::createEffect (EffectType::reverb);
        juce::StringArray choices;
        for (const auto& d : probe->descriptors)
            if (d.id == "ir")
                choices = d.choices;
        ASSERT_GT (choices.size(), 2);
        const auto last = choices.size() - 1;

        const auto tickedIndex = [this]
        {
            for (const auto& item : itemsOf (rack().getMenus().buildEnumMenu (0)))
                if (item.ticked)
                    return item.id - 1;
            return -1;
        };
        struct Case
        {
            float stored;
            int ticked;
        };
        // Stored values are rounded, then clamped to the list: 50 gives the last choice and -3 the
        // first. Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The menu tick and
        // the faceplate text must agree in each case.
        for (const auto& c : { Case { static_cast<float> (last) - 0.4f, last }, Case { 50.0f, last }, Case { -3.0f, 0 }, Case { 2.5f, 2 }, Case { 3.5f, 4 } })
        {
            fx().slotTree (padTarget, 0, 0).getChildWithName ("effectParams").setProperty ("ir", c.stored, nullptr);
            EXPECT_EQ (tickedIndex(), c.ticked) << c.stored;
            EXPECT_EQ (rack().faceplateEnumText (0), choices[c.ticked]) << c.stored;
        }
        EXPECT_EQ (rack().getMenus().buildEnumMenu (0).getNumItems(), choices.size());

        // The choice is a menu id, so 2 stores index 1, as a float like the other parameters.
        rack().applyFaceplateEnumChoice (0, 2);
        EXPECT_FLOAT_EQ (static_cast<float> (fx().slotTree (padTarget, 0, 0).getChildWithName ("effectParams").getProperty ("ir")), 1.0f);
        EXPECT_EQ (rack().getBay (0).getChoiceText(), choices[1]);
    }

    TEST_F (RackMenus, AHostedKnobMenuListsZamCompParametersAndSwapsAnAssignedOne)
    {
        if (! zamComp().exists())
            GTEST_SKIP() << "ZamComp is not installed here";
        const auto comp = describeBundle (zamComp());
        ASSERT_TRUE (comp.has_value());
        p().getPluginListStore().knownList.addType (*comp);
        const auto id = fx().addHostedEffect (padTarget, 0, *comp, 0);
        ASSERT_NE (id, 0);
        openOnPad (0);
        const auto* hosted = dynamic_cast<HostedEffect*> (fx().findEffect (padTarget, 0, id));
        ASSERT_NE (hosted, nullptr);
        // The plug-in loads in the background, and its knobs and parameters can be relied on only
        // once the instance is ready.
        ASSERT_TRUE (pumpUntil ([hosted]
                                { return hosted->isInstanceReady(); },
                                10000));
        ASSERT_GE (hosted->knobCount(), 4);

        juce::StringArray params;
        // The last argument is filled with parameter ids in menu order: the item with id i + 1
        // stands for params[i].
        const auto items = itemsOf (rack().getMenus().buildHostedKnobParamMenu (0, 0, params));
        const auto& inventory = hosted->parameters().descriptors;
        ASSERT_EQ (items.size(), inventory.size()) << "up to 40 parameters: one flat list";
        ASSERT_LE (items.size(), 40u);
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].id, static_cast<int> (i) + 1);
            EXPECT_EQ (params[static_cast<int> (i)], inventory[i].id);
            EXPECT_EQ (items[i].ticked, inventory[i].id == hosted->descriptors[0].id);
        }
        EXPECT_EQ (rack().getMenus().buildHostedKnobParamMenu (0, 6, params).getNumItems(), 0) << "knob 6 does not exist";

        // Copies both ids before the assignment, because the assignment changes what the knobs
        // hold.
        const auto old0 = hosted->descriptors[0].id, old3 = hosted->descriptors[3].id;
        const auto steps = undoSteps();
        // The parameter is already on knob 3, so giving it to knob 0 hands knob 0's old one to
        // knob 3. This avoids having one parameter on two knobs, and both changes share one undo
        // step.
        rack().assignHostedKnobParam (0, 0, old3);
        EXPECT_EQ (undoSteps(), steps + 1);
        EXPECT_EQ (undoLabel(), "Assign plugin knob");
        const auto knobs = HostedEffect::readKnobParams (fx().slotTree (padTarget, 0, 0));
        EXPECT_EQ (knobs[0], old3);
        EXPECT_EQ (knobs[3], old0) << "the two knobs swap";
        // An id the plug-in does not have is ignored, so the undo count stays where the swap left
        // it.
        rack().assignHostedKnobParam (0, 0, "no-such-parameter");
        EXPECT_EQ (undoSteps(), steps + 1);
    }
    TEST_F (RackMenus, AHostedPluginWithManyParametersGetsSubMenusOfForty)
    {
        const auto id = fx().addHostedEffect (padTarget, 0, fakeDescription(), 0);
        ASSERT_NE (id, 0);
        openOnPad (0);
        auto* hosted = dynamic_cast<HostedEffect*> (fx().findEffect (padTarget, 0, id));
        ASSERT_NE (hosted, nullptr);
        juce::StringArray params;
        // Waits for the load to fail first, so the empty menu and the ignored assignment are
        // checked on a slot that has an effect but no plug-in instance.
        ASSERT_TRUE (pumpUntil ([hosted]
                                { return hosted->loadFailed(); },
                                5000));
        EXPECT_EQ (rack().getMenus().buildHostedKnobParamMenu (0, 0, params).getNumItems(), 0) << "a plug-in not loaded has no knob menu";
        rack().assignHostedKnobParam (0, 0, "p1");
        EXPECT_FALSE (fx().slotTree (padTarget, 0, 0).hasProperty ("hostedKnobParams"));

        // Hands over a fake instance with 85 parameters by direct call, so the same slot becomes
        // ready without a real plug-in.
        hosted->finishLoad (std::make_unique<FakeEffectPlugin> (85, true), {});
        ASSERT_TRUE (hosted->isInstanceReady());
        const auto current = hosted->descriptors[0].id;
        const auto items = itemsOf (rack().getMenus().buildHostedKnobParamMenu (0, 0, params));
        // Above 40 parameters the list is cut into blocks: 85 gives 40, 40 and 5. Ids run on
        // through the blocks, so a choice still maps to params[id - 1] whichever sub-menu it came
        // from.
        ASSERT_EQ (items.size(), 3u);
        EXPECT_EQ (items[0].text, "Parameters 1-40");
        EXPECT_EQ (items[1].text, "Parameters 41-80");
        EXPECT_EQ (items[2].text, "Parameters 81-85");
        EXPECT_EQ (items[0].sub.size(), 40u);
        EXPECT_EQ (items[2].sub.size(), 5u);
        EXPECT_EQ (items[1].sub.front().id, 41);
        EXPECT_EQ (items[2].sub.back().id, 85);
        EXPECT_EQ (items[2].sub.back().text, "Param 85");
        EXPECT_EQ (params.size(), 85);
        // Parameter ids count from 0 and the shown names from 1, so the last item reads "Param 85"
        // but stands for "p84".
        EXPECT_EQ (params[84], "p84");
        // A ticked parent shows which block to open for the current parameter; here that is the
        // first, so the last stays unticked.
        EXPECT_TRUE (items[0].ticked) << "the sub-menu holding knob 0's parameter (" << current << ") is ticked";
        EXPECT_FALSE (items[2].ticked);
    }
} // namespace
} // namespace tulo::test
