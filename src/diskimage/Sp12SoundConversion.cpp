/*
 * Converts one pad's audio and settings into an SP-1200 sound. The pad's region is cut out, mixed
 * to mono, resampled so that its pitch is part of the samples' rate, and turned into disk words;
 * tuning or decay, level, channel and loop follow. A pad that yields no sound is marked skipped
 * and one over the word limit too long, while smaller losses are tallied in counts that the caller
 * can add up over a kit.
 */
#include "diskimage/Sp12SoundConversion.h"

#include "diskimage/DiskConversion.h"
#include "diskimage/DiskLevels.h"
#include "diskimage/SpModeBudget.h"
#include "engine/StockKit.h"
#include "engine/convert/BufferResampler.h"
#include "state/Identifiers.h"

#include <cmath>
#include <limits>

namespace tulo::sp1200
{
namespace
{
    constexpr double spRate = project::SpModeBudget::spRate;

    /** Halves away from zero; 0 for a value that is not finite or does not fit 32 bits. */
    juce::int64 roundedIndex (double x)
    {
        if (! std::isfinite (x) || std::abs (x) >= 2147483647.0)
            return 0;
        return static_cast<juce::int64> (std::round (x));
    }

    // The fallback covers a missing property only; one that is present is converted as it stands.
    double numberOf (const juce::ValueTree& node, const juce::Identifier& id, double fallback)
    {
        const auto* value = node.getPropertyPointer (id);
        return value != nullptr ? static_cast<double> (*value) : fallback;
    }

    // The caller keeps start and length inside the buffer. With two or more channels the result is
    // the mean of the first two, and further channels are ignored.
    juce::AudioBuffer<float> monoRegion (const juce::AudioBuffer<float>& audio, int start, int length, Sp12ConversionCounts& counts)
    {
        juce::AudioBuffer<float> mono (1, length);
        mono.clear();
        if (audio.getNumChannels() < 2)
        {
            // A buffer flagged as cleared is silent, and `mono` already holds zeros, so the copy
            // can be left out.
            if (! audio.hasBeenCleared())
                mono.copyFrom (0, 0, audio, 0, start, length);
            return mono;
        }
        ++counts.stereoSummed;
        const auto* left = audio.getReadPointer (0, start);
        const auto* right = audio.getReadPointer (1, start);
        auto* out = mono.getWritePointer (0);
        float inPeak = 0.0f, outPeak = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            out[i] = (left[i] + right[i]) * 0.5f;
            inPeak = std::max ({ inPeak, std::abs (left[i]), std::abs (right[i]) });
            outPeak = std::max (outPeak, std::abs (out[i]));
        }
        // Counts a sum that falls below a tenth of the louder input: left 0.5 with right -0.45
        // gives 0.025, under the limit of 0.05. Silent input is not counted.
        if (inPeak > 0.0f && outPeak < inPeak * 0.1f)
            ++counts.stereoCancels;
        return mono;
    }

    // Drops other characters rather than replacing them, so "Café" becomes "Caf".
    juce::String printableOnly (const juce::String& text)
    {
        juce::String kept;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (const auto c = p.getAndAdvance(); c >= 0x20 && c <= 0x7E)
                kept += juce::String::charToString (c);
        return kept;
    }
} // namespace

// Adds field by field, so a new counter needs its own line here or it is missing from the kit's
// totals.
void Sp12ConversionCounts::add (const Sp12ConversionCounts& other)
{
    centsRounded += other.centsRounded;
    stereoSummed += other.stereoSummed;
    stereoCancels += other.stereoCancels;
    decayDropped += other.decayDropped;
    channelsClamped += other.channelsClamped;
    loopsDropped += other.loopsDropped;
    levelProvisional += other.levelProvisional;
    tinyPadsSkipped += other.tinyPadsSkipped;
    resampleFailed += other.resampleFailed;
}

// The entry's own buffer goes before the live one. The result is borrowed and may be null.
const juce::AudioBuffer<float>* padEntryAudio (const project::PadAudioRecord& entry)
{
    return entry.audio != nullptr ? entry.audio.get() : entry.liveAudio;
}

// Scales to 16 bits, clears the low four and shifts to offset binary: 0.5 gives 0x4000, then
// 0xC000. Full scale ends at 0xFFF0 and -1.0 at 0x0000. NaN is caught first because clamping would
// let it through to the integer cast.
std::uint16_t sampleToDiskWord (float x)
{
    if (std::isnan (x))
        return 0x8000;
    const auto held = std::clamp (static_cast<double> (x), -1.0, 1.0);
    const auto v = std::clamp (static_cast<int> (std::floor (held * 32768.0 + 0.5)), -32768, 32767);
    return static_cast<std::uint16_t> (((v & 0xFFF0) + 0x8000) & 0xFFFF);
}

// Tries the pad's name, the stock name, then the source. Only the source loses its extension, so a
// dot in a typed name stays.
juce::String sp12SoundName (const juce::ValueTree& padTree, const project::PadAudioRecord& entry, int diskSlot)
{
    auto text = padTree.getProperty (ids::padName).toString();
    if (text.trim().isEmpty())
        text = stockKit::displayNameForPad (padTree);
    if (text.trim().isEmpty())
    {
        const auto source = entry.source.isNotEmpty() ? entry.source : padTree.getProperty (ids::sampleSource).toString();
        const auto display = stockKit::displayNameFor (source);
        text = display.isNotEmpty() ? display : source;
        if (text.containsChar ('.'))
            text = text.upToLastOccurrenceOf (".", false, false);
    }
    // Trimmed again after the cut, which can end on a space: "Tom 1 low" is cut to "Tom 1 " and
    // becomes "Tom 1". If nothing printable is left, the slot label is used.
    text = printableOnly (text).trim().substring (0, 6).trimEnd();
    return text.isNotEmpty() ? text : padSlotLabel (diskSlot);
}

Sp12SoundConversion convertPadToSp12Sound (const juce::ValueTree& padTree, const project::PadAudioRecord& entry, int diskSlot)
{
    Sp12SoundConversion result;
    auto& sound = result.sound;
    auto& counts = result.counts;
    sound.slot = diskSlot;

    const auto* audio = padEntryAudio (entry);
    if (audio == nullptr || audio->getNumSamples() <= 0 || audio->getNumChannels() <= 0)
    {
        result.skipped = true;
        return result;
    }
    sound.name = sp12SoundName (padTree, entry, diskSlot);

    const auto frames = static_cast<juce::int64> (audio->getNumSamples());
    // Points are fractions of the whole buffer: 0.25 of 1000 frames is frame 250. The clamp keeps
    // the region inside the audio.
    const auto at = [&padTree, frames] (const juce::Identifier& id, double fallback)
    { return std::clamp (roundedIndex (numberOf (padTree, id, fallback) * static_cast<double> (frames)), juce::int64 { 0 }, frames); };
    auto start = at (ids::startPoint, 0.0);
    auto end = at (ids::endPoint, 1.0);
    if (end < start)
        std::swap (start, end);
    const auto length = static_cast<int> (end - start);
    if (length <= 3)
    {
        result.skipped = true;
        ++counts.tinyPadsSkipped;
        return result;
    }

    auto mono = monoRegion (*audio, static_cast<int> (start), length, counts);

    // A pitch ratio of 2 doubles the rate and so halves the frames after resampling. Rates within
    // 0.5 Hz of the target are left alone.
    auto rate = entry.engineRate > 0.0 ? entry.engineRate : (entry.sourceRate > 0.0 ? entry.sourceRate : spRate);
    rate *= project::SpModeBudget::padPitchRatio (padTree);
    const auto resample = rate > 0.0 && std::abs (rate - spRate) > 0.5;
    // Both resamplers give ceil (length x to / from) frames: a sound that cannot fit is known
    // before it is rendered, however far down the pad is pitched.
    const auto predicted = resample ? std::ceil (static_cast<double> (length) * spRate / rate) : static_cast<double> (length);
    int count = length;
    // No words are made for such a sound, so `samples` stays null; the predicted count still
    // serves the loop point below and is capped to fit an int.
    if (predicted > static_cast<double> (maxSoundWords))
    {
        result.tooLong = true;
        count = predicted < 2147483647.0 ? static_cast<int> (predicted) : std::numeric_limits<int>::max();
    }
    else
    {
        if (resample)
        {
            // Going down in rate needs the anti-aliased version, since content above the new half
            // rate would otherwise fold back into the sound.
            auto converted = rate > spRate ? resampleBufferAntiAliased (mono, rate, spRate) : resampleBuffer (mono, rate, spRate);
            if (converted == nullptr)
            {
                result.skipped = true;
                ++counts.resampleFailed;
                return result;
            }
            mono = std::move (*converted);
        }
        count = mono.getNumSamples();
        // Checked again because resampling can shrink a region that passed before: 8 frames at
        // four times the target rate leave 2.
        if (count <= 3)
        {
            result.skipped = true;
            ++counts.tinyPadsSkipped;
            return result;
        }
        auto words = std::make_shared<SampleWords> (static_cast<size_t> (count));
        const auto* samples = mono.getReadPointer (0);
        for (int i = 0; i < count; ++i)
            (*words)[static_cast<size_t> (i)] = sampleToDiskWord (samples[i]);
        sound.samples = std::move (words);
        result.tooLong = count > maxSoundWords;
    }

    const auto tuning = readPadTuning (padTree);
    if (tuning.hasFraction)
        ++counts.centsRounded;
    // One field holds either a decay time or a tuning, and decay wins. As a tuning, 0 semitones
    // gives 16, and the range held is -16 to 15.
    if (tuning.useDecay)
    {
        sound.decayMode = true;
        sound.tuneDecayCode = std::clamp (tuning.decayTime, 0, 31);
    }
    else
    {
        if (tuning.decayConflict)
            ++counts.decayDropped;
        sound.tuneDecayCode = std::clamp (tuning.semitones + 16, 0, 31);
    }

    const auto volume = static_cast<float> (numberOf (padTree, ids::volume, 1.0));
    sound.levelCode = sp12::gainToLevelCode (volume);
    // Written as a negation so that NaN is counted along with zero and negative volumes.
    if (! (volume > 0.0f))
        ++counts.levelProvisional;

    // The project counts channels from 1 and the sound from 0: a stored 9 becomes 8, is held at 7
    // and counted as clamped.
    const auto channel = static_cast<int> (padTree.getProperty (ids::channelAssignment, 1)) - 1;
    sound.channel = std::clamp (channel, 0, 7);
    if (channel != sound.channel)
        ++counts.channelsClamped;

    if (const auto loop = numberOf (padTree, ids::loopPoint, 0.0); loop > 0.0)
    {
        const auto y = loop * static_cast<double> (frames);
        // The loop point is a fraction of the whole buffer, so it is held inside the region before
        // `start` is taken off. Positions below 0.75 go to frame 0, where rounding would already
        // give 1 from 0.5.
        const auto g = std::clamp (y < 0.75 ? juce::int64 { 0 } : roundedIndex (y), start, end - 1);
        auto u = g - start;
        // Scales the point to the resampled length: frame 500 of 1000 becomes 250 of 500.
        if (count != length)
            u = roundedIndex (static_cast<double> (u) * static_cast<double> (count) / static_cast<double> (length));
        // Rounding can push a late point onto the end: 999 of 1000 scaled to 500 frames gives
        // 499.5, rounds to 500 and is dropped. A loop that stays runs to the end of the sound.
        if (u >= 0 && u < count)
        {
            sound.hasLoop = true;
            sound.loopStart = static_cast<int> (u);
            sound.loopEnd = count;
        }
        else
        {
            ++counts.loopsDropped;
        }
    }
    return result;
}
} // namespace tulo::sp1200
