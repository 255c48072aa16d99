#pragma once

// The readers of outside files, each from raw bytes, as the fuzz targets and the hostile-file
// replay test call them. Each returns whether the reader accepted the bytes; a refusal is a
// normal answer, only a crash, a hang or a huge allocation is a fault.

#include "diskimage/HfeImage.h"
#include "diskimage/SequenceRegion.h"
#include "diskimage/Sp12Image.h"
#include "engine/AudioEngine.h"
#include "midi/MappingDocument.h"
#include "project/document/LegacyProjectImport.h"
#include "project/format/ContainerReader.h"
#include "project/format/ProjectManifest.h"
#include "sampleproc/SndfileAudioFormat.h"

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

/** An audio file's bytes under a file name that picks the format, as a pad load decodes them. */
inline bool decodeAudioFile (const std::uint8_t* data, size_t size, const juce::String& fileName, bool useFfmpeg)
{
    juce::AudioFormatManager formats;
    formats.registerFormat (new SndfileAudioFormat (SampleCache::maxSampleSeconds), true);
    const auto decoded = AudioEngine::decodeAudioBlock (juce::MemoryBlock (data, size), fileName, useFfmpeg, formats);
    return decoded.error.isEmpty() && decoded.buffer != nullptr;
}
} // namespace tulo::fuzz
