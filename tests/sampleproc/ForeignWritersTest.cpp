/*
 * Holds soxFileBytes to the output of an installed sox, byte for byte. For each layout sox writes
 * a tone as WAV and converts it to the target file, while the same tone, read back through JUCE,
 * goes to soxFileBytes. Without sox the test is skipped.
 */
#include "sampleproc/ForeignWriters.h"
#include "sampleproc/MediaFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace tulo::test;

namespace
{
// A default File, when neither path exists, is what the test takes as the sign to skip.
juce::File soxProgram()
{
    for (const auto* path : { "/usr/bin/sox", "/usr/local/bin/sox" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);
    return {};
}

/** The samples of a WAV file, as the framework reads them; none when it cannot. */
juce::AudioBuffer<float> asStored (const juce::File& wav)
{
    juce::WavAudioFormat format;
    // The reader takes over the released stream, and true has it deleted if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}
} // namespace

TEST (ForeignWriters, TheSoxLayoutsAreTheBytesSoxWrites)
{
    const auto sox = soxProgram();
    if (sox == juce::File())
        GTEST_SKIP() << "sox is not installed (Debian package sox): its headers go unchecked against it";

    // Gives an empty string on success and otherwise sox's own output, so a failed ASSERT_EQ
    // against "" shows what sox complained about.
    const auto runSox = [&sox] (const juce::String& arguments)
    {
        juce::ChildProcess run;
        juce::StringArray command { sox.getFullPathName() };
        command.addTokens (arguments, " ", "");
        if (! run.start (command))
            return juce::String ("sox did not start");
        const auto output = run.readAllProcessOutput();
        run.waitForProcessToFinish (20000);
        return run.getExitCode() == 0 ? juce::String() : output;
    };

    MediaFolder media;
    const struct
    {
        SoxLayout layout;
        const char* inputEncoding;
        const char* output;
        const char* outputEncoding;
    } cases[] = {
        { SoxLayout::float64Wav, "-e floating-point -b 32", "out.wav", "-e floating-point -b 64" },
        { SoxLayout::float64Aifc, "-e floating-point -b 32", "out.aifc", "-e floating-point -b 64" },
        { SoxLayout::float32Aifc, "-e floating-point -b 32", "out.aifc", "-e floating-point -b 32" },
        { SoxLayout::int16Aifc, "-e signed-integer -b 16", "out.aifc", "-e signed-integer -b 16" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.output) + " " + c.outputEncoding);
        // sox's own tone, at a depth that holds exactly what the converted file holds.
        const auto input = media.file ("in.wav");
        const auto output = media.file (c.output);
        // Three cases share the name out.aifc, so the old files go first; a leftover must not pass
        // for new output.
        input.deleteFile();
        output.deleteFile();
        // -D switches off dithering, which would otherwise add noise to the samples.
        ASSERT_EQ (runSox ("-D -n -r 44100 -c 2 " + juce::String (c.inputEncoding) + " " + input.getFullPathName() + " synth 1001s sine 440 vol 0.5"), "");
        ASSERT_EQ (runSox ("-D " + input.getFullPathName() + " " + c.outputEncoding + " " + output.getFullPathName()), "");

        juce::MemoryBlock written;
        ASSERT_TRUE (output.loadFileAsData (written));
        const auto tone = asStored (input);
        // asStored returns an empty buffer for a file it cannot read, and this catches it before
        // the comparison.
        ASSERT_GT (tone.getNumSamples(), 0);
        EXPECT_EQ (soxFileBytes (c.layout, tone, 44100.0), written);
    }
}
