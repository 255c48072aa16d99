#pragma once

#include "engine/dsp/GlideGrid.h"
#include "engine/mix/DeckEq.h"
#include "engine/mix/GridFade.h"
#include "engine/voice/PadVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tulo
{
/** The turntable: one pad's sample on a virtual platter whose speed follows a motor model
    or the hand, mixed with the machine's main mix through a two-channel DJ mixer (an
    upfader and a three-band EQ per channel, a crossfader between them). Channel 1 is the
    deck, channel 2 the main mix.

    The controls are whole words the message thread writes at any time; `prepare` runs while
    rendering is stopped; `mix` on the audio thread, where it allocates nothing. */
class TurntableDeck
{
public:
    static constexpr double maxRate = 8.0;

    struct Gains
    {
        float deck = 1.0f;
        float main = 1.0f;
    };

    TurntableDeck();

    /** Stops the platter, sizes the work buffers, sets the gate and the EQs at once. */
    void prepare (double sampleRate, int maximumBlock);

    /** The mixer gate jumps to open when engaged, else closed; no render may be running. */
    void snapGate() noexcept { gate.setNow (isEngaged() ? 1.0f : 0.0f); }

    /** The crossfader law: curve 0 equal power, 1 a cut open until 2 % from the far end. */
    static Gains crossfaderGains (float position, float curve, bool reverse) noexcept;

    //==============================================================================
    // Controls (message thread).
    void start() noexcept
    {
        motorOn.store (true);
        brake.store (false);
    }
    void stop() noexcept
    {
        motorOn.store (false);
        brake.store (true);
    }
    void switchOff() noexcept
    {
        motorOn.store (false);
        brake.store (false);
    }
    /** The hand on the platter, moving it at `speed` (0: held still); `touching` false lifts it. */
    void setHand (bool touching, float speed) noexcept;
    void cue (juce::int64 samplePosition) noexcept { seekRequest.store (samplePosition); }
    void setPad (int pad) noexcept { turntablePad.store (pad); }
    int getPad() const noexcept { return turntablePad.load(); }
    void setEngaged (bool engaged) noexcept { turntableEngaged.store (engaged); }
    bool isEngaged() const noexcept { return turntableEngaged.load(); }

    std::atomic<float> crossfaderPosition { 0.5f };
    std::atomic<float> crossfaderCurve { 1.0f };
    std::atomic<bool> crossfaderHamster { true };
    std::atomic<float> upfaderDeck { 1.0f };
    std::atomic<float> upfaderMain { 1.0f };
    std::array<std::atomic<float>, 3> deckEqKnobs { 0.5f, 0.5f, 0.5f }; // hi, mid, low
    std::array<std::atomic<float>, 3> mainEqKnobs { 0.5f, 0.5f, 0.5f };

    //==============================================================================
    // Audio thread.

    /** Moves the platter on by a block. */
    void advancePlatter (int numSamples) noexcept;

    /** The whole step on the main bus: platter, voice start and release, cue, gate and mix.
        `startVoice (voice, pad, rate)` starts the deck voice on the pad's sample following
        `*rate` and returns false when the pad has nothing to play. */
    template <typename StartVoice>
    void mix (juce::AudioBuffer<float>& mainBus, int numSamples, StartVoice&& startVoice) noexcept
    {
        advancePlatter (numSamples);
        const auto pad = turntablePad.load (std::memory_order_relaxed);
        if (isMoving())
        {
            if (! voice.isSounding())
            {
                if (pad >= 0 && startVoice (voice, pad, &platterRate))
                {
                    voicePad = pad;
                    releaseIssued = false;
                }
                else
                {
                    releaseVoice();
                }
            }
            else if (pad != voicePad && ! releaseIssued)
            {
                voice.release();
                releaseIssued = true;
            }
        }
        else
        {
            releaseVoice();
        }
        applyCue();
        mixVoice (mainBus, numSamples);
    }

    /** Any thread: the motor is asked for, or the last block found the platter moving. The
        block's own fields are the audio thread's; this reads only what it published. */
    bool isPlatterMoving() const noexcept
    {
        return motorOn.load (std::memory_order_relaxed) || movingPublished.load (std::memory_order_acquire);
    }

    /** Any thread: the deck voice's published play position, rotation (turns) and samples per
        revolution; −1 while no deck voice sounds. */
    juce::int64 getDeckPlayPosition() const noexcept { return voice.isSounding() ? voice.getPlayPosition() : -1; }
    float getDeckPlatterPhase() const noexcept { return voice.isSounding() ? voice.getPlatterAngle() : -1.0f; }
    juce::int64 getDeckSamplesPerRevolution() const noexcept { return voice.isSounding() ? voice.getSamplesPerRevolution() : -1; }

    // What the deck shows and tests read. Audio thread or any thread after the block.
    double getMotorSpeed() const noexcept { return motorSpeed; }
    double getPlatterRate() const noexcept { return platterRate; }
    bool isMoving() const noexcept;
    int getVoicePad() const noexcept { return voicePad; }
    PadVoice& getVoice() noexcept { return voice; }
    const PadVoice& getVoice() const noexcept { return voice; }
    float getGate() const noexcept { return gate.getCurrentValue(); }
    int getGateRampSamples() const noexcept { return gateRamp; }

private:
    void releaseVoice() noexcept;
    void applyCue() noexcept;
    void mixVoice (juce::AudioBuffer<float>& mainBus, int numSamples) noexcept;
    static float knob (float value) noexcept;
    static float level (float value) noexcept;

    double samplePeriod = 1.0 / 44100.0;
    double motorSpeed = 0.0;
    double platterRate = 0.0;
    bool touching = false;
    std::atomic<bool> motorOn { false };
    std::atomic<bool> brake { false };
    std::atomic<std::uint64_t> touchWord { 0 };
    std::atomic<bool> movingPublished { false };

    PadVoice voice;
    int voicePad = -1;
    bool releaseIssued = false;
    std::atomic<int> turntablePad { -1 };
    std::atomic<juce::int64> seekRequest { -1 };
    std::atomic<bool> turntableEngaged { false };

    DeckEq deckEq;
    DeckEq mainEq;
    juce::AudioBuffer<float> deckBuffer;
    juce::AudioBuffer<float> deckEqBuffer;
    juce::AudioBuffer<float> mainEqBuffer;
    // The mixer gate, on the mixer's grid like the gains.
    GridFade gate;
    int gateRamp = 0;
    // The deck level, deck fade, main level and main fade where the current cell of the mixer's
    // grid started and where it ends.
    using Gains4 = std::array<float, 4>;
    Gains4 cellStart { 1.0f, 1.0f, 1.0f, 1.0f };
    Gains4 cellEnd { 1.0f, 1.0f, 1.0f, 1.0f };
    GlideGrid mixGrid;
    bool mixerResting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TurntableDeck)
};
} // namespace tulo
