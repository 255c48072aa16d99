/*
 * Plays clicks on the beats of a moving transport, as a four-click count-in or as a single
 * preview. setSound builds a complete sound, publishes it through an atomic pointer and passes the
 * previous one to the release list; render loads that pointer once per call and starts every click
 * on the same voice. Synthesised sounds are made for the engine rate, so prepare stores the rate
 * before it reloads the sound. Count-in and preview requests arrive as flags, which render takes
 * and clears once it has a usable sound.
 */
#include "engine/Metronome.h"

#include "ResourceTable.h"
#include "engine/cache/SampleFileDecoder.h"

#include <cmath>

namespace tulo
{
Metronome::Metronome (const RenderCounters* counters) : retired (counters)
{
}

// The click spacing in quarter notes, the unit of ppqPosition: in 4/4 the rates 0 to 3 give 2, 4,
// 8 and 16 clicks a bar. An unknown rate counts as quarters.
double Metronome::beatUnit (int rate) noexcept
{
    switch (rate)
    {
        case 0: return 2.0;
        case 2: return 0.5;
        case 3: return 0.25;
        default: return 1.0;
    }
}

void Metronome::prepare (double newRate)
{
    engineRate = newRate;
    voice.prepare (newRate > 0.0 ? newRate : 44100.0);
    voice.reset();
    // A count-in under way is dropped, since its remaining distance was counted in samples of the
    // old rate.
    clicksLeft = 0;
    samplesToNext = 0;
    reloadSound();
}

juce::String Metronome::getSoundName() const
{
    const juce::ScopedLock sl (nameLock);
    return soundName;
}

void Metronome::setCustomFolder (const juce::File& folder)
{
    customFolder = folder;
}

// An empty File means no folder is set; importCustomSound refuses to write then.
juce::File Metronome::customFile() const
{
    return customFolder == juce::File() ? juce::File() : customFolder.getChildFile (customFileName);
}

void Metronome::setSound (const juce::String& name)
{
    {
        const juce::ScopedLock sl (nameLock);
        soundName = name;
    }

    // A new sound every time: the one the voice may be playing is never rewritten.
    auto fresh = build (name);
    // Published before the old sound is retired: a render that begins after the release stamp is
    // taken must already find the new pointer.
    published.store (fresh.get(), std::memory_order_release);
    auto old = std::move (owned);
    owned = std::move (fresh);
    if (old != nullptr)
    {
        // The address is taken before `old` moves into the list. The guard only compares it with
        // the voice's buffer, so a click that still sounds keeps its samples beyond the grace
        // time.
        const auto* oldBuffer = &old->buffer;
        retired.retire (std::move (old), [this, oldBuffer]
                        { return voice.isSounding() && voice.getBuffer() == oldBuffer; });
    }
}

std::unique_ptr<MetronomeSound> Metronome::build (const juce::String& name) const
{
    if (name == "sine" || name == "square" || name == "noise")
        return synthesise (name, engineRate);

    // A missing or undecodable custom file falls through to the built-in click.
    if (name == "custom" && formatManager != nullptr)
    {
        const auto file = customFile();
        if (file.existsAsFile())
            if (auto sound = decodeWav (file.createInputStream(), *formatManager))
                return sound;
    }

    // "default", "classic" and every other name: the built-in click.
    if (formatManager != nullptr)
        if (const auto resource = resources::find (classicResourceName))
            if (auto sound = decodeWav (std::make_unique<juce::MemoryInputStream> (resource.data, resource.size, false), *formatManager))
                return sound;

    // An empty sound instead of null, so callers always get an object; render returns early when
    // it has no samples.
    return std::make_unique<MetronomeSound>(); // no click
}

std::unique_ptr<MetronomeSound> Metronome::synthesise (const juce::String& name, double sampleRate)
{
    const auto sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    const auto length = juce::jmax (1, static_cast<int> (sr * 0.03));
    // At 48000 Hz the click has 1440 samples and each fade 48. Half the length is the limit, so
    // the fades never overlap; a one-sample click gets fade 0, which the checks below keep out of
    // the divisions.
    const auto fade = juce::jmin (juce::jmax (1, static_cast<int> (sr * 0.001)), length / 2);

    auto sound = std::make_unique<MetronomeSound>();
    sound->buffer.setSize (1, length);
    sound->sampleRate = sr;
    auto* samples = sound->buffer.getWritePointer (0);

    // The fixed seed makes the noise click identical on every build.
    std::uint64_t state = 0x5EED5EED;
    constexpr std::uint64_t mask48 = (std::uint64_t { 1 } << 48) - 1;
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sr;
        const auto envelope = std::exp (-80.0 * t);
        const auto sine = std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t);
        double wave = sine;
        if (name == "square")
        {
            wave = sine >= 0.0 ? 1.0 : -1.0;
        }
        else if (name == "noise")
        {
            state = (state * 0x5DEECE66Dull + 11) & mask48;
            // The upper 32 of the 48 state bits are scaled to the range from -1 up to, but not
            // including, 1.
            wave = 2.0 * static_cast<double> (static_cast<std::uint32_t> (state >> 16)) * (1.0 / 4294967296.0) - 1.0;
        }

        double edge = 1.0;
        if (fade > 0 && i < fade)
            edge = static_cast<double> (i) / fade;
        else if (fade > 0 && i >= length - fade)
            edge = static_cast<double> (length - i) / fade;
        samples[i] = static_cast<float> (wave * envelope * edge * 0.8);
    }
    return sound;
}

std::unique_ptr<MetronomeSound> Metronome::decodeWav (std::unique_ptr<juce::InputStream> stream, juce::AudioFormatManager& formats)
{
    if (stream == nullptr)
        return {};
    auto reader = sampleFileDecoder::createReader (stream, formats);
    if (reader == nullptr || reader->lengthInSamples < 1)
        return {};

    const auto readerRate = reader->sampleRate > 0.0 ? reader->sampleRate : 44100.0;
    // At most one second is kept: a three-second file at 48000 Hz gives 48000 samples. The limit
    // is applied as a 64-bit value, before the cast to int.
    const auto samples = static_cast<int> (juce::jmin<juce::int64> (reader->lengthInSamples, juce::jmax<juce::int64> (1, static_cast<juce::int64> (readerRate))));
    const auto channels = juce::jmax (1, static_cast<int> (reader->numChannels));

    auto sound = std::make_unique<MetronomeSound>();
    sound->buffer.setSize (channels, samples);
    sound->buffer.clear();
    if (! reader->read (&sound->buffer, 0, samples, 0, true, true))
        return {};
    sound->sampleRate = readerRate;
    return sound;
}

// Stores at most the first second of `source` as a 16-bit WAV. Decoding comes first, so an
// unreadable source leaves the existing custom file alone. The sound in use does not change here;
// that takes another setSound.
bool Metronome::importCustomSound (const juce::File& source, juce::AudioFormatManager& formats)
{
    const auto target = customFile();
    if (target == juce::File() || ! source.existsAsFile())
        return false;

    auto sound = decodeWav (source.createInputStream(), formats);
    if (sound == nullptr || sound->buffer.getNumSamples() < 1)
        return false;

    if (! target.getParentDirectory().createDirectory())
        return false;

    // The temporary file lies beside the target, so the folder must exist by now. An early return
    // deletes it and leaves the target as it was.
    juce::TemporaryFile temporary (target);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 32768);
        if (! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sound->sampleRate, (unsigned int) sound->buffer.getNumChannels(), 16, {}, 0));
        if (writer == nullptr)
            return false;
        // Released only after the writer exists: when createWriterFor fails, the stream is still
        // ours to delete.
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer (sound->buffer, 0, sound->buffer.getNumSamples()))
            return false;
        // Destroying the writer completes the WAV header and closes the file, which must happen
        // before it replaces the target.
        writer.reset();
    }
    return temporary.overwriteTargetFileWithTemporary();
}

//==============================================================================
void Metronome::startClick (float level, float pitch, const MetronomeSound& sound) noexcept
{
    // Sustain 0 lets the click die away by itself; nothing here sends a note-off.
    EnvelopeSettings envelope;
    envelope.attackTime = 0;
    envelope.decayTime = 31;
    envelope.sustainLevel = 0;
    envelope.releaseTime = 0;
    voice.start (&sound.buffer, level, -1, pitch, envelope, FilterSettings {}, VoiceSettings {}, nullptr, sound.sampleRate,
                 false, -1, false);
}

void Metronome::render (juce::AudioBuffer<float>& target, const TransportState& transport, int n, double sampleRate,
                        bool recordArmed, bool offline) noexcept
{
    // Loaded once, so all clicks of this block use the same sound even if setSound publishes
    // another meanwhile.
    const auto* sound = published.load (std::memory_order_acquire);
    if (sound == nullptr || sound->buffer.getNumSamples() < 1 || sampleRate <= 0.0 || n <= 0)
        return;
    n = juce::jmin (n, target.getNumSamples());

    const auto mode = getMode();
    const auto clicking = ((mode == 2 && transport.playing) || (mode == 1 && recordArmed)) && ! offline;
    // A NaN would pass through jlimit, so a non-finite gain is made 0 first.
    const auto gain = juce::jlimit (0.0f, 1.0f, std::isfinite (getGain()) ? getGain() : 0.0f);
    const auto accented = juce::jlimit (0.0f, 1.0f, gain * 1.15f);

    int rendered = 0;
    // Mixes the voice up to `offset`. Called before each start, so the previous click sounds right
    // up to the sample where the next begins.
    const auto renderTo = [&] (int offset)
    {
        if (offset > rendered)
        {
            voice.render (target, rendered, offset - rendered);
            rendered = offset;
        }
    };

    const auto tempo = transport.bpm;
    const auto position = transport.ppqPosition;
    if (clicking && transport.playing && tempo > 0.0 && std::isfinite (tempo) && std::isfinite (position))
    {
        const auto unit = beatUnit (getRate());
        // The bar length in quarter notes: 6/8 gives 3. Bars are counted from position 0.
        const auto bar = transport.timeSigDenominator > 0 ? transport.timeSigNumerator * 4.0 / transport.timeSigDenominator : 4.0;
        const auto end = position + tempo / 60.0 * n / sampleRate;
        // At 120 bpm, 48000 Hz and n = 512, a block from 3.99 ends near 4.0113; beat 4 lands at
        // sample 240 and, in 4/4, is accented. A beat exactly at `end` belongs to the next block.
        for (auto k = std::ceil (position / unit - 1.0e-9); k * unit < end; k += 1.0)
        {
            const auto beat = k * unit;
            if (beat < position)
                continue;
            const auto offset = static_cast<int> (juce::jlimit<long long> (0, n - 1, std::llround ((beat - position) * (60.0 / tempo) * sampleRate)));
            renderTo (offset);
            const auto bars = beat / bar;
            const auto barStart = bar > 0.0 && std::abs (bars - std::round (bars)) < 1.0e-6;
            startClick (barStart ? accented : gain, barStart ? 12.0f : 0.0f, *sound);
        }
    }

    if (countInRequested.exchange (false, std::memory_order_acq_rel))
    {
        clicksLeft = 4;
        samplesToNext = 0;
    }
    // Comes after the request is taken, so a count-in asked for during clicking or an export is
    // dropped rather than played later.
    if (clicking || offline)
        clicksLeft = 0;

    // An offline render is an export: a preview there would be printed into the file.
    if (previewRequested.exchange (false, std::memory_order_acq_rel) && ! offline)
        startClick (gain, 0.0f, *sound);

    while (clicksLeft > 0)
    {
        // The distance carries over between blocks: at 48000 Hz the clicks are 24000 samples
        // apart, whatever the tempo, and a 512-sample block that starts one leaves 23488.
        if (samplesToNext >= n)
        {
            samplesToNext -= n;
            break;
        }
        const auto offset = juce::jmax (rendered, samplesToNext);
        renderTo (offset);
        const auto first = clicksLeft == 4;
        startClick (first ? accented : gain, first ? 12.0f : 0.0f, *sound);
        --clicksLeft;
        samplesToNext = offset + static_cast<int> (0.5 * sampleRate);
    }

    // Runs even when no click started, so a click from an earlier block rings out after the
    // transport stops.
    renderTo (n);
}
} // namespace tulo
