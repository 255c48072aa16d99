#pragma once

#include "state/BankPads.h"
#include "state/BankSwitchListener.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** How incoming MIDI notes find their pad: relative to the active bank, or by absolute number. */
enum class MidiTriggerMode : std::int32_t
{
    bankRelative = 0,
    absolute = 1
};

/** The machine's 32 pads as 4 banks of 8 over the project's `pads` node, with the active
    bank, the selected pad, pad copy and swap, and three machine switches kept on the node.

    Bank objects are read by the audio thread without locks, so a replaced bank is never
    deleted at once: it is detached from the tree (inert, still readable) and goes to the
    retirement hook, or is held here until one is connected or the manager goes away. Without
    a hook only the most recently replaced banks are held, so rebuilds cannot pile them up.

    Tree writes and the rebuilds run on the message thread unless a method says otherwise. */
class PadManager : private juce::ValueTree::Listener, public IPadManager
{
public:
    static constexpr int numBanks = tulo::numBanks;
    static constexpr int padsPerBank = tulo::padsPerBank;
    static constexpr int numPads = tulo::numPads;

    /** Takes what a replaced bank object is handed to; it must keep the object alive for as
        long as the audio thread or a voice may still read it. */
    using BankRetirement = std::function<void (std::unique_ptr<BankPads>)>;

    explicit PadManager (juce::ValueTree& projectState);
    ~PadManager() override;

    //==============================================================================
    int getActiveBank() const override { return activeBank.load (std::memory_order_relaxed); }
    void setActiveBank (int bank) override;
    void selectNextBank() override;

    PadParameters* getPadParametersByIndex (int pad) override;
    const PadParameters* getPadParametersByIndex (int pad) const override;
    PadParameters* getPad (int bank, int slot) override;
    const PadParameters* getPad (int bank, int slot) const override;

    int getSelectedPad() const override { return selectedPad.load (std::memory_order_relaxed); }
    /** Any thread. */
    void selectPad (int pad) override;

    bool copyPad (int source, int destination) override;
    bool swapPads (int a, int b) override;

    bool isZeroCrossingSnapEnabled() const override;
    void setZeroCrossingSnapEnabled (bool enabled) override;
    bool isMakeupGainEnabled() const override;
    void setMakeupGainEnabled (bool enabled) override;

    void addListener (BankSwitchListener* listener) override;
    void removeListener (BankSwitchListener* listener) override;

    BankMultiMode* getBankMultiMode (int bank) override;
    const BankMultiMode* getBankMultiMode (int bank) const override;

    int getBankGeneration() const override { return bankGeneration.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Rebuilds the listed banks (indices outside 0..3 are skipped) after their subtrees
        were replaced; the other banks keep their objects. */
    void rebuildBanks (const std::vector<int>& bankIndices);

    /** Re-attaches to the tree after a project load and rebuilds all four banks. */
    void reloadFromTree();

    /** Any thread. */
    MidiTriggerMode getMidiTriggerMode() const { return midiTriggerMode.load (std::memory_order_relaxed); }
    void setMidiTriggerMode (MidiTriggerMode mode);

    /** Any thread: the bank object of bank 0..3 (not range-checked). */
    BankPads* getBankPads (int bank) const noexcept;

    /** Connects the retirement hook and hands it every replaced bank held so far; an empty
        function disconnects it. Whoever connects it disconnects it before going away. */
    void setBankRetirement (BankRetirement retire);

    /** The most replaced banks held while no retirement hook is connected: with no hook no
        engine renders, so older ones have no reader left. */
    static constexpr int maxHeldBanks = 2 * numBanks;

    /** How many replaced banks are held while no retirement hook is connected. */
    int getNumHeldBanks() const noexcept { return static_cast<int> (heldBanks.size()); }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void attachPadsNode();
    void ensureBankNodes();
    void ensureBanks();
    void replaceBank (int bank);
    void retire (std::unique_ptr<BankPads> bank);
    bool canTransfer (int a, int b) const;

    template <typename Callback>
    void callListeners (Callback&& callback);

    void postActiveBankChanged (int bank);

    juce::ValueTree& projectState;
    juce::ValueTree pads;
    std::array<std::unique_ptr<BankPads>, numBanks> banks;
    // The addresses the audio thread reads; published once each bank is complete.
    std::array<std::atomic<BankPads*>, numBanks> publishedBanks {};
    std::atomic<int> activeBank { 0 };
    std::atomic<int> bankGeneration { 0 };
    std::atomic<int> selectedPad { 0 };
    std::atomic<bool> selectionPending { false };
    std::atomic<MidiTriggerMode> midiTriggerMode { MidiTriggerMode::bankRelative };

    std::vector<BankSwitchListener*> listeners;
    juce::CriticalSection listenerLock;

    BankRetirement retireBank;
    std::vector<std::unique_ptr<BankPads>> heldBanks;

    // Made once here, so that a message posted from any thread only copies it.
    juce::WeakReference<PadManager> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PadManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadManager)
};
} // namespace tulo
