#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstddef>
#include <memory>

/* The machine's own 32 sounds, embedded as 16-bit stereo WAV images, entry i meant for pad i.
   A pad that plays one names it "stock:" and its file name, optionally followed by a
   render-variant suffix ("#rev"). Any thread. */
namespace tulo::stockKit
{
inline constexpr int numEntries = 32;

struct Entry
{
    const char* fileName = nullptr;
    const char* displayName = nullptr;
    double sampleRate = 0.0;
    const void* data = nullptr;
    std::size_t size = 0;
};

/** The table, built once on first use. */
const std::array<Entry, numEntries>& entries();

/** The entry whose file name is the given one (exact comparison), or null. */
const Entry* findEntry (const juce::String& fileName);

/** The entry's sound as float samples, and the rate its image gives; null when the image
    does not decode. */
std::unique_ptr<juce::AudioBuffer<float>> decode (const Entry& entry, double& rate);

bool isStockId (const juce::String& id);
juce::String makeStockId (const juce::String& fileName);

/** The entry's display name for a stock id (its suffix ignored), the file name up to its first
    "." for a stock sound the table does not know, and empty for any other id. */
juce::String displayNameFor (const juce::String& id);

/** By the pad's `sampleSource` when that names a stock sound, else by its `sampleId`. */
juce::String displayNameForPad (const juce::ValueTree& pad);
} // namespace tulo::stockKit
