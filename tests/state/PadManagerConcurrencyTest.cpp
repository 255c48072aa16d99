#include "state/Identifiers.h"
#include "state/PadManager.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using tulo::PadManager;
namespace ids = tulo::ids;

namespace
{
struct LastSelection : tulo::BankSwitchListener
{
    void activeBankChanged (int) override {}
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
TEST (PadManagerConcurrency, ReaderKeepsReadingThroughRebuilds)
{
    juce::ValueTree root (ids::projectState);
    PadManager manager (root);
    manager.getPad (2, 3)->setVolume (0.5f);

    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };

    std::thread reader ([&]
                        {
        const tulo::PadParameters* held = manager.getPad (2, 3);
        float sum = 0.0f;

        while (! stop.load())
        {
            for (int p = 0; p < 32; ++p)
                sum += manager.getPadParametersByIndex (p)->getLiveSnapshot().volume.get();

            for (int bank = 0; bank < 4; ++bank)
                sum += static_cast<float> (manager.getBankMultiMode (bank)->getActiveMode());

            sum += held->getLiveSnapshot().volume.get(); // taken before any rebuild
            reads.fetch_add (1);
        }

        EXPECT_GT (sum, 0.0f); });

    for (int round = 0; round < 20; ++round)
    {
        manager.rebuildBanks ({ round % 4 });
        manager.reloadFromTree();
    }

    while (reads.load() < 10)
        std::this_thread::yield();

    stop.store (true);
    reader.join();

    EXPECT_EQ (manager.getBankGeneration(), 40);
    EXPECT_EQ (manager.getPad (2, 3)->getLiveSnapshot().volume.get(), 0.5f);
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
    tulo::test::pumpFor (20);
    EXPECT_EQ (listener.last, finalPad);
    EXPECT_LE (listener.deliveries, 800);
    manager.removeListener (&listener);
}
