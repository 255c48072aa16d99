#pragma once

#include "diskimage/Sp12Image.h"

#include <gtest/gtest.h>

namespace tulo::sp1200::test
{
/** Sample words of a ramp that covers every 12-bit value in turn, so any misplaced or
    shifted sample shows. */
inline SharedSamples rampSamples (int count, int seed = 0)
{
    auto words = std::make_shared<SampleWords> (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
        (*words)[static_cast<size_t> (i)] = static_cast<std::uint16_t> (((i * 37 + seed * 101) & 0xFFF) << 4);
    return words;
}

inline Sp12Sound placedSound (int slot, SharedSamples samples, int segment, int startAddr)
{
    Sp12Sound sound;
    sound.slot = slot;
    sound.name = defaultSoundName (slot);
    sound.samples = std::move (samples);
    sound.segment = segment;
    sound.startAddr = startAddr;
    return sound;
}

/** A whole image from our own encoder, fresh layout. */
inline Bytes encodedImage (const Sp12Image& image)
{
    Bytes bytes;
    const auto status = encodeSp12Image (image, bytes);
    EXPECT_TRUE (status.ok) << status.message;
    return bytes;
}

inline void setSoundRecord (Bytes& image, int slot, int byte0, int byte1, int start, std::uint16_t lengthWord,
                            std::uint16_t loopStartWord = 0, std::uint16_t loopLengthWord = 0xFFFD)
{
    const auto record = static_cast<size_t> (soundRecordOffset (slot));
    image[record] = static_cast<std::uint8_t> (byte0);
    image[record + 1] = static_cast<std::uint8_t> (byte1);
    writeWord (image.data(), record + 2, static_cast<std::uint16_t> (start));
    writeWord (image.data(), record + 4, lengthWord);
    writeWord (image.data(), record + 6, loopStartWord);
    writeWord (image.data(), record + 8, loopLengthWord);
}

inline std::uint16_t lengthWordFor (int count) { return static_cast<std::uint16_t> ((0x10000 - count) & 0xFFFF); }
} // namespace tulo::sp1200::test

#include "diskimage/SequenceRegion.h"
#include "diskimage/import/DiskImport.h"

namespace tulo::sp1200::test
{
/** A whole disk from our own encoders: the image's sounds over a serialised sequence region. */
inline Bytes diskOf (Sp12Image image, const SequenceData& sequence)
{
    Bytes region;
    const auto status = serializeSequenceRegion (sequence, region);
    EXPECT_TRUE (status.ok) << status.message;
    image.sequenceRegion = region;
    return encodedImage (image);
}

inline juce::File writtenFile (const juce::File& file, const Bytes& bytes)
{
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

/** A small disk from our own encoders: three sounds, one segment of events, one song and
    one stored mix. `segment` places the sounds. */
inline Bytes rampSoundDisk (int segment = 0)
{
    Sp12Image image;
    image.sounds.push_back (placedSound (24, rampSamples (1200, 1), segment, 4));
    image.sounds.push_back (placedSound (25, rampSamples (800, 2), segment, 4 + allocatedLengthFor (1200)));
    image.sounds.push_back (placedSound (7, rampSamples (500, 3), 1, 4));
    SequenceData sequence;
    SequenceSegment s;
    s.index = 0;
    s.beatsPerMeasure = 4;
    s.totalClicks = 96;
    s.events = { { 0, 24, false, 0, false }, { 24, 25, false, 0, false }, { 48, 7, false, 0, false } };
    sequence.segments.push_back (s);
    SequenceSong song;
    song.header[0] = 100;
    song.tokens = { 0, 0, 202 };
    sequence.songs.push_back (song);
    for (int slot = 0; slot < 32; ++slot)
        sequence.storedMixes[static_cast<size_t> (slot)] = static_cast<std::uint8_t> (2 << 3);
    return diskOf (image, sequence);
}

/** The project an import of the disk gives; the import must succeed. */
inline project::ProjectBundle importedProject (const Bytes& disk)
{
    project::ProjectBundle bundle;
    juce::StringArray report;
    const auto result = importDiskToProject (disk, bundle, &report, true);
    EXPECT_TRUE (result.ok) << result.message;
    return bundle;
}
} // namespace tulo::sp1200::test
