#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** The sample-and-hold transfer curve of the emulated input: a slight, level-dependent
    expansion with a small offset away from zero, applied to imported samples. Runs on a
    sample job. */
class InputSaturation
{
public:
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }

    /** Every sample x of every channel becomes |x|·x·0.0012 + 0.9992·x + sign (x)·0.00006;
        nothing while disabled. */
    void process (juce::AudioBuffer<float>& buffer) const noexcept;

    static float shape (float x) noexcept
    {
        const auto sign = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
        return std::abs (x) * x * 0.0012f + 0.9992f * x + sign * 0.00006f;
    }

private:
    bool enabled = false;
};
} // namespace tulo
