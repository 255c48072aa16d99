#pragma once

#include "SequenceProject.h"

#include "engine/voice/PadEnvelope.h"
#include "engine/voice/PadVoice.h"

#include <array>

namespace tulo::test
{
/** Plays the scheduler's records on gated sample pads, as the block render hands them to the
    voice host: a note start starts the pad's voice at its offset, a full note end releases the
    pad's gate, and an end meant only for a hosted instrument leaves a sample pad alone. Every
    pad plays the same held, looping sound, so a voice that is never released never stops. */
struct ScheduledPadVoices
{
    static constexpr float level = 0.5f;
    // Release and declick of a gate voice after its note end, in samples.
    static inline const int releaseTail = static_cast<int> (PadEnvelope::releaseMsFor (0) * engineRate / 1000.0)
                                          + 2 * static_cast<int> (PadVoice::declickMilliseconds * engineRate / 1000.0) + 2;

    SequencerScheduler& scheduler;
    double position = 0.0; // transport, quarter notes
    double tempo = 120.0;
    juce::AudioBuffer<float> sample { 1, 2600 };
    std::array<PadVoice, SequencerScheduler::numPads> voices;
    std::uint32_t audiblePads = ~0u; // the records of other pads are kept but not played
    std::vector<TimedTrigger> played; // every record so far, at its engine sample
    int blocksPlayed = 0;

    explicit ScheduledPadVoices (SequencerScheduler& s) : scheduler (s)
    {
        sample.clear();
        for (int i = 0; i < sample.getNumSamples(); ++i)
            sample.setSample (0, i, level);

        for (auto& voice : voices)
        {
            voice.prepare (engineRate);
            voice.setLoopLimit (1 << 30, (1 << 30) - 1); // loops for as long as the gate is held
        }
    }

    /** Renders `blocks` blocks from the transport position on; the left channel. */
    juce::AudioBuffer<float> play (int blocks)
    {
        juce::AudioBuffer<float> out (1, blocks * blockSize);
        juce::AudioBuffer<float> block (2, blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            block.clear();
            const auto count = scheduler.scheduleBlock (true, position, tempo, blockSize, engineRate);
            int renderedUpTo = 0;

            for (const auto& trigger : scheduler.getTriggers().first (static_cast<std::size_t> (count)))
            {
                played.push_back ({ static_cast<std::int64_t> (blocksPlayed) * blockSize + trigger.sampleOffset, blocksPlayed, trigger });
                renderVoices (block, renderedUpTo, trigger.sampleOffset);
                renderedUpTo = trigger.sampleOffset;

                if (! juce::isPositiveAndBelow (trigger.pad, SequencerScheduler::numPads)
                    || (audiblePads & (1u << static_cast<unsigned> (trigger.pad))) == 0)
                    continue;

                auto& voice = voices[static_cast<std::size_t> (trigger.pad)];
                if (trigger.isNoteOn)
                    startVoice (voice, trigger);
                else if (! trigger.instrumentNoteOffOnly)
                    voice.noteOff();
            }

            renderVoices (block, renderedUpTo, blockSize);
            out.copyFrom (0, b * blockSize, block, 0, 0, blockSize);
            position += tempo / 60.0 * blockSize / engineRate;
            ++blocksPlayed;
        }

        return out;
    }

private:
    void startVoice (PadVoice& voice, const SequencerTrigger& trigger)
    {
        VoiceSettings settings;
        settings.gateMode = true;
        settings.loopFraction = 0.5f;
        const EnvelopeSettings held { 0, 31, 0, 0 };

        voice.reset();
        voice.start (&sample, trigger.velocity, trigger.pad, 0.0f, held, {}, settings, nullptr, engineRate, false, -1, true);
    }

    void renderVoices (juce::AudioBuffer<float>& block, int from, int to)
    {
        if (to > from)
            for (auto& voice : voices)
                if (voice.isSounding())
                    voice.render (block, from, to - from);
    }
};
} // namespace tulo::test
