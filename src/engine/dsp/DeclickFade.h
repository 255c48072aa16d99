#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
/** The short raised-cosine gain that starts and stops a voice without a click: a fade-in
    from 0 to 1, a hold at 1, and a fade-out from whatever gain was reached down to 0.
    A value type owned by one voice; audio thread (or the offline render's job). */
class DeclickFade
{
public:
    enum class State
    {
        idle,
        fadingIn,
        open,
        fadingOut,
        done
    };

    /** The length is the milliseconds (limited to 0.5..3) at the rate, truncated, at least
        one sample; the fade goes back to idle. */
    void prepare (double rate, double milliseconds) noexcept;

    void startFadeIn() noexcept
    {
        state = State::fadingIn;
        gain = 0.0f;
        count = 0;
    }

    /** Falls from the current gain; nothing when idle, already fading out or done. */
    void startFadeOut() noexcept
    {
        if (state == State::idle || state == State::fadingOut || state == State::done)
            return;

        fromGain = gain;
        state = State::fadingOut;
        count = 0;
    }

    void reset() noexcept
    {
        state = State::idle;
        gain = 0.0f;
        count = 0;
        fromGain = 1.0f;
    }

    bool isActive() const noexcept { return state != State::idle && state != State::done; }
    State getState() const noexcept { return state; }
    int getLength() const noexcept { return length; }

    /** The gain for the next sample. */
    float nextGain() noexcept
    {
        switch (state)
        {
            case State::fadingIn:
            {
                const auto g = length > 0 ? raisedCosine (static_cast<float> (count), static_cast<float> (length), true) : 1.0f;
                gain = g;
                if (++count < length)
                    return g;

                state = State::open;
                gain = 1.0f;
                return 1.0f;
            }
            case State::open:
                return 1.0f;
            case State::fadingOut:
            {
                const auto g = length > 0 ? raisedCosine (static_cast<float> (count), static_cast<float> (length), false) : 0.0f;
                gain = g * fromGain;
                if (++count < length)
                    return gain;

                state = State::done;
                gain = 0.0f;
                return 0.0f;
            }
            case State::idle:
            case State::done:
                break;
        }
        return 0.0f;
    }

    /** (1 − cos πt) / 2 rising or (1 + cos πt) / 2 falling, t = position / length in 0..1;
        a length below 1 gives 1 rising and 0 falling. */
    static float raisedCosine (float position, float fadeLength, bool rising) noexcept
    {
        if (fadeLength < 1.0f)
            return rising ? 1.0f : 0.0f;

        const auto t = juce::jlimit (0.0f, 1.0f, position / fadeLength);
        const auto c = std::cos (juce::MathConstants<float>::pi * t);
        return rising ? (1.0f - c) * 0.5f : (1.0f + c) * 0.5f;
    }

private:
    State state = State::idle;
    float gain = 0.0f;
    int length = 1;
    int count = 0;
    float fromGain = 1.0f;
};
} // namespace tulo
