#pragma once

#include "project/document/LegacyProjectImport.h"
#include "project/format/ProjectBundle.h"
#include "state/Identifiers.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace tulo::test
{
/** A PCM WAV written byte by byte, so that a test can make its header claim what it likes:
    `claimedDataBytes` replaces the data chunk's size when it is not negative. */
inline juce::MemoryBlock makeLegacyWav (int channels, int frames, int sampleRate, int bits = 16, juce::int64 claimedDataBytes = -1)
{
    juce::MemoryOutputStream out;
    const auto bytesPerFrame = channels * bits / 8;
    const auto dataBytes = static_cast<juce::uint32> (frames * bytesPerFrame);
    const auto claimed = claimedDataBytes >= 0 ? static_cast<juce::uint32> (claimedDataBytes) : dataBytes;
    out.write ("RIFF", 4);
    out.writeInt (static_cast<int> (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (static_cast<short> (channels));
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * bytesPerFrame);
    out.writeShort (static_cast<short> (bytesPerFrame));
    out.writeShort (static_cast<short> (bits));
    out.write ("data", 4);
    out.writeInt (static_cast<int> (claimed));
    // A ramp per channel, so that order and reversal can be heard in the samples.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            const auto value = static_cast<float> (i + 1) / static_cast<float> (frames + 1) * (c == 0 ? 0.5f : -0.5f);
            if (bits == 8)
                out.writeByte (static_cast<char> (static_cast<juce::uint8> (128 + std::lround (value * 127.0f))));
            else
                out.writeShort (static_cast<short> (std::lround (value * 32767.0f)));
        }
    return out.getMemoryBlock();
}

/** A legacy project archive built in memory, entries in the order they were added. */
struct LegacyZip
{
    LegacyZip& add (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        entries.push_back ({ name, bytes });
        return *this;
    }

    LegacyZip& text (const juce::String& name, const juce::String& content)
    {
        return add (name, juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8()));
    }

    LegacyZip& config (const juce::String& json) { return text ("config.json", json); }

    LegacyZip& wav (const juce::String& name, int frames = 100, int channels = 1, int rate = 44100)
    {
        return add (name, makeLegacyWav (channels, frames, rate));
    }

    juce::MemoryBlock build() const
    {
        juce::ZipFile::Builder builder;
        for (const auto& [name, bytes] : entries)
            builder.addEntry (new juce::MemoryInputStream (bytes, true), 6, name, juce::Time (2024, 4, 1, 10, 0));
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    project::LoadResult import (project::ProjectBundle& bundle, juce::StringArray* report = nullptr) const
    {
        return project::importLegacyProject (build(), bundle, report);
    }

    std::vector<std::pair<juce::String, juce::MemoryBlock>> entries;
};

/** The `pad` node of pad index 0..31 of an imported tree. */
inline juce::ValueTree importedPad (const project::ProjectBundle& bundle, int index)
{
    return project::padTreeAt (bundle.state.getChildWithName (ids::pads), index / 8, index % 8);
}
} // namespace tulo::test
