#pragma once

#include "effects/IHostedEffect.h"
#include "effects/chain/EffectChain.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace tulo
{
/** Bakes a pad's effect chain into a rendered pad buffer: a private copy of the chain runs
    over the buffer and lets its tail ring out, cut after the last audible block or faded at
    the longest tail. It waits on its timer, without blocking, for hosted plug-ins of the
    chain to load; the bake itself then runs in one go.

    Message thread only. Never destroy a baker inside its own completion. */
class PadEffectBaker : public juce::Timer
{
public:
    /** The owner's plug-in hosting context, copied into the private chain. */
    using ChainContext = HostingContext;

    /** The transport the effects see: tempo, position in beats and whether the song plays. */
    struct Transport
    {
        double bpm = 120.0;
        double ppqPosition = 0.0;
        bool playing = false;
    };

    struct Options
    {
        int blockSize = 512; // samples per processing block (at least 1)
        double tailThresholdDb = -90.0; // a tail block is audible at this peak; -100 or below: every block
        float silenceHoldMs = 1000.0f; // this much inaudible output ends the tail
        double maxTailSeconds = 8.0; // the longest tail after the source
        float fadeOutMs = 500.0f; // the fade of a tail still audible at its longest
        int timerIntervalMs = 25; // polling while hosted effects load
        int readyTimeoutMs = 5000; // polling gives up after this long
    };

    struct Result
    {
        juce::AudioBuffer<float> buffer; // two channels (a copy of an empty source)
        bool tailFaded = false; // still audible at the longest tail, and faded
        bool timedOut = false; // baked because the wait ran out, a plug-in still loading
        std::vector<juce::int64> appliedEffectIds;
    };

    PadEffectBaker (juce::AudioBuffer<float> source, double sampleRate, juce::ValueTree chainTree, ChainContext context,
                    Transport transport, Options options, std::function<void (Result)> onComplete);
    ~PadEffectBaker() override;

    /** Bakes at once when nothing is loading, else waits on the timer. Runs once. */
    void start();

    /** True once the completion has been called (or the source was empty). */
    bool isFinished() const noexcept { return done; }

    void timerCallback() override;

private:
    void processChunk (bool timedOut);

    juce::AudioBuffer<float> source;
    double sampleRate = 0.0;
    juce::ValueTree chainTree;
    ChainContext context;
    Transport transport;
    Options options;
    std::function<void (Result)> onComplete;
    EffectChain chain;
    int tickCount = 0;
    int tickLimit = 1;
    bool started = false;
    bool done = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadEffectBaker)
};
} // namespace tulo
