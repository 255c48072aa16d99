/*
 * Keeps a bank's multi mode in two forms that have to agree: the `multiMode` node of the state
 * tree, and the atomics and instance pointers that other threads read. An edit goes through
 * applyState, which writes the node; the node's property callback then updates the atomics, so a
 * change of mode or source pad made directly on the node takes the same path. While a mode is
 * active the source pad's node is watched as well, and its trigger mode is pushed into the
 * instances. The make functions and the cache deal in plain state values, which take effect only
 * once they are applied.
 */
#include "state/BankMultiMode.h"

#include "state/Identifiers.h"
#include "state/PadParameterRules.h"
#include "state/StateTree.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int multiChop = static_cast<int> (MultiModeKind::multiChop);

    // A juce::var holds no float, so the value passes through double, which represents every float
    // exactly.
    float readFloat (const juce::ValueTree& node, const juce::Identifier& property, float absent)
    {
        return static_cast<float> (static_cast<double> (node.getProperty (property, static_cast<double> (absent))));
    }

    int readInt (const juce::ValueTree& node, const juce::Identifier& property, int absent)
    {
        return static_cast<int> (node.getProperty (property, absent));
    }

    // Returns the first entry for the pair. The fallbacks -1 and 0 keep an entry without these
    // properties from matching, provided callers turn away mode 0 first, as both do.
    juce::ValueTree findCacheEntry (const juce::ValueTree& cache, int sourcePad, int mode)
    {
        for (const auto& entry : cache)
            if (entry.hasType (ids::multiCacheEntry)
                && readInt (entry, ids::multiCacheSourcePad, -1) == sourcePad
                && readInt (entry, ids::multiCacheMode, 0) == mode)
                return entry;

        return {};
    }
} // namespace

// Adopts an existing `multiMode` node but does not create one; without it the instances stay null
// until applyState first enters a mode.
BankMultiMode::BankMultiMode (juce::ValueTree bankNode, int bankNumber)
    : bankTree (std::move (bankNode)),
      bankIndex (bankNumber)
{
    attachToTree();
}

BankMultiMode::~BankMultiMode()
{
    // Listeners go first, so no tree callback can reach the instances while they are being
    // deleted.
    multiModeTree.removeListener (this);
    detachSourcePad();

    for (int slot = numInstances; --slot >= 0;)
    {
        // The published pointer is cleared before its object is deleted. A pointer fetched earlier
        // is not protected by this, so readers have to be finished with it by now.
        publishedInstances[static_cast<std::size_t> (slot)].store (nullptr, std::memory_order_release);
        instances[static_cast<std::size_t> (slot)].reset();
    }
}

void BankMultiMode::detachFromTree()
{
    multiModeTree.removeListener (this);
    detachSourcePad();

    // The instances stay alive and published; only their link to the tree is cut.
    for (auto& instance : instances)
        if (instance != nullptr)
            instance->detachFromTree();

    // Assigning an empty tree drops this handle only; the nodes live on for their other holders.
    // The flag is needed as well, because applyState would otherwise take the invalid handle for a
    // bank that merely lacks its node.
    multiModeTree = {};
    bankTree = {};
    detached = true;
}

PadParameters* BankMultiMode::getInstance (int slot) const noexcept
{
    if (! juce::isPositiveAndBelow (slot, numInstances))
        return nullptr;

    // Pairs with the release store in createInstance: whoever sees the pointer also sees the fully
    // constructed object.
    return publishedInstances[static_cast<std::size_t> (slot)].load (std::memory_order_acquire);
}

//==============================================================================
void BankMultiMode::createInstance (int slot, juce::ValueTree instanceNode)
{
    // Both callers get here only when no node has been adopted before, so the slot is empty.
    // Replacing a filled slot would delete an object that another thread may still be using.
    auto& owner = instances[static_cast<std::size_t> (slot)];
    owner = std::make_unique<PadParameters> (std::move (instanceNode), slot, 0);
    publishedInstances[static_cast<std::size_t> (slot)].store (owner.get(), std::memory_order_release);
}

void BankMultiMode::attachToTree()
{
    const auto node = bankTree.getChildWithName (ids::multiMode);
    if (! node.isValid())
        return;

    multiModeTree = node;

    int created = 0;
    // Children of another type are skipped without using up a slot: instance, other, instance
    // fills slots 0 and 1. Instances beyond the eighth are left in the tree unused.
    for (const auto& child : multiModeTree)
    {
        if (created == numInstances)
            break;

        if (child.hasType (ids::multiInstance))
            createInstance (created++, child);
    }

    // A node with too few instances is topped up: with five found, three new children are appended
    // for slots 5 to 7.
    while (created < numInstances)
    {
        juce::ValueTree instanceNode (ids::multiInstance);
        multiModeTree.appendChild (instanceNode, nullptr);
        createInstance (created++, instanceNode);
    }

    // Adding a listener does not replay the values already there, so they are read once by hand.
    multiModeTree.addListener (this);
    refreshFromTree();
}

// On return the instances exist, which applyState relies on when it dereferences them unchecked.
void BankMultiMode::ensureMultiModeNode()
{
    // A node that appeared after construction is adopted rather than doubled.
    if (! multiModeTree.isValid())
        attachToTree();

    if (multiModeTree.isValid())
        return;

    // The node is filled before it joins the bank, so a listener on the bank sees it arrive with
    // both properties and all eight instances.
    juce::ValueTree node (ids::multiMode);
    node.setProperty (ids::multiActiveMode, 0, nullptr);
    node.setProperty (ids::multiSourcePad, 0, nullptr);

    for (int slot = 0; slot < numInstances; ++slot)
    {
        juce::ValueTree instanceNode (ids::multiInstance);
        node.appendChild (instanceNode, nullptr);
        createInstance (slot, instanceNode);
    }

    bankTree.appendChild (node, nullptr);
    multiModeTree = node;
    multiModeTree.addListener (this);
    refreshFromTree();
}

void BankMultiMode::refreshFromTree()
{
    if (! multiModeTree.isValid())
        return;

    // The source pad is stored before the mode, whose release store pairs with the acquire load in
    // getActiveMode. A thread that reads the new mode first therefore does not read an older
    // source pad afterwards.
    sourcePad.store (readInt (multiModeTree, ids::multiSourcePad, 0), std::memory_order_relaxed);
    activeMode.store (readInt (multiModeTree, ids::multiActiveMode, 0), std::memory_order_release);

    if (getActiveMode() != 0)
        watchSourcePad (getSourcePad());
    else
        detachSourcePad();
}

juce::ValueTree BankMultiMode::sourcePadNode (int slot) const
{
    // The cast turns a negative slot into a huge one, so one comparison rejects both -1 and 8.
    if (static_cast<unsigned int> (slot) > 7u)
        return {};

    // The bank node also holds the multi-mode and cache nodes, so the child's type has to be
    // checked.
    auto child = bankTree.getChild (slot);
    return child.hasType (ids::pad) ? child : juce::ValueTree();
}

// Watches the pad at the slot in place of the one before. If the slot holds no pad, nothing is
// watched and the instances keep their trigger modes.
void BankMultiMode::watchSourcePad (int slot)
{
    const auto node = sourcePadNode (slot);

    // ValueTree compares identity, not content, so two pads with equal values still count as
    // different.
    if (node != watchedSourcePad)
    {
        // In JUCE a listener belongs to the ValueTree handle and would follow it to the newly
        // assigned node, so it is removed before the assignment.
        watchedSourcePad.removeListener (this);
        watchedSourcePad = node;

        if (watchedSourcePad.isValid())
            watchedSourcePad.addListener (this);
    }

    // Runs even when the pad is unchanged, since the instances may have been given other trigger
    // modes meanwhile, as applyState does.
    applySourceTriggerMode();
}

void BankMultiMode::detachSourcePad()
{
    watchedSourcePad.removeListener (this);
    watchedSourcePad = {};
}

void BankMultiMode::applySourceTriggerMode()
{
    // The instances are created together, so the first one stands for all.
    if (! watchedSourcePad.isValid() || instances[0] == nullptr)
        return;

    // The pad's property is read as text and parsed, unlike the cache entries, which hold the
    // trigger mode as an integer.
    const auto mode = parseTriggerMode (watchedSourcePad.getProperty (ids::triggerMode).toString());

    for (auto& instance : instances)
        instance->setTriggerMode (mode);
}

void BankMultiMode::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (watchedSourcePad.isValid() && tree == watchedSourcePad)
    {
        if (property == ids::triggerMode)
            applySourceTriggerMode();

        return;
    }

    // A ValueTree listener also hears of changes in child nodes, so edits to the instances arrive
    // here and are filtered out.
    if (! multiModeTree.isValid() || tree != multiModeTree)
        return;

    if (property == ids::multiActiveMode)
    {
        const auto mode = readInt (tree, property, 0);

        // On entry the instances receive the source pad's trigger mode before the new mode is
        // published; on leaving, the mode is cleared before the pad is let go.
        if (mode != 0)
            watchSourcePad (getSourcePad());

        activeMode.store (mode, std::memory_order_release);

        if (mode == 0)
            detachSourcePad();
    }
    else if (property == ids::multiSourcePad)
    {
        sourcePad.store (readInt (tree, property, 0), std::memory_order_relaxed);

        if (getActiveMode() != 0)
            watchSourcePad (getSourcePad());
    }
}

//==============================================================================
MultiInstanceState BankMultiMode::readVoiceValues (const PadParameters& pad)
{
    const auto& live = pad.getLiveSnapshot();

    MultiInstanceState state;
    state.pitch = live.pitch;
    state.volume = live.volume;
    state.pan = live.pan;
    state.startPoint = live.startPoint;
    state.endPoint = live.endPoint;
    state.loopPoint = live.loopPoint;
    state.turntableCleanPitch = live.turntableCleanPitch;
    // These two come from the pad's own getters; the other twelve come from its live snapshot.
    state.turntableBaseRpm = pad.getTurntableBaseRpm();
    state.turntablePitch = pad.getTurntablePitch();
    state.channelAssignment = live.channelAssignment;
    state.audioMode = live.audioMode;
    state.triggerMode = live.triggerMode;
    state.pitchMode = live.pitchMode;
    state.finePitchCents = live.finePitchCents;
    return state;
}

BankMultiModeState BankMultiMode::captureState() const
{
    BankMultiModeState state;
    state.activeMode = getActiveMode();
    state.sourcePad = getSourcePad();

    // Without a `multiMode` node the instances in the result keep their default values.
    if (instances[0] != nullptr)
        for (std::size_t i = 0; i < instances.size(); ++i)
            state.instances[i] = readVoiceValues (*instances[i]);

    return state;
}

void BankMultiMode::applyState (const BankMultiModeState& state)
{
    if (detached)
        return;

    // Leaving writes the mode alone and does not create a node for a bank that never had one.
    if (state.activeMode == 0)
    {
        if (multiModeTree.isValid())
            multiModeTree.setProperty (ids::multiActiveMode, 0, nullptr);

        return;
    }

    ensureMultiModeNode();
    // setProperty calls back synchronously. If a mode is already active, this line alone switches
    // the watched pad, and the loop below then sets the instance values.
    multiModeTree.setProperty (ids::multiSourcePad, state.sourcePad, nullptr);

    for (std::size_t i = 0; i < instances.size(); ++i)
    {
        auto& instance = *instances[i];
        const auto& values = state.instances[i];

        instance.setPitch (values.pitch);
        instance.setVolume (values.volume);
        instance.setPan (values.pan);
        instance.setStartPoint (values.startPoint);
        instance.setEndPoint (values.endPoint);
        instance.setLoopPoint (values.loopPoint);
        instance.setTurntableCleanPitch (values.turntableCleanPitch);
        instance.setTurntableBaseRpm (values.turntableBaseRpm);
        instance.setTurntablePitch (values.turntablePitch);
        instance.setChannelAssignment (values.channelAssignment);
        instance.setAudioMode (values.audioMode);
        // Lasts only if the source slot holds no pad node; otherwise watchSourcePad replaces it
        // below.
        instance.setTriggerMode (values.triggerMode);
        instance.setPitchMode (values.pitchMode);
        instance.setFinePitchCents (values.finePitchCents);
    }

    // The instances' trigger mode follows the source pad again from here on.
    watchSourcePad (state.sourcePad);
    // Written last, because the callback publishes the mode at once: on entry from off, a thread
    // that sees the mode finds the instance setters already done.
    multiModeTree.setProperty (ids::multiActiveMode, state.activeMode, nullptr);
}

//==============================================================================
juce::String BankMultiMode::sampleIdAtSlot (int slot) const
{
    return bankTree.getChild (slot).getProperty (ids::sampleId).toString();
}

// A missing property falls back to the default in MultiInstanceState, so a node without volume and
// end point reads as 1 for both.
MultiInstanceState BankMultiMode::readInstanceState (const juce::ValueTree& node)
{
    const MultiInstanceState defaults;

    MultiInstanceState state;
    state.pitch = readFloat (node, ids::pitch, defaults.pitch);
    state.volume = readFloat (node, ids::volume, defaults.volume);
    state.pan = readFloat (node, ids::pan, defaults.pan);
    state.startPoint = readFloat (node, ids::startPoint, defaults.startPoint);
    state.endPoint = readFloat (node, ids::endPoint, defaults.endPoint);
    state.loopPoint = readFloat (node, ids::loopPoint, defaults.loopPoint);
    state.channelAssignment = readInt (node, ids::channelAssignment, defaults.channelAssignment);
    state.audioMode = readInt (node, ids::audioMode, defaults.audioMode);
    state.triggerMode = readInt (node, ids::triggerMode, defaults.triggerMode);
    state.pitchMode = readInt (node, ids::pitchMode, defaults.pitchMode);
    state.finePitchCents = readFloat (node, ids::finePitchCents, defaults.finePitchCents);
    state.turntableCleanPitch = readFloat (node, ids::turntableCleanPitch, defaults.turntableCleanPitch);
    state.turntableBaseRpm = readInt (node, ids::turntableBaseRpm, defaults.turntableBaseRpm);
    state.turntablePitch = readFloat (node, ids::turntablePitch, defaults.turntablePitch);
    return state;
}

// Has to mirror readInstanceState. A new voice value also needs a line in readVoiceValues and
// applyState, or it is silently lost on the way.
void BankMultiMode::writeInstanceState (juce::ValueTree& node, const MultiInstanceState& state)
{
    const auto widened = [] (float value)
    { return static_cast<double> (value); };

    node.setProperty (ids::pitch, widened (state.pitch), nullptr);
    node.setProperty (ids::volume, widened (state.volume), nullptr);
    node.setProperty (ids::pan, widened (state.pan), nullptr);
    node.setProperty (ids::startPoint, widened (state.startPoint), nullptr);
    node.setProperty (ids::endPoint, widened (state.endPoint), nullptr);
    node.setProperty (ids::loopPoint, widened (state.loopPoint), nullptr);
    node.setProperty (ids::channelAssignment, state.channelAssignment, nullptr);
    node.setProperty (ids::audioMode, state.audioMode, nullptr);
    node.setProperty (ids::triggerMode, state.triggerMode, nullptr);
    node.setProperty (ids::pitchMode, state.pitchMode, nullptr);
    node.setProperty (ids::finePitchCents, widened (state.finePitchCents), nullptr);
    node.setProperty (ids::turntableCleanPitch, widened (state.turntableCleanPitch), nullptr);
    node.setProperty (ids::turntableBaseRpm, state.turntableBaseRpm, nullptr);
    node.setProperty (ids::turntablePitch, widened (state.turntablePitch), nullptr);
}

void BankMultiMode::storeInCache (const BankMultiModeState& state)
{
    if (detached || state.activeMode == 0)
        return;

    auto cache = state::getOrCreateChild (bankTree, ids::multiModeCache);
    if (! cache.isValid())
        return;

    // Reusing the entry keeps one per source pad and mode, which matters because a lookup stops at
    // the first match.
    auto entry = findCacheEntry (cache, state.sourcePad, state.activeMode);

    if (entry.isValid())
    {
        // Without this the new instances would follow the old ones, and lookupCache, which takes
        // the first eight, would return the old values.
        entry.removeAllChildren (nullptr);
    }
    else
    {
        entry = juce::ValueTree (ids::multiCacheEntry);
        cache.appendChild (entry, nullptr);
    }

    entry.setProperty (ids::multiCacheSourcePad, state.sourcePad, nullptr);
    entry.setProperty (ids::multiCacheMode, state.activeMode, nullptr);
    // Recorded for every mode, though only multi chop compares it on lookup.
    entry.setProperty (ids::multiCacheSampleId, sampleIdAtSlot (state.sourcePad), nullptr);

    for (const auto& values : state.instances)
    {
        juce::ValueTree instanceNode (ids::multiInstance);
        writeInstanceState (instanceNode, values);
        entry.appendChild (instanceNode, nullptr);
    }
}

std::optional<BankMultiModeState> BankMultiMode::lookupCache (int sourcePadSlot, int mode) const
{
    if (mode == 0)
        return std::nullopt;

    const auto cache = bankTree.getChildWithName (ids::multiModeCache);
    if (! cache.isValid())
        return std::nullopt;

    const auto entry = findCacheEntry (cache, sourcePadSlot, mode);
    if (! entry.isValid())
        return std::nullopt;

    // Chop slices are positions in one particular sample; after a new sample they are stale.
    if (mode == multiChop && entry.hasProperty (ids::multiCacheSampleId)
        && entry.getProperty (ids::multiCacheSampleId).toString() != sampleIdAtSlot (sourcePadSlot))
        return std::nullopt;

    BankMultiModeState state;
    state.activeMode = mode;
    state.sourcePad = sourcePadSlot;

    std::size_t found = 0;
    for (const auto& child : entry)
    {
        if (found == state.instances.size())
            break;

        if (child.hasType (ids::multiInstance))
            state.instances[found++] = readInstanceState (child);
    }

    // An entry with seven instances counts as no entry, rather than playing slot 7 with default
    // values.
    if (found < state.instances.size())
        return std::nullopt;

    return state;
}

//==============================================================================
namespace
{
    // Every instance starts as a copy of the source pad's voice; each mode then changes one aspect.
    BankMultiModeState spreadSource (const PadParameters& source, MultiModeKind mode, int sourcePadSlot)
    {
        BankMultiModeState state;
        state.activeMode = static_cast<int> (mode);
        state.sourcePad = sourcePadSlot;
        state.instances.fill (BankMultiMode::readVoiceValues (source));
        return state;
    }
} // namespace

// The scale offset replaces the source pad's pitch and is not added to it: with the source at 5,
// slot 0 of "Chromatic" gets -4, not 1. An index out of range is clamped, so 9 picks the last
// scale.
BankMultiModeState BankMultiMode::makeMultiPitchState (const PadParameters& source, int sourcePadSlot, int scaleIndex)
{
    const auto& scale = scales()[static_cast<std::size_t> (juce::jlimit (0, 7, scaleIndex))];
    auto state = spreadSource (source, MultiModeKind::multiPitch, sourcePadSlot);

    for (std::size_t n = 0; n < state.instances.size(); ++n)
        state.instances[n].pitch = juce::jlimit (-16.0f, 16.0f, scale.offsets[n]);

    return state;
}

// The slot's level replaces the source pad's volume and does not scale it.
BankMultiModeState BankMultiMode::makeMultiLevelState (const PadParameters& source, int sourcePadSlot)
{
    auto state = spreadSource (source, MultiModeKind::multiLevel, sourcePadSlot);

    for (std::size_t n = 0; n < state.instances.size(); ++n)
        state.instances[n].volume = multiLevelForSlot (static_cast<int> (n));

    return state;
}

// Cuts the source pad's range into eight equal slices. A range of 0.2 to 0.6 has length 0.4 and
// slices of 0.05: slot 0 plays 0.2 to 0.25 and slot 7 plays 0.55 to 0.6.
BankMultiModeState BankMultiMode::makeMultiChopState (const PadParameters& source, int sourcePadSlot)
{
    auto state = spreadSource (source, MultiModeKind::multiChop, sourcePadSlot);
    auto start = juce::jlimit (0.0f, 1.0f, state.instances[0].startPoint);
    const auto end = juce::jlimit (0.0f, 1.0f, state.instances[0].endPoint);
    auto length = end - start;

    // An empty or inverted range slices the whole sample.
    if (! (start < end))
    {
        start = 0.0f;
        length = 1.0f;
    }

    for (std::size_t i = 0; i < state.instances.size(); ++i)
    {
        const auto slice = static_cast<float> (i);
        auto& instance = state.instances[i];
        instance.startPoint = start + slice * 0.125f * length;
        // The limit keeps float rounding from pushing the last slice past the end of the sample.
        instance.endPoint = juce::jmin (start + (slice + 1.0f) * 0.125f * length, 1.0f);
        instance.loopPoint = 0.0f;
    }

    return state;
}

//==============================================================================
float BankMultiMode::multiLevelForSlot (int n) noexcept
{
    // Steps of 0.9 / 7, about 0.129: slot 3 gets roughly 0.486.
    return static_cast<float> (n) * 0.9f / 7.0f + 0.1f;
}

float BankMultiMode::sp1200DefaultPitchForSlot (int n) noexcept
{
    // Spreads -16 to 16 over seven steps of about 4.57: slot 1 gets roughly -11.43, which the
    // scale rounds to -11.
    return static_cast<float> (n) * 32.0f / 7.0f - 16.0f;
}

const std::array<MultiScale, 8>& BankMultiMode::scales()
{
    // Built once, on the first call, which also allocates the names; C++ makes threads that call
    // meanwhile wait for it.
    static const std::array<MultiScale, 8> table = []
    {
        std::array<float, 8> sp1200 {};
        for (std::size_t n = 0; n < sp1200.size(); ++n)
            sp1200[n] = juce::jlimit (-16.0f, 16.0f, std::round (sp1200DefaultPitchForSlot (static_cast<int> (n))));

        // The order defines the index that makeMultiPitchState and scaleNameAt take. Slot 4 is the
        // unshifted one in all but the first scale, whose rounded offsets are -16, -11, -7, -2, 2,
        // 7, 11 and 16.
        return std::array<MultiScale, 8> { {
            { "SP1200 Default", sp1200 },
            { "Chromatic", { -4, -3, -2, -1, 0, 1, 2, 3 } },
            { "Major", { -7, -5, -3, -1, 0, 2, 4, 5 } },
            { "Minor", { -7, -5, -4, -2, 0, 2, 3, 5 } },
            { "Dorian", { -7, -5, -3, -2, 0, 2, 3, 5 } },
            { "Maj Pentatonic", { -10, -8, -5, -3, 0, 2, 4, 7 } },
            { "Min Pentatonic", { -9, -7, -5, -2, 0, 3, 5, 7 } },
            { "Whole Tone", { -8, -6, -4, -2, 0, 2, 4, 6 } },
        } };
    }();

    return table;
}

juce::String BankMultiMode::scaleNameAt (int index)
{
    return scales()[static_cast<std::size_t> (juce::jlimit (0, 7, index))].name;
}
} // namespace tulo
