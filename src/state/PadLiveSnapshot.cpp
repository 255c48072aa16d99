#include "state/PadLiveSnapshot.h"

#include <cstring>

namespace tulo
{
namespace
{
    // Drops a multi-byte character that the 1023-byte cut left unfinished, so the text
    // handed back is always valid UTF-8.
    std::size_t completeUtf8Length (const char* bytes, std::size_t length) noexcept
    {
        std::size_t start = length;
        std::size_t continuation = 0;

        while (start > 0 && continuation < 4 && (static_cast<unsigned char> (bytes[start - 1]) & 0xc0) == 0x80)
        {
            --start;
            ++continuation;
        }

        if (start == 0)
            return length;

        const auto lead = static_cast<unsigned char> (bytes[start - 1]);
        std::size_t expected = 1;
        if ((lead & 0xe0) == 0xc0)
            expected = 2;
        else if ((lead & 0xf0) == 0xe0)
            expected = 3;
        else if ((lead & 0xf8) == 0xf0)
            expected = 4;
        else if (continuation == 0)
            return length;

        return continuation + 1 < expected ? start - 1 : length;
    }
} // namespace

PadLiveSnapshot::PadLiveSnapshot() noexcept = default;

void PadLiveSnapshot::publishSampleId (const juce::String& id) noexcept
{
    std::array<char, sampleIdCapacity> bytes {};
    const auto utf8 = id.toRawUTF8();
    const auto length = juce::jmin (std::strlen (utf8), sampleIdCapacity - 1);
    std::memcpy (bytes.data(), utf8, length);

    sampleIdSequence.fetch_add (1, std::memory_order_seq_cst); // odd: write in flight

    for (std::size_t i = 0; i < sampleIdText.size(); ++i)
    {
        std::uint64_t word;
        std::memcpy (&word, bytes.data() + i * 8, 8);
        // Release, so that a reader who takes a new word also sees the odd count on its
        // second look; the increment above does not order later relaxed stores.
        sampleIdText[i].store (word, std::memory_order_release);
    }

    sampleIdSequence.fetch_add (1, std::memory_order_seq_cst); // even: published
}

std::size_t PadLiveSnapshot::readSampleId (SampleIdText& text) const noexcept
{
    for (;;)
    {
        const auto before = sampleIdSequence.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;

        for (std::size_t i = 0; i < sampleIdText.size(); ++i)
        {
            // Acquire keeps the second counter load below from moving above these reads.
            const auto word = sampleIdText[i].load (std::memory_order_acquire);
            std::memcpy (text.data() + i * 8, &word, 8);
        }

        if (sampleIdSequence.load (std::memory_order_relaxed) == before)
            break;
    }

    text.back() = 0;
    const auto length = completeUtf8Length (text.data(), std::strlen (text.data()));
    text[length] = 0;
    return length;
}

juce::String PadLiveSnapshot::getSampleId() const
{
    SampleIdText text;
    const auto length = readSampleId (text);
    return length == 0 ? juce::String() : juce::String::fromUTF8 (text.data(), static_cast<int> (length));
}

std::uint64_t PadLiveSnapshot::makeRoutingWord (int channelAssignment, int mixGroup) noexcept
{
    return (static_cast<std::uint64_t> (static_cast<std::uint32_t> (channelAssignment)) << 32)
           | static_cast<std::uint64_t> (static_cast<std::uint32_t> (mixGroup));
}

int PadLiveSnapshot::routingChannel (std::uint64_t word) noexcept
{
    return static_cast<int> (static_cast<std::uint32_t> (word >> 32));
}

int PadLiveSnapshot::routingMixGroup (std::uint64_t word) noexcept
{
    return static_cast<int> (static_cast<std::uint32_t> (word & 0xffffffffu));
}
} // namespace tulo
