/*
 * Renders an engine block by block without an audio device. `render` cuts a request into device
 * blocks, `processBlock` works out how many engine samples each one needs, and `renderEngine`
 * makes them with the MIDI and transport due. `engineRendered` is the clock that MIDI and the host
 * script follow, while `devicePosition` counts output. `prepare` comes before any rendering, as it
 * sizes the buffers and zeroes both.
 */
#include "support/OfflineHarness.h"

#include <algorithm>
#include <cmath>

namespace tulo::test
{
OfflineHarness::OfflineHarness (AudioEngine& engineToDrive, Options optionsToUse)
    : engine (engineToDrive), options (optionsToUse)
{
}

void OfflineHarness::prepare()
{
    const auto ratio = options.engineRate / options.deviceRate;
    converting = std::abs (ratio - 1.0) >= 1.0e-12;
    // The most engine samples one device block can ask for, with 16 to spare: 128 samples at 48000
    // from an engine at 26040 need 69.44, so 70 + 16 = 86.
    engineBlock = converting ? static_cast<int> (std::ceil (options.deviceBlock * ratio)) + 16 : options.deviceBlock;

    engine.prepare (options.engineRate, engineBlock);
    router.prepare (options.engineRate, engineBlock);
    const auto channels = juce::jmax (2, options.outputChannels);
    engineBuffer.setSize (channels, engineBlock);
    chunkMidi.ensureSize (4096);

    converter.setMode (SampleRateConverter::Mode::bandLimitedHold);
    if (converting)
    {
        converter.prepare (options.engineRate, options.deviceRate, channels, options.deviceBlock);
        converter.reset();
    }
    devicePosition = 0;
    engineRendered = 0;
    // The queue itself is kept, so preparing again plays the same messages from the start.
    nextMidi = 0;
}

void OfflineHarness::addMidi (const juce::MidiMessage& message, juce::int64 deviceSample)
{
    // The engine runs ahead of the device by what the converter holds: MIDI is timed in
    // engine samples so that it lands where the device hears it.
    const auto at = static_cast<juce::int64> (std::floor (deviceSample * options.engineRate / options.deviceRate));
    // The search starts past the messages already played, so a late one still goes out with the
    // next chunk. Equal times keep the order in which they were added.
    auto position = pendingMidi.begin() + static_cast<std::ptrdiff_t> (nextMidi);
    while (position != pendingMidi.end() && position->first <= at)
        ++position;
    pendingMidi.insert (position, { at, message });
}

juce::AudioBuffer<float> OfflineHarness::render (int numSamples)
{
    juce::AudioBuffer<float> out (juce::jmax (2, options.outputChannels), numSamples);
    out.clear();
    juce::AudioBuffer<float> block (out.getNumChannels(), options.deviceBlock);
    for (int done = 0; done < numSamples; done += options.deviceBlock)
    {
        const auto n = juce::jmin (options.deviceBlock, numSamples - done);
        // A view of the first `n` samples, so the last block may be short: 300 samples in blocks
        // of 128 go as 128, 128 and 44.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
        processBlock (view);
        for (int c = 0; c < out.getNumChannels(); ++c)
            out.copyFrom (c, done, view, c, 0, n);
    }
    return out;
}

void OfflineHarness::processBlock (juce::AudioBuffer<float>& out)
{
    const auto n = out.getNumSamples();
    if (! converting)
    {
        renderEngine (out, n);
    }
    else
    {
        // The cap keeps the view within `engineBuffer`, which holds `engineBlock` samples.
        const auto needed = juce::jmin (converter.getInputNeeded (n), engineBlock);
        juce::AudioBuffer<float> engineView (engineBuffer.getArrayOfWritePointers(), engineBuffer.getNumChannels(), needed);
        renderEngine (engineView, needed);

        // Each bus is a stereo pair, so its one bit becomes two: bus 1 sets bits 2 and 3. The 32
        // buses fill all 64 bits, hence the wide type.
        std::uint64_t channelBits = 0;
        const auto buses = engine.getActiveBusMask();
        for (int bus = 0; bus < 32; ++bus)
            if ((buses >> bus) & 1u)
                channelBits |= std::uint64_t { 3 } << (2 * bus);
        converter.process (engineView, needed, out, n, channelBits);
        for (int c = converter.getNumChannels(); c < out.getNumChannels(); ++c)
            out.clear (c, 0, n);
    }
    devicePosition += n;
}

void OfflineHarness::renderEngine (juce::AudioBuffer<float>& target, int numSamples)
{
    const auto scale = options.engineRate / options.deviceRate;
    for (int done = 0; done < numSamples; done += engineBlock)
    {
        const auto m = juce::jmin (engineBlock, numSamples - done);
        juce::AudioBuffer<float> chunk (target.getArrayOfWritePointers(), target.getNumChannels(), done, m);

        chunkMidi.clear();
        const auto chunkStart = engineRendered;
        while (nextMidi < pendingMidi.size() && pendingMidi[nextMidi].first < chunkStart + m)
        {
            // A message whose time has passed lands on the chunk's first sample. One at 2604 in a
            // chunk that starts at 2580 gets offset 24.
            const auto offset = static_cast<int> (std::max<juce::int64> (0, pendingMidi[nextMidi].first - chunkStart));
            chunkMidi.addEvent (pendingMidi[nextMidi].second, offset);
            ++nextMidi;
        }

        if (hostScript)
            engine.useHostTransport (hostScript (static_cast<juce::int64> (std::floor (chunkStart / scale))));
        else
            engine.useInternalTransport();
        engine.renderBlock (chunk, chunkMidi);
        engineRendered += m;
    }
}

bool OfflineHarness::writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // JUCE's file stream opens an existing file at its end, so an old one must go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream once it has been made. Releasing it only after the null check
    // lets the failure path still free it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace tulo::test
