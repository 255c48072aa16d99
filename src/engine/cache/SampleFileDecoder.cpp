#include "engine/cache/SampleFileDecoder.h"

#include "sampleproc/DecodeBudget.h"
#include "sampleproc/FfmpegDecode.h"
#include "sampleproc/FileTypes.h"
#include "sampleproc/SndfileAudioFormat.h"

#include <new>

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

    Decoded decodeWithFfmpeg (const juce::File& file, double maxSeconds, const juce::String& why)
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
        // bytes that are no sound at all read as one plain message, with what libsndfile
        // made of them.
        const auto& error = result.error;
        if (result.overBudget)
            return failure (couldNotReadText (name, decodeBudget::overBudgetReason));
        if (result.decoderFault)
            return failure (couldNotReadText (name, error));
        if (error.startsWith ("Sample exceeds") || error == "Out of memory" || error == "Access denied")
            return failure (error);
        // A file with no sound at all (a silent video) says so; a sound file libsndfile
        // knew but could not read names its reason.
        if (error == "No audio stream" && (why.isEmpty() || why.startsWith ("Format not recognised")))
            return failure (error);
        if (error == "No audio decoded")
            return failure ("Audio file is empty: " + name);
        if (error == "File not found")
            return failure ("File not found: " + name);
        if (error == "Not a regular file")
            return failure ("Not a regular file: " + name);
        return failure (couldNotReadText (name, why));
    }
} // namespace

juce::String couldNotReadText (const juce::String& name, const juce::String& why)
{
    return "Could not read audio file: " + name + (why.isNotEmpty() ? " (" + why + ")" : juce::String());
}

std::unique_ptr<juce::AudioFormatReader> createReader (std::unique_ptr<juce::InputStream>& stream, const juce::AudioFormatManager& formats,
                                                       Refusal* refusal)
{
    Refusal found;
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (stream != nullptr)
    {
        const auto start = stream->getPosition();
        for (auto* format : formats)
        {
            if (auto* sndfile = dynamic_cast<SndfileAudioFormat*> (format))
            {
                juce::String why;
                auto kind = SndfileAudioFormat::Refusal::unread;
                reader = sndfile->createReader (stream, why, &kind);
                if (reader == nullptr && found.why.isEmpty())
                    found = { why, kind != SndfileAudioFormat::Refusal::unread, kind == SndfileAudioFormat::Refusal::tooLong };
                if (reader != nullptr || found.pastABound)
                    break;
            }
            else
            {
                // Only the program's own bytes meet a framework reader (see the managers).
                reader.reset (format->createReaderFor (stream.get(), false));
                if (reader != nullptr)
                {
                    stream.release(); // the reader owns it now
                    break;
                }
            }
            stream->setPosition (start);
        }
    }
    if (reader != nullptr)
        found = {};
    if (refusal != nullptr)
        *refusal = found;
    return reader;
}

Decoded readWhole (juce::AudioFormatReader& reader, const juce::String& name, double maxSeconds)
{
    // The reader's length is one it has proved: held to the bytes present, or decoded.
    const auto frames = reader.lengthInSamples;
    if (frames <= 0)
        return failure ("Audio file is empty: " + name);
    if (static_cast<double> (frames) / reader.sampleRate > maxSeconds)
        return failure (limitText (maxSeconds));
    if (! decodeBudget::fits (frames, static_cast<int> (reader.numChannels)))
        return failure (couldNotReadText (name, decodeBudget::overBudgetReason));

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
        return failure (couldNotReadText (name, readerFoundNonFiniteSamples (reader) ? "samples that are not finite" : ""));
    decoded.rate = reader.sampleRate;
    // A file cut short (a copy or a recording that stopped) keeps what it holds, and says so.
    if (readerFileIsCutShort (reader))
        decoded.notice = shorterThanItsHeaderText (name);
    return decoded;
}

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
        return failure (couldNotReadText (name));

    Refusal refusal;
    auto reader = createReader (stream, formats, &refusal);
    if (refusal.tooLong)
        return failure (limitText (maxSeconds));
    if (refusal.pastABound)
        return failure (couldNotReadText (name, refusal.why));
    stream.reset();
    if (reader == nullptr)
        return decodeWithFfmpeg (file, maxSeconds, refusal.why);

    // More than two channels are folded to stereo by FFmpeg's standard downmix, whichever
    // container they came in.
    if (reader->numChannels > 2)
    {
        reader.reset();
        return decodeWithFfmpeg (file, maxSeconds, {});
    }
    return readWhole (*reader, name, maxSeconds);
}
} // namespace tulo::sampleFileDecoder
