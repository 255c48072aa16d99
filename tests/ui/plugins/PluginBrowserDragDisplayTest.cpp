/*
 * Sends mouse events through a real window to check how browser rows drag onto a pad and how a
 * row's format chip picks a variant. The fixture fills a plug-in list, builds the panel and sets
 * it beside a drop target inside one drag container. A dragged row travels as a text description;
 * the target splits it, passes the identifier to the instrument or effects controller and keeps
 * the outcome for the test to read. The mouse source remembers its button state between events, so
 * a pressed gesture has to be released before the next begins.
 */
#include "edit/InstrumentController.h"
#include "edit/effects/EffectsController.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "support/BuiltFiles.h"
#include "ui/plugins/PluginBrowserTestSupport.h"

namespace tulo
{
namespace
{
    using Row = PluginBrowserComponent::DisplayRow;

    /** A pad as the machine face's drop target: the two plug-in descriptors go to the
        instrument and effect controllers. */
    struct PadDropTarget : juce::Component, juce::DragAndDropTarget
    {
        explicit PadDropTarget (PluginProcessor& p) : processor (p) {}

        bool isInterestedInDragSource (const SourceDetails& details) override
        {
            const auto text = details.description.toString();
            return text.startsWith ("hostedInstrument:") || text.startsWith ("hostedEffectPlugin:");
        }

        void itemDropped (const SourceDetails& details) override
        {
            const auto text = details.description.toString();
            dropped.add (text);
            // The dropped text carries an identifier, not a description, so both branches resolve
            // it against the processor's own list of known plug-ins.
            auto& known = processor.getPluginListStore().knownList;
            if (text.startsWith ("hostedInstrument:"))
            {
                // Cutting at the first colon keeps any later colons as part of the identifier.
                assigned = processor.getInstrumentController()->assignInstrumentById (known, pad, text.fromFirstOccurrenceOf (":", false, false));
                return;
            }
            // An identifier the list does not know yields null and leaves effectId at 0, which the
            // effect test reads as nothing added.
            if (const auto description = known.getTypeForIdentifierString (text.fromFirstOccurrenceOf (":", false, false)))
                effectId = processor.getEffectsController().addHostedEffect (EffectChainTarget::pad, pad, *description, -1);
        }

        PluginProcessor& processor;
        // The tests query the controllers with a literal 0, so this index and those calls have to
        // agree.
        const int pad = 0;
        juce::StringArray dropped;
        bool assigned = false;
        juce::int64 effectId = 0;
    };

    /** The machine view's part in a drag: the container enclosing the panel and a pad. */
    struct MachineStandIn : juce::Component, juce::DragAndDropContainer
    {
        MachineStandIn (PluginBrowserComponent& browser, PadDropTarget& padTarget)
        {
            addAndMakeVisible (browser);
            addAndMakeVisible (padTarget);
            // The panel covers x 0 to 300 and the pad x 400 to 600, so a short move on a row
            // cannot reach the pad by accident.
            browser.setBounds (0, 0, 300, 600);
            padTarget.setBounds (400, 100, 200, 200);
            setSize (700, 650);
        }
    };

    struct PluginBrowserDisplay : ::testing::Test
    {
        void SetUp() override
        {
            // A skip here returns before the pad and the window exist. TearDown still runs, and
            // resetting the two empty pointers does nothing.
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";

            f.add (test::pluginDescription ("Tulo Test Instrument", "Tulo", "VST3", test::goodBundle().getFullPathName(), true));
            f.add (test::pluginDescription ("ZamComp", "Damien Zammit", "VST3", "/usr/lib/vst3/ZamComp.vst3"));
            // Same name and maker as the entry before but another format: the tests expect one row
            // that offers both.
            f.add (test::pluginDescription ("ZamComp", "Damien Zammit", "AudioUnit", "AudioUnit:Effects/aufx,zcmp,dzam"));
            auto& panel = f.makePanel();
            panel.setAllExpanded (true);
            pad = std::make_unique<PadDropTarget> (*f.processor);
            machine = std::make_unique<MachineStandIn> (panel, *pad);
            // The display's own pointer stays off the window: its crossing and motion events
            // would move the same mouse source as the simulated gestures.
            juce::Desktop::setMousePosition ({ 1270, 790 });
            // Puts the component in a window of its own, which gives it the peer that send()
            // needs.
            machine->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            machine->setTopLeftPosition (0, 0);
            machine->setVisible (true);
            test::pumpFor (200);
        }

        void TearDown() override
        {
            // The window goes first, while the pad and the fixture's panel that it shows still
            // exist.
            machine.reset();
            pad.reset();
        }

        /** A mouse event through the window, as the display would send it. */
        void send (juce::Point<int> inMachine, bool pressed)
        {
            // The peer is told which buttons are down, not whether this is a press or a release:
            // JUCE works out press, drag and release from the change since the previous event.
            const auto modifiers = pressed ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys();
            machine->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inMachine.toFloat(), modifiers,
                                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                                  juce::Time::currentTimeMillis());
            test::pumpFor (10);
        }

        juce::Point<int> inMachine (const Row& row, juce::Point<int> inRow) const
        {
            // Row bounds are relative to the list, so the point is converted through the component
            // hierarchy to the window's coordinates.
            auto& list = f.panel->getRowList();
            return machine->getLocalPoint (&list, row.bounds.getPosition() + inRow);
        }

        /** Presses on the row, moves by `distance` px to the right, and reports what drags. */
        juce::String dragBy (const Row& row, int distance)
        {
            const auto start = inMachine (row, { 90, 20 });
            // Moves the pointer to the row with the button up first, so that the press that
            // follows starts a fresh gesture there.
            send (start, false);
            send (start, true);
            send (start + juce::Point<int> (distance, 0), true);
            // The button is still down on return, so the caller has to release it. An empty string
            // means that no drag began.
            return machine->isDragAndDropActive() ? machine->getCurrentDragDescription().toString() : juce::String();
        }

        // Ends a drag started by dragBy. The pad's centre is (500, 200) in the window, so the
        // pointer moves to (496, 200), then to the centre, and lets go there.
        void releaseOverPad()
        {
            const auto over = pad->getBounds().getCentre();
            send (over - juce::Point<int> (4, 0), true);
            send (over, true);
            send (over, false);
            test::pumpFor (50);
        }

        // Declared first and so destroyed last: the pad refers to its processor and the window to
        // its panel.
        test::BrowserFixture f;
        std::unique_ptr<PadDropTarget> pad;
        std::unique_ptr<MachineStandIn> machine;
    };
} // namespace

TEST_F (PluginBrowserDisplay, FivePixelsStartNoDragSixDragTheInstrumentOntoThePad)
{
    const auto row = f.row (Row::plugin, "Tulo Test Instrument", 1);
    // The threshold lies between 5 and 6 pixels. The press is still held afterwards, so the next
    // line releases it at 90 + 5 = 95, where the move ended.
    EXPECT_EQ (dragBy (row, 5), "");
    send (inMachine (row, { 95, 20 }), false);
    EXPECT_FALSE (machine->isDragAndDropActive());

    EXPECT_EQ (dragBy (row, 6), "hostedInstrument:" + row.identifier);
    releaseOverPad();

    ASSERT_EQ (pad->dropped.size(), 1);
    EXPECT_TRUE (pad->assigned);
    EXPECT_TRUE (f.processor->getInstrumentController()->hasInstrumentState (0));
    const auto instrument = f.processor->getPadManager().getPadParametersByIndex (0)->getTree().getChildWithName (ids::padInstrument);
    EXPECT_TRUE (instrument.toXmlString().contains ("Tulo Test Instrument"));
}

TEST_F (PluginBrowserDisplay, TheChosenVariantOfAnEffectJoinsThePadsChain)
{
    auto& list = f.panel->getRowList();
    const auto chip = f.panel->formatChipBounds (f.row (Row::plugin, "ZamComp", 0));
    test::click (list, chip.getCentre());
    // Read again because the copy used for the chip was taken before the click. With two formats,
    // one click on the chip moves the choice on to index 1.
    const auto row = f.row (Row::plugin, "ZamComp", 0);
    ASSERT_EQ (row.chosen, 1);

    // A long drag from the chip of a row with several formats drags nothing.
    const auto onChip = machine->getLocalPoint (&list, chip.getCentre());
    send (onChip, false);
    send (onChip, true);
    send (onChip + juce::Point<int> (0, 30), true);
    EXPECT_FALSE (machine->isDragAndDropActive());
    send (onChip + juce::Point<int> (0, 30), false);

    // The expected identifier comes from the AudioUnit entry, so a drag that carried the first
    // format, VST3, would fail here.
    EXPECT_EQ (dragBy (row, 20), "hostedEffectPlugin:" + f.store().knownList.getTypeForFile ("AudioUnit:Effects/aufx,zcmp,dzam")->createIdentifierString());
    releaseOverPad();

    EXPECT_NE (pad->effectId, 0);
    const auto chain = f.processor->getEffectsController().chainTree (EffectChainTarget::pad, 0);
    EXPECT_TRUE (chain.toXmlString().contains ("ZamComp"));
}

TEST_F (PluginBrowserDisplay, AThreeFormatChipOpensAMenuWithTheCurrentOneTicked)
{
    // This entry arrives after SetUp built the panel, hence the refresh. The formats are expected
    // in the order in which they were added.
    f.add (test::pluginDescription ("ZamComp", "Damien Zammit", "LV2", "urn:zamaudio:ZamComp"));
    f.panel->refresh();
    const auto row = f.row (Row::plugin, "ZamComp", 0);
    ASSERT_EQ (row.formats, juce::StringArray ({ "VST3", "AudioUnit", "LV2" }));

    test::click (f.panel->getRowList(), f.panel->formatChipBounds (row).getCentre());
    test::pumpFor (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    juce::StringArray texts;
    juce::Array<bool> ticks;
    // The open menu is counted but not read; its items are checked on a second menu built from the
    // same row.
    const auto menu = PluginBrowserComponent::makeFormatMenu (row);
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        texts.add (items.getItem().text);
        ticks.add (items.getItem().isTicked);
    }
    EXPECT_EQ (texts, juce::StringArray ({ "VST3", "AudioUnit", "LV2" }));
    EXPECT_EQ (ticks, juce::Array<bool> ({ true, false, false }));

    juce::PopupMenu::dismissAllActiveMenus();
    test::pumpFor (50);
    EXPECT_EQ (f.row (Row::plugin, "ZamComp", 0).chosen, 0) << "dismissing changes nothing";
}
} // namespace tulo
