#include "engine/cache/SampleFileDecoder.h"

#include "engine/cache/ReaderLimits.h"
#include "sampleproc/FfmpegDecode.h"
#include "sampleproc/FileTypes.h"
#include "sampleproc/GuardedAudioReader.h"

#include <new>
#include <vector>

namespace tulo::sampleFileDecoder
{
namespace
{
    Decoded failure (const juce::String& error)
    {
        Decoded decoded;
        decoded.error = error;
        return decoded;
    }

    juce::String limitText (double maxSeconds)
    {
        return "Sample exceeds " + juce::String (static_cast<juce::int64> (maxSeconds)) + "s limit";
    }

    /** Only WAV and AIFF are read by the framework: JUCE's MP3 reader keeps the encoder's
        priming, so a hit would start late, and its FLAC and Ogg readers size their buffers by
        a header's claim. Those go to FFmpeg, which drops priming and grows with what it
        decodes. */
    bool readsExactly (const juce::AudioFormat& format)
    {
        return guardedAudio::isUncompressed (format);
    }

    /** The exact formats in the order they are asked: the extension's first. */
    std::vector<juce::AudioFormat*> candidates (const juce::String& nameOrPath, const juce::AudioFormatManager& formats)
    {
        std::vector<juce::AudioFormat*> list;
        const auto name = nameOrPath.fromLastOccurrenceOf ("/", false, false);
        auto* named = name.containsChar ('.') ? formats.findFormatForFileExtension (name.fromLastOccurrenceOf (".", true, false)) : nullptr;
        if (named != nullptr && readsExactly (*named))
            list.push_back (named);
        for (auto* format : formats)
            if (format != named && readsExactly (*format))
                list.push_back (format);
        return list;
    }
} // namespace

std::unique_ptr<juce::AudioFormatReader> createExactReader (std::unique_ptr<juce::InputStream>& stream, const juce::AudioFormatManager& formats,
                                                            const juce::String& nameOrPath, juce::String* refusal)
{
    return guardedAudio::createReader (stream, candidates (nameOrPath, formats), refusal);
}

namespace
{
    Decoded readAll (juce::AudioFormatReader& reader, const juce::String& name, juce::int64 fileBytes, juce::int64 dataOffset, double maxSeconds)
    {
        const auto frames = readerLimits::framesPresent (reader, fileBytes, dataOffset);
        if (frames <= 0)
            return failure ("Audio file is empty: " + name);
        if (static_cast<double> (frames) / reader.sampleRate > maxSeconds)
            return failure (limitText (maxSeconds));

        Decoded decoded;
        try
        {
            decoded.buffer = std::make_unique<juce::AudioBuffer<float>> (static_cast<int> (reader.numChannels), static_cast<int> (frames));
        }
        catch (const std::bad_alloc&)
        {
            return failure ("Out of memory");
        }
        if (! reader.read (decoded.buffer.get(), 0, static_cast<int> (frames), 0, true, true))
            return failure ("Could not read audio file: " + name);
        decoded.rate = reader.sampleRate;
        // A file cut short (a copy or a recording that stopped) keeps what it holds, and says so.
        if (frames < reader.lengthInSamples)
            decoded.notice = shorterThanItsHeaderText (name);
        return decoded;
    }

    Decoded decodeWithFfmpeg (const juce::File& file, double maxSeconds)
    {
        const auto name = file.getFileName();
        auto result = ffmpegDecode::decodeFile (file, maxSeconds);
        if (result.ok && result.buffer != nullptr)
        {
            Decoded decoded;
            decoded.buffer = std::move (result.buffer);
            decoded.rate = result.sampleRate;
            return decoded;
        }

        // The decoder's own words where they tell the user something; its guesses about
        // bytes that are no sound at all read as one plain message.
        const auto& error = result.error;
        if (error.startsWith ("Sample exceeds") || error == "Out of memory" || error == "Access denied" || error == "No audio stream")
            return failure (error);
        if (error == "No audio decoded")
            return failure ("Audio file is empty: " + name);
        if (error == "File not found")
            return failure ("File not found: " + name);
        if (error == "Not a regular file")
            return failure ("Not a regular file: " + name);
        return failure ("Could not read audio file: " + name);
    }
} // namespace

juce::String refusalFor (const juce::File& file, const juce::String& missingText)
{
    switch (fileTypes::pathKind (file))
    {
        case fileTypes::PathKind::regular:
            return {};
        case fileTypes::PathKind::special:
            return "Not a regular file: " + file.getFileName();
        case fileTypes::PathKind::missing:
        case fileTypes::PathKind::folder:
            break;
    }
    return missingText + file.getFileName();
}

juce::String shorterThanItsHeaderText (const juce::String& fileName)
{
    return fileName + " is shorter than its header says";
}

Decoded decode (const juce::File& file, const juce::AudioFormatManager& formats, double maxSeconds)
{
    if (const auto refusal = refusalFor (file); refusal.isNotEmpty())
        return failure (refusal);

    // Messages name the file: its folders say nothing the user does not know.
    const auto name = file.getFileName();
    std::unique_ptr<juce::InputStream> stream = file.createInputStream();
    if (stream == nullptr)
        return failure ("Could not read audio file: " + name);

    const auto fileBytes = stream->getTotalLength();
    const auto dataOffset = readerLimits::audioDataOffset (*stream);
    juce::String refusal;
    auto reader = createExactReader (stream, formats, file.getFullPathName(), &refusal);
    if (refusal.isNotEmpty())
        return failure ("Could not read audio file: " + name);
    if (reader == nullptr)
        return decodeWithFfmpeg (file, maxSeconds);
    if (! readerLimits::isPlausible (*reader))
        return failure ("Could not read audio file: " + name);

    // More than two channels are folded to stereo by FFmpeg's standard downmix, whichever
    // container they came in.
    if (reader->numChannels > 2)
    {
        reader.reset();
        return decodeWithFfmpeg (file, maxSeconds);
    }
    return readAll (*reader, name, fileBytes, dataOffset, maxSeconds);
}
} // namespace tulo::sampleFileDecoder
