/*
 * Checks PadManager from construction to replaced banks: how it fills and reads the pads node,
 * moves sounds between pads, notifies listeners and exchanges its bank objects. The tree holds the
 * settings, and the bank objects are views on it that a rebuild or reload replaces. Bank switches
 * and selections are posted as messages, so tests pump before they look, whereas the rebuild
 * events arrive within the call. Replaced banks go to the retirement hook if one is set and are
 * otherwise held by the manager, up to a limit.
 */
#include "state/PadManager.h"
#include "state/Identifiers.h"
#include "state/PadParameterSnapshot.h"

#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace juce
{
// Lets a failed comparison show the texts.
static void PrintTo (const StringArray& texts, std::ostream* os) { *os << texts.joinIntoString (" | "); }
} // namespace juce

using tulo::PadManager;
namespace ids = tulo::ids;

namespace
{
// Turns callbacks into texts in order of arrival, so one comparison checks order, number and
// arguments together.
struct RecordingListener : tulo::BankSwitchListener
{
    void bankSwitched (int bank) override { events.add ("bank " + juce::String (bank)); }
    void selectedPadChanged (int pad) override { events.add ("pad " + juce::String (pad)); }
    void banksWillReload() override { events.add ("will rebuild"); }
    void banksReloaded (int activeBank) override { events.add ("rebuilt " + juce::String (activeBank)); }

    juce::StringArray events;
};

// root is declared before manager because the manager is built from it. padsNode and pad look up
// afresh on each call, so they follow a replaced node or a rebuilt bank; a reference kept from pad
// would still mean the old object. pad expects an index from 0 to 31.
struct Machine
{
    juce::ValueTree root { ids::projectState };
    PadManager manager { root };

    juce::ValueTree padsNode() const { return root.getChildWithName (ids::pads); }
    tulo::PadParameters& pad (int index) { return *manager.getPadParametersByIndex (index); }
};

// Lets posted messages that belong to nobody in particular drain before a test looks.
void drainMessages() { tulo::test::pumpFor (20); }
} // namespace

TEST (PadManager, EmptyTreeGainsFourBanksOfEightPadsOnChannelsOneToThirtyTwo)
{
    Machine m;
    const auto pads = m.padsNode();

    ASSERT_TRUE (pads.isValid());
    EXPECT_EQ (static_cast<int> (pads[ids::activeBank]), 0);
    EXPECT_EQ (pads[ids::midiTriggerMode].toString(), "bankRelative");
    ASSERT_EQ (pads.getNumChildren(), 4);

    for (int bank = 0; bank < 4; ++bank)
    {
        EXPECT_TRUE (pads.getChild (bank).hasType (ids::bank));
        EXPECT_EQ (static_cast<int> (pads.getChild (bank)[ids::bankIndex]), bank);
        EXPECT_EQ (pads.getChild (bank).getNumChildren(), 8);
    }

    // Pad p sits in bank p / 8, slot p % 8: pad 13 is bank 1, slot 5, on channel 14. Comparing
    // trees with == asks whether they are the same node, not whether the contents match.
    for (int p = 0; p < 32; ++p)
    {
        EXPECT_EQ (m.pad (p).getLiveSnapshot().channelAssignment.get(), p + 1);
        EXPECT_EQ (m.manager.getPad (p / 8, p % 8), &m.pad (p));
        EXPECT_EQ (m.pad (p).getTree(), pads.getChild (p / 8).getChild (p % 8));
    }

    EXPECT_EQ (m.manager.getActiveBank(), 0);
    EXPECT_EQ (m.manager.getSelectedPad(), 0);
    // Building the first banks does not count as a generation; rebuilds and reloads do.
    EXPECT_EQ (m.manager.getBankGeneration(), 0);
    EXPECT_TRUE (m.manager.isZeroCrossingSnapEnabled());
    EXPECT_TRUE (m.manager.isMakeupGainEnabled());
    EXPECT_EQ (m.manager.getMidiTriggerMode(), tulo::MidiTriggerMode::bankRelative);
}

TEST (PadManager, StoredValuesAreReadWithoutBeingRewritten)
{
    juce::ValueTree root (ids::projectState);
    juce::ValueTree pads (ids::pads);
    pads.setProperty (ids::activeBank, 7, nullptr);
    pads.setProperty (ids::midiTriggerMode, "Absolute", nullptr);
    for (int i = 0; i < 6; ++i)
        pads.appendChild (juce::ValueTree (ids::bank), nullptr);
    root.appendChild (pads, nullptr);

    PadManager manager (root);

    // The limit applies to reading: a stored 7 acts as bank 3 and stays 7 in the tree. Of the six
    // bank nodes the first four are used and given pads, while the fifth remains empty.
    EXPECT_EQ (manager.getActiveBank(), 3);
    EXPECT_EQ (static_cast<int> (pads[ids::activeBank]), 7);
    // Mode texts are matched with their case, so "Absolute" counts as unknown and gives the
    // bank-relative mode.
    EXPECT_EQ (manager.getMidiTriggerMode(), tulo::MidiTriggerMode::bankRelative);
    EXPECT_EQ (pads.getNumChildren(), 6);
    EXPECT_EQ (manager.getPad (3, 0)->getTree(), pads.getChild (3).getChild (0));
    EXPECT_EQ (pads.getChild (4).getNumChildren(), 0);
}

TEST (PadManager, ActiveBankAndSelectionAreClamped)
{
    Machine m;
    for (const auto& [asked, stored] : { std::pair { -2, 0 }, { 9, 3 }, { 2, 2 } })
    {
        // Here the clamp comes before the write, so the tree receives 3 for 9, unlike a number put
        // into the tree directly.
        m.manager.setActiveBank (asked);
        EXPECT_EQ (static_cast<int> (m.padsNode()[ids::activeBank]), stored) << asked;
        EXPECT_EQ (m.manager.getActiveBank(), stored);
    }

    m.manager.setActiveBank (3);
    // Bank 3 is the last, so the next one wraps round to 0.
    m.manager.selectNextBank();
    EXPECT_EQ (m.manager.getActiveBank(), 0);

    for (const auto& [asked, selected] : { std::pair { 40, 31 }, { -4, 0 }, { 17, 17 } })
    {
        m.manager.selectPad (asked);
        EXPECT_EQ (m.manager.getSelectedPad(), selected) << asked;
    }
    drainMessages();
}

TEST (PadManager, EveryBankSwitchIsDeliveredInOrder)
{
    Machine m;
    RecordingListener listener;
    m.manager.addListener (&listener);

    // Bank switches are not merged: three changes give three messages. The tree drops the repeated
    // 1 because the property does not change, and the 9 is reported as bank 3.
    m.manager.setActiveBank (2);
    m.manager.setActiveBank (1);
    m.manager.setActiveBank (1); // the value already there: no message
    m.padsNode().setProperty (ids::activeBank, 9, nullptr); // any writer switches the bank
    // Nothing has been pumped yet, so a text here would mean the listener was called from inside
    // the setter.
    EXPECT_TRUE (listener.events.isEmpty());

    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return listener.events.size() >= 3; }));
    drainMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "bank 2", "bank 1", "bank 3" }));
    m.manager.removeListener (&listener);
}

TEST (PadManager, QuickSelectionsAreDeliveredOnceWithTheLatestPad)
{
    Machine m;
    RecordingListener listener;
    m.manager.addListener (&listener);
    // A second registration would make each delivery appear twice in events.
    m.manager.addListener (&listener); // registered once only

    // Selections made while a message is pending share it, and the listener gets the pad selected
    // last: five calls give one event, with pad 21.
    for (const auto pad : { 4, 9, 12, 30, 21 })
        m.manager.selectPad (pad);

    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! listener.events.isEmpty(); }));
    drainMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "pad 21" }));

    // The next selection after delivery posts again, even for the same pad.
    m.manager.selectPad (21);
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return listener.events.size() == 2; }));

    m.manager.removeListener (&listener);
    m.manager.selectPad (5);
    drainMessages();
    EXPECT_EQ (listener.events.size(), 2);
}

TEST (PadManager, MessagesPostedBeforeDestructionAreDropped)
{
    RecordingListener listener;
    {
        Machine m;
        m.manager.addListener (&listener);
        m.manager.setActiveBank (2);
        m.manager.selectPad (6);
    }
    // Pumping gives the posted calls their chance to run with the manager gone. They must reach
    // neither it nor the listener, which is still alive to record a stray call.
    drainMessages();
    EXPECT_TRUE (listener.events.isEmpty());
}

TEST (PadManager, CopyAndSwapRefuseAndChangeNothing)
{
    struct Case
    {
        const char* what;
        bool swap;
        int a, b;
    };

    // Each row breaks one rule: source equal to target, a pad outside 0 to 31, a pad that is
    // loading, or one with an instrument. The last two are tried in both positions.
    const Case cases[] = {
        { "copy onto itself", false, 3, 3 },
        { "copy from a negative pad", false, -1, 4 },
        { "copy onto pad 32", false, 0, 32 },
        { "swap with pad 32", true, 2, 32 },
        { "swap with a loading pad", true, 1, 10 },
        { "copy from a loading pad", false, 10, 1 },
        { "swap with an instrument pad", true, 20, 1 },
        { "copy onto an instrument pad", false, 1, 20 },
    };

    Machine m;
    m.pad (1).assignSampleId ("kick.wav");
    m.pad (10).setLoading (true);
    m.pad (20).assignSampleId ("synth");
    // Pad 20 is bank 2, slot 4, since 2 * 8 + 4 = 20.
    m.padsNode().getChild (2).getChild (4).appendChild (juce::ValueTree (ids::padInstrument), nullptr);

    // A deep copy, taken after the setup. isEquivalentTo compares contents, so a partial change
    // made before a refusal would show.
    const auto before = m.padsNode().createCopy();

    for (const auto& c : cases)
    {
        const bool done = c.swap ? m.manager.swapPads (c.a, c.b) : m.manager.copyPad (c.a, c.b);
        EXPECT_FALSE (done) << c.what;
        EXPECT_TRUE (m.padsNode().isEquivalentTo (before)) << c.what;
    }

    // Pads 1 and 2 meet none of the conditions above, so the calling thread is the reason for the
    // refusal. The flags start as true so that a call that never ran fails the test.
    bool fromWorker[] = { true, true };
    std::thread worker ([&]
                        {
        fromWorker[0] = m.manager.copyPad (1, 2);
        fromWorker[1] = m.manager.swapPads (1, 2); });
    worker.join();

    EXPECT_FALSE (fromWorker[0]);
    EXPECT_FALSE (fromWorker[1]);
    EXPECT_TRUE (m.padsNode().isEquivalentTo (before));
}

TEST (PadManager, CopyTakesTheMixGroupAndSwapExchangesTheSounds)
{
    Machine m;
    m.pad (0).assignSampleId ("kick.wav");
    m.pad (0).setMixGroup (12);
    m.pad (0).setFilterCutoff (900.0f);
    m.pad (9).assignSampleId ("snare.wav");
    m.pad (9).setVolume (0.5f);

    const auto kick = tulo::PadParameterSnapshot::capture (m.pad (0));
    const auto snare = tulo::PadParameterSnapshot::capture (m.pad (9));

    ASSERT_TRUE (m.manager.swapPads (0, 9));
    EXPECT_EQ (tulo::PadParameterSnapshot::capture (m.pad (0)), snare);
    EXPECT_EQ (tulo::PadParameterSnapshot::capture (m.pad (9)), kick);
    // The cutoff stays with pad 0: the swap does not carry it, although pad 0 now holds the
    // snare's snapshot.
    EXPECT_EQ (m.pad (0).getLiveSnapshot().filterCutoff.get(), 900.0f);

    ASSERT_TRUE (m.manager.copyPad (9, 31));
    EXPECT_EQ (tulo::PadParameterSnapshot::capture (m.pad (31)), kick);
    // Mix group 12 went from pad 0 to 9 in the swap and on to 31 in the copy, replacing the
    // default 32 there.
    EXPECT_EQ (m.pad (31).getLiveSnapshot().mixGroup.get(), 12);
    EXPECT_EQ (m.manager.getSelectedPad(), 0);
    EXPECT_EQ (m.manager.getActiveBank(), 0);
}

TEST (PadManager, SwitchesAndTriggerModeLiveOnThePadsNode)
{
    Machine m;
    m.manager.setZeroCrossingSnapEnabled (false);
    m.manager.setMakeupGainEnabled (false);
    EXPECT_FALSE (m.manager.isZeroCrossingSnapEnabled());
    EXPECT_FALSE (m.manager.isMakeupGainEnabled());
    EXPECT_FALSE (static_cast<bool> (m.padsNode()[ids::makeupGainEnabled]));

    m.manager.setMidiTriggerMode (tulo::MidiTriggerMode::absolute);
    EXPECT_EQ (m.padsNode()[ids::midiTriggerMode].toString(), "absolute");
    EXPECT_EQ (m.manager.getMidiTriggerMode(), tulo::MidiTriggerMode::absolute);

    m.padsNode().setProperty (ids::midiTriggerMode, "Absolute", nullptr);
    EXPECT_EQ (m.manager.getMidiTriggerMode(), tulo::MidiTriggerMode::bankRelative);
}

TEST (PadManager, RebuildReplacesOnlyTheListedBanks)
{
    Machine m;
    // This switch is delivered before the listener is added, so its message stays out of the
    // events compared below.
    m.manager.setActiveBank (2);
    drainMessages();

    RecordingListener listener;
    m.manager.addListener (&listener);

    std::array<tulo::BankPads*, 4> before {};
    for (int bank = 0; bank < 4; ++bank)
        before[static_cast<std::size_t> (bank)] = m.manager.getBankPads (bank);

    // Indices outside 0 to 3 are skipped, and the whole call counts as one generation. The number
    // in the second event is the active bank, 2, not the bank rebuilt.
    m.manager.rebuildBanks ({ 5, 1, -1 });

    EXPECT_EQ (listener.events, juce::StringArray ({ "will rebuild", "rebuilt 2" }));
    EXPECT_EQ (m.manager.getBankGeneration(), 1);
    // Comparing addresses works because the manager still holds the old bank, as no hook is set; a
    // freed bank's address could be used again for the new one.
    EXPECT_NE (m.manager.getBankPads (1), before[1]);
    for (const auto bank : { 0, 2, 3 })
        EXPECT_EQ (m.manager.getBankPads (bank), before[static_cast<std::size_t> (bank)]) << bank;

    EXPECT_EQ (m.manager.getBankMultiMode (1), m.manager.getBankPads (1)->getMultiMode());
    EXPECT_EQ (m.manager.getBankMultiMode (4), nullptr);
    EXPECT_EQ (m.manager.getBankMultiMode (-1), nullptr);
    m.manager.removeListener (&listener);
}

TEST (PadManager, ReloadAttachesToTheLoadedPadsNode)
{
    Machine m;
    RecordingListener listener;
    m.manager.addListener (&listener);

    juce::ValueTree loaded (ids::pads);
    loaded.setProperty (ids::activeBank, 2, nullptr);
    juce::ValueTree bank (ids::bank);
    juce::ValueTree snare (ids::pad);
    snare.setProperty (ids::sampleId, "snare.wav", nullptr);
    bank.appendChild (snare, nullptr);
    loaded.appendChild (bank, nullptr);

    // The old node has to go first, because the lookup by name returns the first match. The
    // manager takes up the new node in reloadFromTree.
    m.root.removeChild (m.padsNode(), nullptr);
    m.root.appendChild (loaded, nullptr);
    m.manager.reloadFromTree();

    EXPECT_EQ (listener.events, juce::StringArray ({ "will rebuild", "rebuilt 2" }));
    EXPECT_EQ (m.manager.getActiveBank(), 2);
    EXPECT_EQ (m.manager.getBankGeneration(), 1);
    // Reloading fills the gaps, three banks and the missing pads, around what was loaded: the
    // snare pad is still the same node.
    EXPECT_EQ (loaded.getNumChildren(), 4);
    EXPECT_EQ (m.pad (0).getSampleId(), "snare.wav");
    EXPECT_EQ (m.pad (0).getTree(), snare);
    EXPECT_EQ (m.pad (31).getLiveSnapshot().channelAssignment.get(), 32);

    // The manager follows the loaded node now.
    m.manager.setActiveBank (1);
    EXPECT_EQ (static_cast<int> (loaded[ids::activeBank]), 1);
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return listener.events.size() == 3; }));
    drainMessages();
    EXPECT_EQ (listener.events[2], "bank 1");
    m.manager.removeListener (&listener);
}

TEST (PadManager, RebuildOverAMissingPadsNodeRecreatesIt)
{
    Machine m;
    m.root.removeAllChildren (nullptr);
    // Although bank 0 alone is listed, the missing node comes back with its four banks.
    m.manager.rebuildBanks ({ 0 });

    ASSERT_TRUE (m.padsNode().isValid());
    EXPECT_EQ (m.padsNode().getNumChildren(), 4);
    EXPECT_EQ (m.pad (0).getTree(), m.padsNode().getChild (0).getChild (0));
}

TEST (PadManager, ReplacedBanksOutliveTheirRebuild)
{
    Machine m;
    m.pad (8).setVolume (0.25f);
    auto* oldPad = m.manager.getPad (1, 0);
    auto* oldMulti = m.manager.getBankMultiMode (1);
    auto* oldBank = m.manager.getBankPads (1);

    m.manager.rebuildBanks ({ 1 });
    m.manager.reloadFromTree();

    // Without a hook the replaced objects are held, and stay readable.
    EXPECT_EQ (m.manager.getNumHeldBanks(), 5);
    EXPECT_NE (m.manager.getPad (1, 0), oldPad);
    EXPECT_EQ (oldPad->getLiveSnapshot().volume.get(), 0.25f);
    EXPECT_EQ (oldMulti->getActiveMode(), 0);

    std::vector<std::unique_ptr<tulo::BankPads>> retired;
    m.manager.setBankRetirement ([&] (std::unique_ptr<tulo::BankPads> bank)
                                 { retired.push_back (std::move (bank)); });
    // Setting a hook hands over the held banks at once, oldest first, so the bank replaced by the
    // rebuild leads the list.
    EXPECT_EQ (m.manager.getNumHeldBanks(), 0);
    ASSERT_EQ (retired.size(), 5u);
    EXPECT_EQ (retired[0].get(), oldBank);

    auto* current = m.manager.getBankPads (3);
    m.manager.rebuildBanks ({ 3 });
    ASSERT_EQ (retired.size(), 6u);
    EXPECT_EQ (retired.back().get(), current);
    EXPECT_EQ (m.manager.getNumHeldBanks(), 0);

    // Without the hook the manager holds replaced banks itself again. retired is destroyed before
    // the machine, so no hook that refers to it may be left.
    m.manager.setBankRetirement (nullptr);
    m.manager.rebuildBanks ({ 0 });
    EXPECT_EQ (retired.size(), 6u);
    EXPECT_EQ (m.manager.getNumHeldBanks(), 1);
}

// Rebuilds and reloads, as the clear-bank edit and project loads make them: once replaced,
// a bank hears nothing from the tree and writes nothing to it, while readers that still
// hold its objects keep their last values.
TEST (PadManager, RetiredBanksNoLongerFollowOrWriteTheTree)
{
    Machine m;
    std::vector<std::unique_ptr<tulo::BankPads>> retired;
    m.manager.setBankRetirement ([&] (std::unique_ptr<tulo::BankPads> bank)
                                 { retired.push_back (std::move (bank)); });

    auto* firstMulti = m.manager.getBankMultiMode (1);
    // Puts bank 1 into mode 2. The state is kept in the tree, so the rebuilt versions of bank 1
    // start in that mode too, which the check on the retired banks relies on.
    firstMulti->applyState (tulo::BankMultiMode::makeMultiLevelState (m.pad (8), 0));

    for (int round = 0; round < 20; ++round)
    {
        m.manager.rebuildBanks ({ round % 4 });
        m.manager.reloadFromTree();
    }
    ASSERT_EQ (retired.size(), 20u * 5u);

    // Every pad node and multi-mode node of the live tree changes once more.
    auto pads = m.padsNode();
    // 0.125 differs from the volume of 1 that the pads had until now, so a retired pad that still
    // listened would give itself away.
    for (int bank = 0; bank < 4; ++bank)
        for (int slot = 0; slot < 8; ++slot)
            pads.getChild (bank).getChild (slot).setProperty (ids::volume, 0.125, nullptr);

    // Only bank 1 has entered a multi mode, so only it has the node.
    auto multiMode = pads.getChild (1).getChildWithName (ids::multiMode);
    ASSERT_TRUE (multiMode.isValid());
    multiMode.setProperty (ids::multiSourcePad, 5, nullptr);
    for (auto instance : multiMode)
        instance.setProperty (ids::volume, 0.125, nullptr);
    pads.getChild (1).getChild (0).setProperty (ids::triggerMode, "gate", nullptr);

    for (int p = 0; p < 32; ++p)
        EXPECT_EQ (m.pad (p).getLiveSnapshot().volume.get(), 0.125f) << p;
    EXPECT_EQ (m.manager.getBankMultiMode (1)->getSourcePad(), 5);

    for (const auto& bank : retired)
    {
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_EQ (bank->pad (slot)->getLiveSnapshot().volume.get(), 1.0f);

        const auto* multi = bank->getMultiMode();
        EXPECT_EQ (multi->getSourcePad(), 0);
        EXPECT_EQ (multi->getActiveMode(), bank->getBankIndex() == 1 ? 2 : 0);
        if (const auto* instance = multi->getInstance (0))
        {
            EXPECT_NE (instance->getLiveSnapshot().volume.get(), 0.125f);
        }
    }

    // Calls that reach a retired bank by mistake leave the tree alone.
    const auto before = m.root.createCopy();
    // These objects are still alive because retired owns them. Round 0 rebuilt bank 0 first, so
    // the front of the list is a bank 0.
    firstMulti->applyState (tulo::BankMultiMode::makeMultiPitchState (m.pad (8), 3, 1));
    firstMulti->storeInCache (firstMulti->captureState());
    retired.front()->pad (0)->setVolume (0.5f);
    retired.front()->pad (0)->setChannelAssignment (9);
    retired.front()->pad (0)->resetAll();
    retired.front()->ensurePads();
    EXPECT_TRUE (m.root.isEquivalentTo (before));
    EXPECT_EQ (retired.front()->pad (0)->getLiveSnapshot().channelAssignment.get(), 1); // pad 0 of bank 0

    m.manager.setBankRetirement (nullptr);
}

TEST (PadManager, WithoutAHookRebuildsAndLoadsHoldABoundedNumberOfBanks)
{
    Machine m;
    std::vector<juce::ValueTree> replacedBankNodes;

    // Each round replaces eight bank objects, four in the rebuild and four in the reload, so 800
    // pass through while the number held stays within the limit.
    for (int round = 0; round < 100; ++round)
    {
        m.manager.rebuildBanks ({ 0, 1, 2, 3 });

        // A project load puts a new pads subtree in place of the old one.
        auto old = m.padsNode();
        m.root.removeChild (old, nullptr);
        m.root.appendChild (old.createCopy(), nullptr);
        m.manager.reloadFromTree();

        for (const auto& bankNode : old)
            replacedBankNodes.push_back (bankNode);

        EXPECT_LE (m.manager.getNumHeldBanks(), PadManager::maxHeldBanks);
    }

    // The held banks keep no node alive, so a replaced subtree is freed with its last handle.
    ASSERT_EQ (replacedBankNodes.size(), 400u);
    // The vector's handle is the one reference left. Going through the nodes by reference matters,
    // as a copied handle would raise the count to 2.
    for (const auto& node : replacedBankNodes)
        EXPECT_EQ (node.getReferenceCount(), 1);

    EXPECT_EQ (m.manager.getBankGeneration(), 200);
}

TEST (PadManager, AudioThreadReadsNeitherAllocateNorFree)
{
    Machine m;
    m.manager.getBankMultiMode (2)->applyState (tulo::BankMultiMode::makeMultiLevelState (m.pad (16), 0));

    float sum = 0.0f;
    // Starts after the multi mode is set up, so that work is not counted with the reads.
    tulo::test::AllocationCounter counter;

    for (int round = 0; round < 100; ++round)
    {
        for (int p = 0; p < 32; ++p)
            sum += m.manager.getPadParametersByIndex (p)->getLiveSnapshot().volume.get();

        for (int bank = 0; bank < 4; ++bank)
        {
            const auto* multi = m.manager.getBankPads (bank)->getMultiMode();
            // Nothing changes the mode meanwhile, so an active mode is enough to use the source
            // pad's instance without a null check.
            if (multi->getActiveMode() != 0)
                sum += multi->getInstance (multi->getSourcePad())->getLiveSnapshot().volume.get();
        }
    }

    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.deallocations(), 0u);
    // 32 pads at volume 1 over 100 rounds give exactly 3200, so the sum passes it only if the
    // instance of bank 2 was read as well.
    EXPECT_GT (sum, 3200.0f);
}
