#pragma once

#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace tulo::test
{
/** A fresh folder for a test's files, deleted afterwards. */
struct ExportFolder
{
    juce::File folder = createUniqueTemporaryFolder ("tulo-export");
    ~ExportFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    /** Every file in the folder, temporaries included. */
    int fileCount() const { return folder.getNumberOfChildFiles (juce::File::findFiles); }
};

/** A decoded WAV file: its samples as floats and as the integers the file holds. */
struct DecodedWav
{
    bool ok = false;
    double rate = 0.0;
    int bits = 0;
    int channels = 0;
    juce::AudioBuffer<float> audio;
    std::vector<std::vector<int>> integers; // per channel, shifted back to the file's range
};

inline DecodedWav decodeWav (const juce::File& file)
{
    DecodedWav decoded;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return decoded;
    decoded.ok = true;
    decoded.rate = reader->sampleRate;
    decoded.bits = static_cast<int> (reader->bitsPerSample);
    decoded.channels = static_cast<int> (reader->numChannels);
    const auto frames = static_cast<int> (reader->lengthInSamples);
    decoded.audio.setSize (decoded.channels, frames);
    reader->read (&decoded.audio, 0, frames, 0, true, true);

    std::vector<std::vector<int>> raw ((size_t) decoded.channels, std::vector<int> ((size_t) frames));
    std::vector<int*> pointers;
    for (auto& channel : raw)
        pointers.push_back (channel.data());
    reader->read (pointers.data(), decoded.channels, 0, frames, false);
    for (auto& channel : raw)
        for (auto& value : channel)
            value >>= (32 - decoded.bits);
    decoded.integers = std::move (raw);
    return decoded;
}

/** Limits the size of every file this process writes, as a full disk would, while alive;
    writes past the limit fail with EFBIG instead of raising SIGXFSZ. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
};
} // namespace tulo::test
