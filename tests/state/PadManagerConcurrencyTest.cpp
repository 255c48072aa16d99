/*
 * Uses PadManager from several threads at once. The first test reads pads and multi modes while
 * banks are rebuilt, then compares the generation and the number of replaced banks with the rounds
 * written. The second lets four threads select pads while the test itself pumps messages, and
 * checks that the final selection is the last one delivered.
 */
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include "state/OverlappingThreads.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using tulo::PadManager;
namespace ids = tulo::ids;

namespace
{
struct LastSelection : tulo::BankSwitchListener
{
    void bankSwitched (int) override {}
    void selectedPadChanged (int pad) override
    {
        last = pad;
        ++deliveries;
    }

    int last = -1;
    int deliveries = 0;
};
} // namespace

// The audio thread reads pads and multi modes through plain pointers while the message
// thread rebuilds banks; what it holds must stay alive and every read must be race-free.
// Replaced banks go to a retirement list, as the engine's deferred release list takes them.
TEST (PadManagerConcurrency, ReaderKeepsReadingThroughRebuilds)
{
    juce::ValueTree root (ids::projectState);
    PadManager manager (root);
    manager.getPad (2, 3)->setVolume (0.5f);

    // Owns the replaced banks, so that held stays valid after bank 2 is rebuilt. The hook refers
    // to this list, which is destroyed before the manager, hence the hook is taken off at the end.
    std::vector<std::unique_ptr<tulo::BankPads>> retired;
    manager.setBankRetirement ([&] (std::unique_ptr<tulo::BankPads> bank)
                               { retired.push_back (std::move (bank)); });

    const tulo::PadParameters* held = manager.getPad (2, 3); // taken before any rebuild
    float sum = 0.0f;

    const auto read = [&]
    {
        for (int p = 0; p < 32; ++p)
            sum += manager.getPadParametersByIndex (p)->getLiveSnapshot().volume.get();

        for (int bank = 0; bank < 4; ++bank)
        {
            const auto* multi = manager.getBankMultiMode (bank);
            // The mode may end between these calls, so the instance can be null even though a mode
            // was active a moment ago.
            if (multi->getActiveMode() != 0)
                if (const auto* instance = multi->getInstance (multi->getSourcePad()))
                    sum += instance->getLiveSnapshot().volume.get();
        }

        sum += held->getLiveSnapshot().volume.get();
    };

    const auto write = [&] (int round)
    {
        // Some rounds put bank 1 in a multi mode or take it out, so readers also meet
        // instances coming and going.
        if (round % 3 == 0)
            manager.getBankMultiMode (1)->applyState (
                tulo::BankMultiMode::makeMultiLevelState (*manager.getPad (1, 0), round % 8));
        else if (round % 3 == 1)
            manager.getBankMultiMode (1)->applyState ({});

        // Replaces one bank, then all four: 5 banks and 2 generations per round, which the counts
        // after the run rely on.
        manager.rebuildBanks ({ round % 4 });
        manager.reloadFromTree();
    };

    const auto counts = tulo::test::runOverlapping (read, write, 20, 50);

    EXPECT_GT (sum, 0.0f);
    EXPECT_GE (counts.overlappingReads, 50);
    EXPECT_EQ (manager.getBankGeneration(), 2 * counts.writes);
    EXPECT_EQ (manager.getPad (2, 3)->getLiveSnapshot().volume.get(), 0.5f);
    EXPECT_EQ (held->getLiveSnapshot().volume.get(), 0.5f);
    EXPECT_EQ (retired.size(), static_cast<std::size_t> (5 * counts.writes));

    manager.setBankRetirement (nullptr);
}

TEST (PadManagerConcurrency, LastSelectionFromAnyThreadIsDelivered)
{
    juce::ValueTree root (ids::projectState);
    PadManager manager (root);
    LastSelection listener;
    manager.addListener (&listener);

    std::vector<std::thread> selectors;
    for (int t = 0; t < 4; ++t)
        selectors.emplace_back ([&manager, t]
                                {
            for (int i = 0; i < 200; ++i)
                manager.selectPad ((t * 8 + i) % 32); });

    std::atomic<bool> done { false };
    // Joining needs a thread of its own, because the test thread has to keep pumping messages
    // while the selectors run. Once done is set no selection can follow, so the final pad is
    // settled.
    std::thread joiner ([&]
                        {
        for (auto& s : selectors)
            s.join();
        done.store (true); });

    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return done.load(); },
                                        10000));
    joiner.join();

    const auto finalPad = manager.getSelectedPad();
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return listener.last == finalPad; }));
    // A late message could still carry an older pad, so the last value is checked again after more
    // pumping.
    tulo::test::pumpFor (20);
    EXPECT_EQ (listener.last, finalPad);
    // 4 threads * 200 selections allow at most 800 deliveries; merged selections make it fewer.
    EXPECT_LE (listener.deliveries, 800);
    manager.removeListener (&listener);
}
