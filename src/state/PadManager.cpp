/*
 * Holds the pad banks over the project's pads node and lets other threads reach them through
 * atomics. Setters for the active bank and the trigger mode write only the node;
 * valueTreePropertyChanged then copies the value into its atomic and, for a bank switch, posts a
 * message to the listeners. A bank is replaced in a fixed order: detach the old object, build the
 * new one, publish its address, retire the old one. Both rebuild methods wrap this between
 * banksWillReload and banksReloaded, which are called directly, whereas pad selection and bank
 * switches are announced asynchronously.
 */
#include "state/PadManager.h"

#include "state/Identifiers.h"
#include "state/PadParameterSnapshot.h"

#include <algorithm>

namespace tulo
{
namespace
{
    const char* triggerModeText (MidiTriggerMode mode)
    {
        return mode == MidiTriggerMode::absolute ? "absolute" : "bankRelative";
    }

    MidiTriggerMode parseMidiTriggerMode (const juce::var& text)
    {
        // Any text but an exact "absolute" gives bankRelative, so an unknown word in a loaded
        // project falls back to the default.
        return text.toString() == "absolute" ? MidiTriggerMode::absolute : MidiTriggerMode::bankRelative;
    }

    // A stored or requested bank may be any number: 7 becomes 3 and -1 becomes 0, so the result
    // can index the bank arrays.
    int clampBank (int bank) { return juce::jlimit (0, PadManager::numBanks - 1, bank); }

    // Judged by the child node's presence alone, whatever that node contains.
    bool hostsInstrument (const PadParameters& pad)
    {
        return pad.getTree().getChildWithName (ids::padInstrument).isValid();
    }

    // Never invalid, unlike state::getOrCreateChild: ensureBankNodes fills it until it holds
    // four banks.
    juce::ValueTree findOrAppendPadsNode (juce::ValueTree& root)
    {
        auto node = root.getChildWithName (ids::pads);
        if (! node.isValid())
        {
            node = juce::ValueTree (ids::pads);
            root.appendChild (node, nullptr);
        }
        return node;
    }
} // namespace

PadManager::PadManager (juce::ValueTree& root)
    : projectState (root)
{
    // Set before the listener is attached, so a message posted from a tree change has a valid
    // reference to copy.
    selfReference = this;

    pads = findOrAppendPadsNode (projectState);

    // Only the atomic gets the clamped value; the number stored on the node is left as it was
    // loaded.
    if (pads.hasProperty (ids::activeBank))
        activeBank.store (clampBank (pads.getProperty (ids::activeBank)));
    else
        pads.setProperty (ids::activeBank, 0, nullptr);

    if (pads.hasProperty (ids::midiTriggerMode))
        midiTriggerMode.store (parseMidiTriggerMode (pads.getProperty (ids::midiTriggerMode)));
    else
        pads.setProperty (ids::midiTriggerMode, triggerModeText (MidiTriggerMode::bankRelative), nullptr);

    // Attached after the defaults are written, so that those writes do not come back as a property
    // change and post a bank switch.
    pads.addListener (this);
    ensureBanks();
}

PadManager::~PadManager()
{
    pads.removeListener (this);
    // From here on the weak references give null, so a message still in the queue returns without
    // touching the manager.
    masterReference.clear();

    {
        const juce::ScopedLock sl (listenerLock);
        listeners.clear();
    }

    for (int bank = numBanks; --bank >= 0;)
    {
        // The published address is cleared before its object is destroyed, so the array does not
        // point at a deleted bank.
        publishedBanks[static_cast<std::size_t> (bank)].store (nullptr, std::memory_order_release);
        banks[static_cast<std::size_t> (bank)].reset();
    }

    heldBanks.clear();
}

//==============================================================================
void PadManager::attachPadsNode()
{
    auto current = findOrAppendPadsNode (projectState);

    // The listener belongs to this ValueTree handle, so it is taken off before the handle is
    // pointed at another node and then registered again.
    pads.removeListener (this);
    pads = current;
    pads.addListener (this);
}

void PadManager::ensureBankNodes()
{
    // Only the shortfall is added: a node with one bank gets three more, and existing children
    // keep their place and content.
    while (pads.getNumChildren() < numBanks)
        pads.appendChild (juce::ValueTree (ids::bank), nullptr);
}

void PadManager::ensureBanks()
{
    // The nodes must exist first, because replaceBank looks its node up by position.
    ensureBankNodes();

    for (int bank = 0; bank < numBanks; ++bank)
        replaceBank (bank);
}

void PadManager::replaceBank (int bank)
{
    const auto index = static_cast<std::size_t> (bank);

    // Detached first, so that neither the replacement's construction nor any later change
    // reaches the old objects; readers keep their last values until the new bank is out.
    if (banks[index] != nullptr)
        banks[index]->detachFromTree();

    auto fresh = std::make_unique<BankPads> (pads.getChild (bank), bank);
    // The release store pairs with the acquire load in getBankPads: a thread that sees the new
    // address also sees the finished object behind it.
    publishedBanks[index].store (fresh.get(), std::memory_order_release);
    // Runs after the new address is out, so the bank handed over is no longer the published one.
    // On the first build there is no old bank, and retire ignores the null.
    retire (std::exchange (banks[index], std::move (fresh)));
}

void PadManager::retire (std::unique_ptr<BankPads> bank)
{
    if (bank == nullptr)
        return;

    if (retireBank)
    {
        retireBank (std::move (bank));
        return;
    }

    // The limit is 8, two full rebuilds of four banks. A ninth bank pushes out the one at the
    // front, which is the oldest because new ones are added at the back.
    if (static_cast<int> (heldBanks.size()) >= maxHeldBanks)
        heldBanks.erase (heldBanks.begin());

    heldBanks.push_back (std::move (bank));
}

void PadManager::setBankRetirement (BankRetirement retire)
{
    retireBank = std::move (retire);

    if (! retireBank)
        return;

    // Moved into a local first, so the member list is already empty while the hook runs; the clear
    // gives the moved-from vector a definite state.
    auto held = std::move (heldBanks);
    heldBanks.clear();

    for (auto& bank : held)
        retireBank (std::move (bank));
}

//==============================================================================
void PadManager::setActiveBank (int bank)
{
    // The atomic follows through valueTreePropertyChanged before this returns. Setting the value
    // the node already has triggers no change, hence no message.
    pads.setProperty (ids::activeBank, clampBank (bank), nullptr);
}

void PadManager::selectNextBank()
{
    // Wraps around: from bank 3, (3 + 1) % 4 gives bank 0.
    setActiveBank ((getActiveBank() + 1) % numBanks);
}

PadParameters* PadManager::getPadParametersByIndex (int pad)
{
    // With 8 pads per bank, pad 13 is bank 1, slot 5.
    return getPad (pad / padsPerBank, pad % padsPerBank);
}

const PadParameters* PadManager::getPadParametersByIndex (int pad) const
{
    return getPad (pad / padsPerBank, pad % padsPerBank);
}

PadParameters* PadManager::getPad (int bank, int slot)
{
    return getBankPads (bank)->pad (slot);
}

const PadParameters* PadManager::getPad (int bank, int slot) const
{
    return getBankPads (bank)->pad (slot);
}

BankPads* PadManager::getBankPads (int bank) const noexcept
{
    // The pointer belongs to the bank published at this moment. After a rebuild it leads to a
    // detached object that no longer follows the tree, so fetch it again instead of keeping it.
    return publishedBanks[static_cast<std::size_t> (bank)].load (std::memory_order_acquire);
}

BankMultiMode* PadManager::getBankMultiMode (int bank)
{
    // Checked here because getBankPads indexes its array directly; bank -1 or 4 gives null.
    if (! juce::isPositiveAndBelow (bank, numBanks))
        return nullptr;

    return getBankPads (bank)->getMultiMode();
}

const BankMultiMode* PadManager::getBankMultiMode (int bank) const
{
    if (! juce::isPositiveAndBelow (bank, numBanks))
        return nullptr;

    return getBankPads (bank)->getMultiMode();
}

//==============================================================================
void PadManager::selectPad (int pad)
{
    // Stored before the flag is tested, so a message already on its way finds this pad when it
    // runs.
    selectedPad.store (juce::jlimit (0, numPads - 1, pad), std::memory_order_relaxed);

    if (selectionPending.exchange (true))
        return; // a message is on its way and will carry the latest pad

    const bool posted = juce::MessageManager::callAsync ([weak = selfReference]
                                                         {
        auto* manager = weak.get();
        if (manager == nullptr)
            return;

        // The flag is cleared before the pad is read. A selection made in between posts a message
        // of its own; in the reverse order it could be stored after the read, see the flag still
        // set, and go unannounced.
        manager->selectionPending.store (false);
        const auto padNow = manager->getSelectedPad();
        manager->callListeners ([padNow] (BankSwitchListener& l) { l.selectedPadChanged (padNow); }); });

    // Without a message loop nothing will clear the flag, and selection would fall silent.
    if (! posted)
        selectionPending.store (false);
}

void PadManager::postActiveBankChanged (int bank)
{
    // Each switch posts its own message with its own bank number, so unlike pad selections, quick
    // switches are reported one by one.
    juce::MessageManager::callAsync ([weak = selfReference, bank]
                                     {
        if (auto* manager = weak.get())
            manager->callListeners ([bank] (BankSwitchListener& l) { l.bankSwitched (bank); }); });
}

void PadManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener also hears changes in nodes below, such as a pad's own properties; only those
    // of the pads node itself matter here.
    if (tree != pads)
        return;

    if (property == ids::activeBank)
    {
        const auto bank = clampBank (tree.getProperty (property));
        activeBank.store (bank, std::memory_order_relaxed);
        postActiveBankChanged (bank);
    }
    else if (property == ids::midiTriggerMode)
    {
        midiTriggerMode.store (parseMidiTriggerMode (tree.getProperty (property)), std::memory_order_relaxed);
    }
}

//==============================================================================
bool PadManager::canTransfer (int a, int b) const
{
    // Asks for the message manager without creating one as a side effect; if there is none, the
    // transfer is refused.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return false;

    // The cast turns a negative index into a huge number, -1 into 4294967295, so one comparison
    // rejects both ends of the range.
    if (static_cast<unsigned int> (a) >= numPads || static_cast<unsigned int> (b) >= numPads || a == b)
        return false;

    // Either condition on either pad blocks the transfer, so a copy is refused even when only the
    // source is loading.
    for (const auto* pad : { getPadParametersByIndex (a), getPadParametersByIndex (b) })
        if (pad->getLiveSnapshot().loading || hostsInstrument (*pad))
            return false;

    return true;
}

bool PadManager::copyPad (int source, int destination)
{
    if (! canTransfer (source, destination))
        return false;

    // Passing false makes the destination take over the source's mix group too.
    PadParameterSnapshot::capture (*getPadParametersByIndex (source))
        .applyTo (*getPadParametersByIndex (destination), false);
    return true;
}

bool PadManager::swapPads (int a, int b)
{
    if (! canTransfer (a, b))
        return false;

    auto& padA = *getPadParametersByIndex (a);
    auto& padB = *getPadParametersByIndex (b);
    // Both pads are captured before either is written; otherwise the second capture would read
    // values that had just been overwritten.
    const auto snapshotA = PadParameterSnapshot::capture (padA);
    const auto snapshotB = PadParameterSnapshot::capture (padB);
    snapshotB.applyTo (padA, false);
    snapshotA.applyTo (padB, false);
    return true;
}

//==============================================================================
bool PadManager::isZeroCrossingSnapEnabled() const
{
    // On unless the node says otherwise: a missing property counts as true and is not written
    // back.
    return ! pads.isValid() || static_cast<bool> (pads.getProperty (ids::zeroCrossingSnapEnabled, true));
}

void PadManager::setZeroCrossingSnapEnabled (bool enabled)
{
    pads.setProperty (ids::zeroCrossingSnapEnabled, enabled, nullptr);
}

bool PadManager::isMakeupGainEnabled() const
{
    return ! pads.isValid() || static_cast<bool> (pads.getProperty (ids::makeupGainEnabled, true));
}

void PadManager::setMakeupGainEnabled (bool enabled)
{
    pads.setProperty (ids::makeupGainEnabled, enabled, nullptr);
}

void PadManager::setMidiTriggerMode (MidiTriggerMode mode)
{
    pads.setProperty (ids::midiTriggerMode, triggerModeText (mode), nullptr);
}

//==============================================================================
void PadManager::addListener (BankSwitchListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    // Null and an already registered listener are ignored, so one removeListener call is enough to
    // undo any number of adds.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void PadManager::removeListener (BankSwitchListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    if (auto it = std::find (listeners.begin(), listeners.end(), listener); it != listeners.end())
        listeners.erase (it);
}

// Calls the listeners from a copy with the lock released, so a callback may add or remove
// listeners without disturbing the loop. Such a change takes effect from the next round.
template <typename Callback>
void PadManager::callListeners (Callback&& callback)
{
    std::vector<BankSwitchListener*> copy;
    {
        const juce::ScopedLock sl (listenerLock);
        copy = listeners;
    }

    for (auto* listener : copy)
        callback (*listener);
}

//==============================================================================
void PadManager::rebuildBanks (const std::vector<int>& bankIndices)
{
    // Sent while the old banks are still published, so listeners can let go of their pad pointers
    // before the objects are replaced.
    callListeners ([] (BankSwitchListener& l)
                   { l.banksWillReload(); });

    attachPadsNode();
    // A recreated pads node has no banks yet, and a bank object needs a node to stand on.
    ensureBankNodes();

    for (const auto bank : bankIndices)
        if (juce::isPositiveAndBelow (bank, numBanks))
            replaceBank (bank);

    // Rises once per call, after the banks are swapped and before banksReloaded, so listeners
    // already see the new number.
    ++bankGeneration;

    const auto bank = getActiveBank();
    callListeners ([bank] (BankSwitchListener& l)
                   { l.banksReloaded (bank); });
}

void PadManager::reloadFromTree()
{
    callListeners ([] (BankSwitchListener& l)
                   { l.banksWillReload(); });

    attachPadsNode();

    // Moving the handle to another node raises no property change, so the atomic is updated by
    // hand. Without a stored bank the previous one stays active, and banksReloaded carries the
    // result.
    if (pads.hasProperty (ids::activeBank))
        activeBank.store (clampBank (pads.getProperty (ids::activeBank)), std::memory_order_relaxed);

    ensureBanks();
    ++bankGeneration;

    const auto bank = getActiveBank();
    callListeners ([bank] (BankSwitchListener& l)
                   { l.banksReloaded (bank); });
}
} // namespace tulo
