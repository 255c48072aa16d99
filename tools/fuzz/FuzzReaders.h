#pragma once

// The readers of outside files, each from raw bytes, as the fuzz targets and the hostile-file
// replay test call them. Each returns whether the reader accepted the bytes; a refusal is a
// normal answer, only a crash, a hang or a huge allocation is a fault.

#include "diskimage/HfeImage.h"
#include "diskimage/SequenceRegion.h"
#include "diskimage/Sp12Image.h"
#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "engine/cache/SampleFileDecoder.h"
#include "midi/MappingDocument.h"
#include "project/document/LegacyProjectImport.h"
#include "project/format/ContainerReader.h"
#include "project/format/ProjectManifest.h"
#include "sampleproc/DecoderWorker.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace tulo::fuzz
{
/** A ".tulo" container, audio entries and all. */
inline bool readProjectContainer (const std::uint8_t* data, size_t size)
{
    project::ProjectBundle bundle;
    return project::decodeBundleBytes (bundle, data, size, nullptr).ok;
}

/** An older generation's zip, through the legacy import. */
inline bool readLegacyProject (const std::uint8_t* data, size_t size)
{
    project::ProjectBundle bundle;
    juce::StringArray report;
    return project::importLegacyProject (juce::MemoryBlock (data, size), bundle, &report).ok;
}

/** "project.json" as the container reader takes it: UTF-8 or nothing. */
inline bool readProjectJson (const std::uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    const auto length = static_cast<int> (size);
    project::ProjectBundle bundle;
    return project::readProjectJson (juce::CharPointer_UTF8::isValidString (text, length) ? juce::String::fromUTF8 (text, length) : juce::String(), bundle).ok;
}

/** An ".sp12" disk image, and the same bytes as a sequence region. */
inline bool readSp12Image (const std::uint8_t* data, size_t size)
{
    sp1200::Sp12Image image;
    juce::StringArray report;
    const auto disk = sp1200::decodeSp12Image (data, size, image, &report);
    sp1200::SequenceData sequences;
    sp1200::parseSequenceRegion (data, size, sequences, &report);
    return disk.ok;
}

/** An ".hfe" floppy image, and the disk it holds. */
inline bool readHfeImage (const std::uint8_t* data, size_t size)
{
    sp1200::Bytes payload;
    juce::StringArray report;
    if (! sp1200::decodeHfeToSp12 (data, size, payload, &report).ok)
        return false;
    sp1200::Sp12Image image;
    return sp1200::decodeSp12Image (payload, image, &report).ok;
}

/** A mapping file's text as the mapping store loads it (the framework's file-to-text rule). */
inline bool readMidiMap (const std::uint8_t* data, size_t size)
{
    return midimap::readMappingJson (juce::String::createStringFromData (data, static_cast<int> (size))).has_value();
}

/** An audio file's bytes under a file name, decoded as a pad load decodes a file on disk: the
    bytes go to a file of that name (the extension is the decoder's first guess), read by the
    sample file decoder with the sample cache's formats. */
inline bool decodeAudioFile (const std::uint8_t* data, size_t size, const juce::String& fileName)
{
    const juce::TemporaryFile written (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (fileName));
    if (! written.getFile().replaceWithData (data, size))
        return false;
    SampleCache cache;
    const auto decoded = sampleFileDecoder::decode (written.getFile(), cache.getFormatManager(), SampleCache::maxSampleSeconds);
    return decoded.buffer != nullptr;
}

/** The same bytes as a download: decoded from memory with the sample cache's formats, or,
    as a video's sound is, by FFmpeg alone. */
inline bool decodeAudioBlock (const std::uint8_t* data, size_t size, const juce::String& fileName, bool useFfmpeg)
{
    SampleCache cache;
    const auto decoded = AudioEngine::decodeAudioBlock (juce::MemoryBlock (data, size), fileName, useFfmpeg, cache.getFormatManager());
    return decoded.error.isEmpty() && decoded.buffer != nullptr;
}

/** The same bytes through the decoder process's own decode, here in the calling process, so
    that FFmpeg's route is read as the decoder reads it: from a memory file into another. */
inline bool decodeInDecoder (const std::uint8_t* data, size_t size, const juce::String& fileName)
{
    const auto input = ::memfd_create ("fuzz-input", MFD_CLOEXEC);
    const auto output = ::memfd_create ("fuzz-output", MFD_CLOEXEC);
    auto decoded = false;
    if (input >= 0 && output >= 0 && ::write (input, data, size) == (ssize_t) size)
        decoded = decoderWorker::decodeToFile (input, output, fileName.toRawUTF8(), SampleCache::maxSampleSeconds, {}).ok != 0;
    for (const auto descriptor : { input, output })
        if (descriptor >= 0)
            ::close (descriptor);
    return decoded;
}

/** The file names the first byte of an audio fuzz input picks from. */
inline const juce::StringArray& audioFuzzNames()
{
    static const juce::StringArray names { "fuzz.wav", "fuzz.aif", "fuzz.flac", "fuzz.ogg", "fuzz.mp3", "fuzz.opus", "fuzz.m4a", "fuzz.caf" };
    return names;
}

/** One audio fuzz input: the first byte picks the file name (its value modulo the names) and
    the route (the quotient: 0 a pad load, 1 a download, 2 FFmpeg alone as the decoder process
    runs it); the rest are the
    file's bytes. True when the bytes decoded to audio. */
inline bool readAudioFuzzInput (const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return false;
    const auto& names = audioFuzzNames();
    const auto& name = names[data[0] % names.size()];
    switch ((data[0] / names.size()) % 3)
    {
        case 0:
            return decodeAudioFile (data + 1, size - 1, name);
        case 1:
            return decodeAudioBlock (data + 1, size - 1, name, false);
        default:
            return decodeInDecoder (data + 1, size - 1, name);
    }
}
} // namespace tulo::fuzz
