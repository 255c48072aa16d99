/*
 * Keeps a fixed pool of sample voices and, beside them, the buses, effect chains, strips and tails
 * of the pads and groups. A start first chokes its channel, then takes a free voice or steals the
 * oldest one, and gives it a rising stamp; the play position and "still sounding" queries read
 * those stamps later. Chokes, releases and range changes find their voices by scanning the pool
 * for sounding ones with a matching channel or pad. Most host-wide calls are passed on to the pad
 * chains, the group chains and the instrument host alike, so that these stay in step.
 */
#include "engine/host/PadVoiceHost.h"

#include "engine/SidechainBus.h"

namespace tulo
{
PadVoiceHost::PadVoiceHost()
{
    for (auto& voice : voices)
        voice = std::make_unique<PadVoice>();
    // Slots run from 0 to numGroups inclusive, one more than there are groups; slot 0 mirrors
    // group 1 (see setGroupRouting).
    for (auto& word : groupRouting)
        word.store (defaultGroupRouting, std::memory_order_relaxed);
    audibilityAtBlock = audibility;
}

PadVoiceHost::~PadVoiceHost() = default;

void PadVoiceHost::prepare (double sampleRate, int maximumBlock)
{
    for (auto& voice : voices)
    {
        voice->prepare (sampleRate);
        // All voices share this host's one converter by pointer.
        voice->setConverter (&converter);
    }

    // At least one sample, so a maximumBlock of 0 still gives every bus some storage.
    const auto capacity = juce::jmax (maximumBlock, 1);
    for (auto& voice : voices)
        voice->prepareToHold (capacity);
    // Two channels per pad, and likewise per group below. Old contents are not kept.
    padBuses.setSize (2 * numPads, capacity, false, true, false);
    instrumentBuffer.setSize (2, capacity, false, true, false);
    groupBus.setSize (2 * numGroups, capacity, false, true, false);
    padBuses.clear();
    padSounded.fill (false);
    padFilledTo.fill (0);
    voiceGroupOfPad.fill (0);
    instrumentBuffer.clear();
    groupBus.clear();

    latency.prepare (sampleRate, maximumBlock);
    // Four seconds of hold and 5 ms of fade, in samples: at 48000 Hz, 192000 and 240. The fade is
    // at least 1, so a very low rate cannot make it zero.
    tailHold = static_cast<int> (sampleRate * 4.0);
    tailFade = juce::jmax (1, static_cast<int> (sampleRate * 0.005));

    for (int pad = 0; pad < numPads; ++pad)
    {
        audibility[(size_t) pad].reset (sampleRate, 0.025);
        // Copied after the 25 ms ramp is set up, so that the block's copy starts from the same
        // state as the live one.
        audibilityAtBlock[(size_t) pad] = audibility[(size_t) pad];
    }

    for (auto& chain : padChains)
        chain.prepare (sampleRate, maximumBlock);
    for (auto& chain : groupChains)
        chain.prepare (sampleRate, maximumBlock);

    for (auto& strip : padStrips)
        strip.prepare (sampleRate);
    for (auto& strip : groupStrips)
        strip.prepare (sampleRate);
    streamPosition = 0;
    restStrips();
    seenGeneration = 0;
    padTails.fill ({});
    groupTails.fill ({});

    instrumentHost.prepare (sampleRate, maximumBlock);
}

//==============================================================================
void PadVoiceHost::startVoice (int pad, const Buffer* buffer, float velocity, float pitch,
                               const EnvelopeSettings& envelope, const FilterSettings& filter,
                               const VoiceSettings& voiceSettings, const PadParameters* parameters,
                               double bufferRate, bool fixedSettings, int sourcePad) noexcept
{
    // Returns before the choke: a start without a buffer leaves the sounding voices alone.
    if (buffer == nullptr)
        return;

    // Choked before the new voice starts, since afterwards the newcomer would match its own
    // channel and be faded too.
    chokeChannel (voiceSettings.channel, -1);

    int chosen = -1;
    // The loop condition ends the search at the first silent voice, so the lowest free index wins.
    for (int i = 0; i < numVoices && chosen < 0; ++i)
        if (! voices[(size_t) i]->isSounding())
            chosen = i;

    if (chosen < 0)
    {
        // Every voice sounds, so the one with the smallest stamp is taken: stamps 9, 4, 7 give
        // index 1. On a tie the lower index stays.
        chosen = 0;
        for (int i = 1; i < numVoices; ++i)
            if (voiceStartStamps[(size_t) i].load (std::memory_order_relaxed)
                < voiceStartStamps[(size_t) chosen].load (std::memory_order_relaxed))
                chosen = i;
    }

    auto& voice = *voices[(size_t) chosen];
    voice.reset();
    const auto limit = getLoopRepeatLimit();
    // The second argument is three sevenths of the first: a limit of 70 gives 30.
    voice.setLoopLimit (limit, limit * 3 / 7);
    voice.start (buffer, velocity, pad, pitch, envelope, filter, voiceSettings, parameters,
                 bufferRate, fixedSettings, sourcePad, getQuantisePitch());
    // fetch_add returns the old count, so adding 1 gives each start its own stamp, larger than
    // those before. It is stored with release after the voice has started, so a reader that
    // acquires this stamp also sees what the start wrote.
    const auto stamp = startCounter.fetch_add (1, std::memory_order_acq_rel) + 1;
    voiceStartStamps[(size_t) chosen].store (stamp, std::memory_order_release);
}

// Voices match by channel alone and get the declick release; sparePad matters only to the
// instrument host.
void PadVoiceHost::chokeChannel (int channel, int sparePad) noexcept
{
    for (auto& voice : voices)
        if (voice->isSounding() && voice->getChannelAssignment() == channel)
            voice->releaseDeclickOnly();

    instrumentHost.chokeChannel (channel, sparePad);
}

// Covers every voice of the pad, as startVoice takes any free slot and does not limit a pad to
// one.
void PadVoiceHost::releasePad (int pad) noexcept
{
    for (auto& voice : voices)
        if (voice->isSounding() && voice->getPad() == pad)
            voice->release();
}

void PadVoiceHost::noteOffPad (int pad) noexcept
{
    for (auto& voice : voices)
        if (voice->isSounding() && voice->getPad() == pad)
            voice->noteOff();
}

void PadVoiceHost::releaseAll() noexcept
{
    for (auto& voice : voices)
        if (voice->isSounding())
            voice->release();
    instrumentHost.releaseAllNotes();
}

void PadVoiceHost::updatePadRange (int pad, float start, float end, float loop) noexcept
{
    // Voices with an external rate are passed over and keep the range they already have.
    for (auto& voice : voices)
        if (voice->isSounding() && voice->getPad() == pad && voice->getBuffer() != nullptr && ! voice->hasExternalRate())
            voice->setRange (start, end, loop);
}

// Only the ramp's target moves, so the pad's level glides rather than jumps. A pad out of range is
// ignored.
void PadVoiceHost::setPadAudible (int pad, bool audible) noexcept
{
    if (validPad (pad))
        audibility[(size_t) pad].setTarget (audible ? 1.0f : 0.0f);
}

// Silences voices, strips and live instruments at once; the effect chains and their tails are left
// to resetChains.
void PadVoiceHost::resetVoices() noexcept
{
    for (auto& voice : voices)
        voice->reset();
    for (auto& strip : padStrips)
        strip.reset();
    for (auto& strip : groupStrips)
        strip.reset();
    // Everything rests, so the strips' grid may start again here.
    streamPosition = 0;
    restStrips();
    instrumentHost.resetLive();
}

//==============================================================================
juce::int64 PadVoiceHost::newestPlayPosition (int pad) const noexcept
{
    // Stays -1 when no voice of the pad sounds.
    juce::int64 position = -1;
    std::uint64_t newest = 0;
    bool found = false;
    for (int i = 0; i < numVoices; ++i)
    {
        const auto& voice = *voices[(size_t) i];
        if (! voice.isSounding() || voice.getPad() != pad)
            continue;

        const auto stamp = voiceStartStamps[(size_t) i].load (std::memory_order_acquire);
        // `found` lets the first match in whatever its stamp, even 0. After that the larger stamp
        // wins: of 5 and 8, the voice with 8 gives the position.
        if (! found || stamp > newest)
        {
            found = true;
            newest = stamp;
            position = voice.getPlayPosition();
        }
    }
    return position;
}

int PadVoiceHost::activeVoiceCount() const noexcept
{
    int count = 0;
    for (const auto& voice : voices)
        if (voice->isSounding())
            ++count;
    return count;
}

bool PadVoiceHost::isBufferPlaying (const Buffer* buffer) const noexcept
{
    for (const auto& voice : voices)
        if (voice->isSounding() && voice->getBuffer() == buffer)
            return true;
    return false;
}

// The bound is inclusive and silent voices do not count: with sounding stamps 6 and 9, a query of
// 7 gives true and one of 5 false.
bool PadVoiceHost::anyStartedUpTo (std::uint64_t stamp) const noexcept
{
    for (int i = 0; i < numVoices; ++i)
        if (voices[(size_t) i]->isSounding() && voiceStartStamps[(size_t) i].load (std::memory_order_acquire) <= stamp)
            return true;
    return false;
}

//==============================================================================
void PadVoiceHost::resetChains (bool spareHosted)
{
    for (auto& chain : padChains)
        chain.resetEffects (spareHosted);
    for (auto& chain : groupChains)
        chain.resetEffects (spareHosted);
    padTails.fill ({});
    groupTails.fill ({});
    clearChainBookkeeping();
}

void PadVoiceHost::restStrips() noexcept
{
    for (auto& life : padLives)
        life.reset();
    for (auto& life : groupLives)
        life.reset();
}

// Forgets only each tail's identity; the rest of the tail stays, unlike the full clearing in
// resetChains and release.
void PadVoiceHost::clearChainBookkeeping()
{
    for (auto& tail : padTails)
        tail.identity = {};
    for (auto& tail : groupTails)
        tail.identity = {};
    restStrips();
}

// Voices, group routing and the snapshot pointer are left as they are.
void PadVoiceHost::release (bool fromOtherThread)
{
    for (auto& chain : padChains)
        chain.release (fromOtherThread);
    for (auto& chain : groupChains)
        chain.release (fromOtherThread);
    for (auto& strip : padStrips)
        strip.reset();
    for (auto& strip : groupStrips)
        strip.reset();
    restStrips();
    padTails.fill ({});
    groupTails.fill ({});
    instrumentHost.reset (fromOtherThread);
}

void PadVoiceHost::refreshChains()
{
    // Pad chains keep their effects and republish their list, empty ones being skipped, whereas
    // the group chains are reset.
    for (auto& chain : padChains)
        if (! chain.activeInstanceIds().empty())
            chain.publishActiveList();
    for (auto& chain : groupChains)
        chain.resetEffects();
}

int PadVoiceHost::countRetired (juce::int64 now) const
{
    int count = instrumentHost.countRetired (now);
    for (const auto& chain : padChains)
        count += chain.countRetired (now);
    for (const auto& chain : groupChains)
        count += chain.countRetired (now);
    return count;
}

int PadVoiceHost::reclaimRetired (juce::int64 now)
{
    // Every chain is visited with the same `now`, and the result is the sum over all of them.
    int count = instrumentHost.collectRetired (now);
    for (auto& chain : padChains)
        count += chain.collectRetired (now);
    for (auto& chain : groupChains)
        count += chain.collectRetired (now);
    return count;
}

void PadVoiceHost::setStripSnapshot (const StripParamSnapshot* snapshot) noexcept
{
    // The pointer is kept, not the contents, so the snapshot must outlive its use here. The
    // generation seen so far belonged to the previous snapshot and says nothing about this one.
    stripSnapshot = snapshot;
    seenGeneration = 0;
}

void PadVoiceHost::setSidechainBus (SidechainBus* bus) noexcept
{
    sidechain = bus;
    for (auto& chain : padChains)
        chain.sidechainBus = bus;
    for (auto& chain : groupChains)
        chain.sidechainBus = bus;
}

void PadVoiceHost::setRenderCounters (const RenderCounters* counters)
{
    for (auto& chain : padChains)
        chain.setRenderCounters (counters);
    for (auto& chain : groupChains)
        chain.setRenderCounters (counters);
    instrumentHost.setRenderCounters (counters);
}

void PadVoiceHost::setHostingContext (const HostingContext& context)
{
    for (auto& chain : padChains)
        chain.hostingContext = context;
    for (auto& chain : groupChains)
        chain.hostingContext = context;
    instrumentHost.setHostingContext (context);
}

void PadVoiceHost::setGroupRouting (int group, int word) noexcept
{
    if (group < 0 || group > numGroups)
        return;
    groupRouting[(size_t) group].store (word, std::memory_order_relaxed);
    // Group 1 also writes slot 0, but not the reverse: setting group 0 leaves group 1 unchanged.
    // The two stores are separate, so a concurrent reader may briefly see only one of them
    // changed.
    if (group == 1)
        groupRouting[0].store (word, std::memory_order_relaxed);
}

int PadVoiceHost::getGroupRouting (int group) const noexcept
{
    // Takes the same range as the setter, numGroups included; anything outside reads as the
    // default routing.
    return group >= 0 && group <= numGroups ? groupRouting[(size_t) group].load (std::memory_order_relaxed) : defaultGroupRouting;
}
} // namespace tulo
