/*
 * Walks the host's buffer once per block, maps each note-on and note-off to a pad and fills a
 * member array that the returned list points into, so the next call overwrites the list.
 */
#include "midi/HostMidiPadSource.h"

#include "state/MachineCounts.h"

namespace tulo
{
int HostMidiPadSource::padForNote (int note, bool absolute, int bank) noexcept
{
    const auto n = note - firstPadNote;
    if (n < 0)
        return -1;
    if (absolute)
        return n < numPads ? n : -1;
    // With eight pads per bank, note 39 in bank 2 gives 2 * 8 + 3 = 19. A bank out of range is
    // limited, not refused.
    return n < padsPerBank ? juce::jlimit (0, numBanks - 1, bank) * padsPerBank + n : -1;
}

void HostMidiPadSource::setPadMapping (bool absolute, int bank) noexcept
{
    absoluteMapping.store (absolute, std::memory_order_relaxed);
    activeBank.store (juce::jlimit (0, numBanks - 1, bank), std::memory_order_relaxed);
}

MidiIntentList HostMidiPadSource::process (const juce::MidiBuffer& hostMidi, int)
{
    // Read once, so a mapping change arriving meanwhile does not split the block.
    const auto absolute = isAbsolute();
    const auto bank = getBank();
    int count = 0, dropped = 0;

    for (const auto metadata : hostMidi)
    {
        const auto message = metadata.getMessage();
        if (! message.isNoteOnOrOff())
            continue;

        const auto pad = padForNote (message.getNoteNumber(), absolute, bank);
        if (pad < 0)
            continue;

        if (count >= maxIntents)
            ++dropped;
        else
            intents[(size_t) count++] = { metadata.samplePosition, pad, message.getFloatVelocity(), message.isNoteOn(), -1 };
    }

    return { intents.data(), count, dropped };
}
} // namespace tulo
