#include "engine/mix/ChannelStrip.h"

#include <cmath>

namespace tulo
{
ChannelStripSettings sanitiseStripSettings (const ChannelStripSettings& values) noexcept
{
    ChannelStripSettings result;
    for (int kind = 0; kind < numStripParamKinds; ++kind)
        result.values[static_cast<size_t> (kind)] = clampStripParam (kind, values.values[static_cast<size_t> (kind)]);
    return result;
}

ChannelStrip::ChannelStrip()
{
    fader.setCurrentAndTargetValue (1.0f);
}

void ChannelStrip::prepare (double sampleRate)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const auto rampSamples = static_cast<int> (std::floor (rate * 0.025f));

    gain.reset (rampSamples);
    gain.setCurrentAndTargetValue (0.0f);
    fader.reset (rampSamples);
    fader.setCurrentAndTargetValue (1.0f);
    eq.prepare (rate);
    compressor.prepare (rate);
    settings = {};
}

void ChannelStrip::reset() noexcept
{
    eq.reset();
    compressor.reset();
}

void ChannelStrip::setSettings (const ChannelStripSettings& values) noexcept
{
    applyTargets (values, false);
}

void ChannelStrip::setSettingsNow (const ChannelStripSettings& values) noexcept
{
    applyTargets (values, true);
}

void ChannelStrip::applyTargets (const ChannelStripSettings& values, bool immediately) noexcept
{
    settings = sanitiseStripSettings (values);

    const auto gainDb = settings.get (StripField::gain);
    const auto amount = settings.get (StripField::comp);
    const auto faderGain = settings.get (StripField::fader);

    if (immediately)
    {
        gain.setCurrentAndTargetValue (gainDb);
        compressor.setAmountNow (amount);
        fader.setCurrentAndTargetValue (faderGain);
    }
    else
    {
        gain.setTargetValue (gainDb);
        compressor.setAmountTarget (amount);
        fader.setTargetValue (faderGain);
    }

    for (int band = 0; band < StripEq::numBands; ++band)
    {
        const auto decibels = settings.values[static_cast<size_t> (band) + 1]; // the band clamps it again
        if (immediately)
            eq.setBandNow (band, decibels);
        else
            eq.setBandTarget (band, decibels);
    }
}

bool ChannelStrip::isBypassed() const noexcept
{
    if (holdActive || ! settings.isNeutral())
        return false;

    ChannelStripSettings current;
    current.set (StripField::gain, gain.getCurrentValue());
    for (int band = 0; band < StripEq::numBands; ++band)
        current.values[static_cast<size_t> (band) + 1] = eq.getBandValue (band);
    current.set (StripField::comp, compressor.getAmount());
    current.set (StripField::fader, fader.getCurrentValue());
    return current.isNeutral();
}

void ChannelStrip::process (juce::AudioBuffer<float>& buffer, int numSamples, bool compressorFirst) noexcept
{
    if (numSamples <= 0 || isBypassed())
        return;

    const auto gainDb = gain.skip (numSamples);
    if (gainDb != 0.0f)
    {
        const auto factor = gainDb <= -100.0f ? 0.0f : std::pow (10.0f, gainDb * 0.05f);
        const auto n = juce::jmin (numSamples, buffer.getNumSamples());
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.applyGain (c, 0, n, factor);
    }

    if (compressorFirst)
    {
        compressor.process (buffer, numSamples);
        eq.process (buffer, numSamples);
    }
    else
    {
        eq.process (buffer, numSamples);
        compressor.process (buffer, numSamples);
    }
}

void ChannelStrip::applyFader (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0 || isBypassed())
        return;

    const auto value = fader.skip (numSamples);
    if (value == 1.0f)
        return;

    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.applyGain (c, 0, n, value);
}
} // namespace tulo
