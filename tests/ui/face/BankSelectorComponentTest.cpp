/*
 * Checks the bank selector, a key with four lamps that shows and changes the active pad bank. The
 * bank belongs to a PadManager over a value tree: a click on the key goes to the manager, and the
 * selector's lamps follow the manager's bank. Tests therefore pump messages until the selector has
 * caught up before they read the lamps. The remaining tests cover the layouts, the repaints, the
 * help targets and the key's place in MIDI assignment.
 */
#include "ui/face/BankSelectorComponent.h"

#include "edit/MidiAssignFixture.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "support/MessagePump.h"
#include "ui/face/FacePixelTestSupport.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    struct SelectorFixture : ::testing::Test
    {
        // The layout numbers below hold for this size: 120 high gives four lamp rows of 30.
        SelectorFixture() { selector.setSize (105, 120); }

        /** The banks whose lamps are lit, as one text. */
        juce::String litLamps()
        {
            // Every lit lamp adds its index, so two lamps lit at once would read "01" and fail a
            // check for one.
            juce::String lit;
            for (int i = 0; i < BankSelectorComponent::numLamps; ++i)
                if (selector.getLamp (i).isLit())
                    lit << i;
            return lit;
        }

        // The old bank is noted before the press so that the wait can see it change. The result of
        // the wait is not checked here; a click without effect shows up as the wrong lamp in the
        // caller.
        void clickBank()
        {
            auto& key = selector.getBankButton();
            const auto before = selector.getActiveBank();
            key.mouseDown (pointerEvent (key));
            key.mouseUp (pointerEvent (key));
            pumpUntil ([&]
                       { return selector.getActiveBank() != before; });
        }

        // Each member is built from the one before it, so this order matters, and destruction in
        // reverse takes the selector down before the manager it refers to.
        juce::ValueTree root { ids::projectState };
        PadManager manager { root };
        BankSelectorComponent selector { manager };
    };
} // namespace

TEST_F (SelectorFixture, FourClicksCycleThroughTheBanksLightingEachLampOnce)
{
    EXPECT_EQ (selector.getComponentID(), "bankSelector");
    EXPECT_EQ (selector.getBankButton().getComponentID(), "button-bank");
    EXPECT_EQ (selector.getLamp (3).getComponentID(), "led-bank-d");
    EXPECT_EQ (litLamps(), "0");

    juce::StringArray seen;
    for (int click = 0; click < 4; ++click)
    {
        clickBank();
        seen.add (litLamps());
    }
    // The start on bank 0 is checked above; the fourth click wraps from 3 back to 0.
    EXPECT_EQ (seen.joinIntoString (","), "1,2,3,0");
    EXPECT_EQ (manager.getActiveBank(), 0);
}

TEST_F (SelectorFixture, ABankChangedElsewhereMovesTheLampWithoutAClick)
{
    // The change is made on the manager, not the key, so the selector has to hear of it and the
    // test waits for that.
    manager.setActiveBank (2);
    ASSERT_TRUE (pumpUntil ([this]
                            { return selector.getActiveBank() == 2; }));
    EXPECT_EQ (litLamps(), "2");

    PadManager other { root };
    // The bank is set before the selector exists, so the lamp must come from reading the manager
    // at construction, not from a notice.
    other.setActiveBank (1);
    BankSelectorComponent late { other };
    EXPECT_TRUE (late.getLamp (1).isLit()) << "a selector starts on the manager's bank";
}

TEST_F (SelectorFixture, LaysOutTheKeyColumnAndFourLampRowsNormalCompactAndNarrow)
{
    // The key is centred in the height, (120 - 32) / 2 = 44. A lamp of 12 is centred in its row of
    // 30, so it starts 9 down, and lamp 3 is at 90 + 9 = 99. The letters take what is left on the
    // right, 67 + 38 = 105.
    EXPECT_EQ (selector.getBankButton().getBounds(), juce::Rectangle<int> (5, 44, 33, 32));
    EXPECT_EQ (selector.getLamp (0).getBounds(), juce::Rectangle<int> (49, 9, 12, 12));
    EXPECT_EQ (selector.getLamp (3).getBounds(), juce::Rectangle<int> (49, 99, 12, 12));
    EXPECT_EQ (selector.letterBounds (1), juce::Rectangle<int> (67, 30, 38, 30));
    EXPECT_FLOAT_EQ (selector.letterFontHeight(), 14.72f);

    // The key grows from 33 to 44 wide, which moves the lamps 11 to the right, and the letters
    // grow by a quarter.
    selector.setCompact (true);
    EXPECT_EQ (selector.getBankButton().getBounds(), juce::Rectangle<int> (5, 39, 44, 42));
    EXPECT_EQ (selector.getLamp (0).getBounds(), juce::Rectangle<int> (60, 9, 12, 12));
    EXPECT_FLOAT_EQ (selector.letterFontHeight(), 18.4f);

    // Compact is still on, so the key keeps its larger size. The lamps now form one row in cells
    // 17 wide, with the letters below: cell 1 starts at 65 and its lamp at 67.
    selector.setNarrow (true);
    EXPECT_EQ (selector.getBankButton().getBounds(), juce::Rectangle<int> (0, 23, 44, 42));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (selector.getLamp (i).getBounds(), juce::Rectangle<int> (50 + 17 * i, 29, 12, 12));
        EXPECT_EQ (selector.letterBounds (i), juce::Rectangle<int> (48 + 17 * i, 45, 17, 20));
    }
    EXPECT_FLOAT_EQ (selector.letterFontHeight(), 14.0f);

    selector.setNarrow (false);
    selector.setCompact (false);
    selector.setSize (40, 120);
    // The width is held at zero instead of going negative.
    EXPECT_EQ (selector.letterBounds (0).getWidth(), 0) << "narrower than the key column: no room for letters";
}

TEST_F (SelectorFixture, AnUnchangedLayoutFlagDoesNothing)
{
    // A hidden component asks for no repaint, which would leave the recorder empty whatever the
    // flags did.
    selector.setVisible (true);
    auto& recorder = RepaintRecorder::installIn (selector);
    selector.setCompact (false);
    selector.setNarrow (false);
    EXPECT_TRUE (recorder.areas.empty());
    selector.setCompact (true);
    EXPECT_FALSE (recorder.areas.empty());
    // The selector owns the recorder, so this destroys it and the reference must not be used
    // afterwards.
    selector.setCachedComponentImage (nullptr);
}

TEST_F (SelectorFixture, PaintsTheFourLettersBesideTheLamps)
{
    const ScopedMachineAssets assets;
    const auto image = snapshotOf (selector);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (inkBounds (image, selector.letterBounds (i)).isEmpty()) << i;
}

TEST_F (SelectorFixture, HelpNamesTheLampOrTheKeyUnderThePoint)
{
    const auto lamp = selector.getLamp (2).getBounds();
    EXPECT_EQ (selector.helpTargetAt (lamp.getCentre()).id, "led-bank-c");
    EXPECT_EQ (selector.helpTargetAt (selector.getBankButton().getBounds().getCentre()).id, "button-bank");
    // This point lies right of the lamps, which end at x 61, and over neither a lamp nor the key.
    EXPECT_TRUE (selector.helpTargetAt ({ 100, 2 }).isEmpty());
}

TEST_F (SelectorFixture, TheBankKeyBecomesTheFirstPositionalButtonOfTheAssignController)
{
    AssignFixture assigned;
    selector.setAssignController (&assigned.assign);
    EXPECT_FALSE (selector.getBankButton().getAssignLabel().isEmpty());
    // The controller is local to this test and is destroyed before the fixture's selector, so the
    // selector has to let go of it here.
    selector.setAssignController (nullptr);
    EXPECT_TRUE (selector.getBankButton().getAssignLabel().isEmpty());
}
} // namespace tulo::test
