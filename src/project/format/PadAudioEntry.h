#pragma once

#include "project/format/LoadResult.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>
#include <optional>

namespace tulo::project
{
class ContainerZip;
struct Receipt;

/** Names one encoding of a pad's audio: the pad's cache key and token, and the rate written
    into the WAV header. An empty text is never looked up or stored. */
struct EncodeKey
{
    juce::String text;
    double sampleRate = 0.0;
    juce::int32 flags = 0;

    /** Texts and flags equal, rates equal as doubles: a NaN rate never matches. */
    bool matches (const EncodeKey& other) const noexcept
    {
        return text == other.text && sampleRate == other.sampleRate && flags == other.flags;
    }
};

/** One buffer as its WAV entry. The bytes are shared by every user and never changed. */
struct EncodedEntry
{
    std::shared_ptr<const juce::MemoryBlock> bytes;
    juce::uint32 crc32 = 0;
    juce::int32 gainShift = 0;
    juce::String contentHash; // may be empty until someone needs it
};

/** Where encodings are kept between saves; the document's state-chunk cache implements it. */
class EntryEncodeCache
{
public:
    virtual ~EntryEncodeCache() = default;
    virtual const EncodedEntry* find (const EncodeKey& key) = 0;
    virtual void store (const EncodeKey& key, const EncodedEntry& entry) = 0;
    virtual void noteEncode() = 0;
    virtual void noteHash() = 0;
};

/** Entry bytes met while reading pads, by content hash, so that a history blob equal to a pad
    entry is taken from it. Only filled when the container has a history. */
struct LiveBlobRegistry
{
    bool active = false;
    std::map<juce::String, std::shared_ptr<const juce::MemoryBlock>> blobs;
};

/** What reading one pad entry may draw on. */
struct PadEntryReadContext
{
    ContainerZip* zip = nullptr;
    const juce::File* sampleStoreRoot = nullptr;
    LiveBlobRegistry* liveBlobs = nullptr;
};

/** The zip and PNG CRC-32 of the bytes. */
juce::uint32 crc32Of (const void* data, size_t size);
juce::uint32 crc32Of (const juce::MemoryBlock& bytes);

/** 24-bit WAV of the buffer, divided by 2^gainShift so that its peak fits. Samples that are
    not finite are written as silence, and do not count towards the peak. */
LoadResult writeWavEntry (const juce::AudioBuffer<float>& buffer, double sampleRate, juce::MemoryBlock& out, int& gainShift);

/** A PCM (8, 16, 24 or 32 bits) or 32-bit float WAV, multiplied by 2^gainShift. The chunks
    are walked within the bytes given and no claimed size is believed beyond them: the frames
    must all be present before the buffer is sized. With an expected frame count the header's
    count is checked first. Samples that are not finite come back as silence. */
LoadResult readWavEntry (const juce::MemoryBlock& bytes,
                         juce::AudioBuffer<float>& out,
                         double& fileSampleRate,
                         int gainShift,
                         std::optional<juce::int64> expectedFrames = std::nullopt);

EncodeKey makeEncodeKey (const juce::String& cacheKey, juce::uint64 cacheToken, double sampleRate);

LoadResult encodePadAudio (const juce::AudioBuffer<float>& buffer, const EncodeKey& key, EntryEncodeCache* cache, EncodedEntry& out);
/** As `encodePadAudio`, but a fresh encoding is not stored, and the entry always has its hash. */
LoadResult encodeHashedEntry (const juce::AudioBuffer<float>& buffer, const EncodeKey& key, EntryEncodeCache* cache, EncodedEntry& out);

bool decodePadEntry (const juce::MemoryBlock& bytes,
                     juce::uint32 expectedCrc,
                     juce::int64 expectedLength,
                     int gainShift,
                     std::unique_ptr<juce::AudioBuffer<float>>& out,
                     juce::String& message);

/** The named entry from the container, else through the receipt from the shared store. */
bool readPadEntry (const PadEntryReadContext& context,
                   const juce::String& entryName,
                   const std::optional<Receipt>& receipt,
                   juce::uint32 crc,
                   juce::int64 lengthSamples,
                   int gainShift,
                   std::unique_ptr<juce::AudioBuffer<float>>& out,
                   juce::String& message,
                   bool& receiptProblem);

void registerLiveBlob (LiveBlobRegistry* registry, const std::shared_ptr<const juce::MemoryBlock>& bytes);
} // namespace tulo::project
