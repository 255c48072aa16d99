/*
 * Takes a sound through the import stages in a fixed order: replace bad samples, run DC removal,
 * the analog stage and the anti-alias filter in place at the source rate, resample into a new
 * buffer, then quantise and add noise there. The stage objects are members reused between runs, so
 * a run sets up each stage again before using it. A failed resample or a thrown std::exception
 * comes back as ok = false with an error text, though the caller's buffer may already be altered.
 */
#include "engine/import/SampleImportProcessor.h"

#include "engine/convert/BufferResampler.h"
#include "engine/dsp/BitDepthTruncation.h"

#include <cmath>
#include <exception>

namespace tulo
{
namespace
{
    void truncateAll (juce::AudioBuffer<float>& buffer, int bits) noexcept
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                samples[i] = truncateToBitDepth (samples[i], bits);
        }
    }

    /** NaN and infinity become 0 before any stage sees them: the two-pass recursive DC
        filter would otherwise spread one bad sample over the whole sound. */
    int replaceNonFinite (juce::AudioBuffer<float>& buffer) noexcept
    {
        // Counts samples, not frames: a NaN at the same position in both stereo channels adds 2.
        int replaced = 0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (samples[i]))
                {
                    samples[i] = 0.0f;
                    ++replaced;
                }
        }
        return replaced;
    }
} // namespace

ImportResult SampleImportProcessor::processImportedSample (juce::AudioBuffer<float>& buffer, double sourceRate)
{
    ImportResult result;
    result.sourceRate = sourceRate;
    result.outputRate = sourceRate;
    // Held in a local because the catch block replaces the whole result, which would lose the
    // count.
    const auto replaced = replaceNonFinite (buffer);

    try
    {
        runChain (buffer, sourceRate, result);
    }
    catch (const std::exception& e)
    {
        // Drops whatever runChain had filled in, so a caught failure never carries a buffer or ok
        // = true.
        result = {};
        result.sourceRate = result.outputRate = sourceRate;
        result.error = juce::String ("Processing failed: ") + e.what();
    }
    result.nonFiniteReplaced = replaced;
    return result;
}

void SampleImportProcessor::runChain (juce::AudioBuffer<float>& buffer, double sourceRate, ImportResult& result)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Gates the emulation stages as a group; DC removal, the rate change and plain truncation do
    // not depend on it.
    const auto stagesOn = switches[InputStageSwitch::inputStage];

    if (switches.dcRemovalEnabled)
        dcRemoval::apply (dcFilters, buffer, sourceRate);

    if (stagesOn && ! skipAnalogStage)
    {
        analogStage.useExplicitGain = false;
        analogStage.gain = 1.0f;
        analogStage.normaliseOutput = true;
        analogStage.saturationEnabled = switches[InputStageSwitch::saturation];
        analogStage.slewEnabled = switches[InputStageSwitch::slew];
        analogStage.preampNoiseEnabled = switches[InputStageSwitch::preampNoise];
        analogStage.hfDroopEnabled = switches[InputStageSwitch::hfDroop];
        analogStage.phaseInversionEnabled = switches[InputStageSwitch::phaseInversion];
        analogStage.prepare (sourceRate);
        analogStage.reset();
        analogStage.process (buffer);
    }

    if (stagesOn && switches[InputStageSwitch::antiAlias])
    {
        // Designed on every run because the source rate may differ, which also clears the last
        // sound's filter memory. At 44,100 Hz the cut-off stays at 15,000.
        antiAliasFilter.design (sourceRate, antiAliasCutoffHz);
        antiAliasFilter.process (buffer);
    }

    auto converted = resampleBufferAntiAliased (buffer, sourceRate, targetRate);
    if (converted == nullptr)
    {
        result.error = "Anti-aliased downsample to the SP-1200 rate failed";
        return;
    }

    if (stagesOn && bitDepth == 12)
    {
        sampleHold.setEnabled (switches[InputStageSwitch::sampleHold]);
        sampleHold.process (*converted);
    }

    // Comes before the noise stage, so the added noise and bleed are not themselves rounded to the
    // bit depth.
    quantise (*converted, stagesOn);

    const auto noiseOn = switches[InputStageSwitch::noiseFloor];
    const auto bleedOn = switches[InputStageSwitch::clockBleed];
    if (stagesOn && (noiseOn || bleedOn))
    {
        noiseAndBleed.configure (targetRate, noiseOn, bleedOn);
        noiseAndBleed.process (*converted);
    }

    // Both counts are read before the move below, which leaves converted null.
    const auto inputSamples = buffer.getNumSamples();
    const auto outputSamples = converted->getNumSamples();
    result.buffer = std::move (converted);
    result.outputRate = targetRate;
    result.bitDepth = bitDepth;
    result.ok = true;

    juce::Logger::writeToLog ("[Tulo:Perf] processImportedSample (clean import) TOTAL="
                              + juce::String (juce::Time::getMillisecondCounterHiRes() - started, 1) + " ms (" + juce::String (inputSamples)
                              + " samp @ " + juce::String (sourceRate) + "Hz " + juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")) + " "
                              + juce::String (outputSamples) + " samp @ "
                              + juce::String (targetRate) + "Hz, " + juce::String (bitDepth) + "-bit)");
}

void SampleImportProcessor::quantise (juce::AudioBuffer<float>& buffer, bool stagesOn)
{
    const AdcModel::Switches converterSwitches { switches[InputStageSwitch::dacInl], switches[InputStageSwitch::carryGlitch],
                                                 switches[InputStageSwitch::comparatorDither], switches[InputStageSwitch::settling] };
    const auto anyConverterSwitch = converterSwitches.dacInl || converterSwitches.carryGlitch || converterSwitches.comparatorDither
                                    || converterSwitches.settling;

    if (stagesOn && anyConverterSwitch)
    {
        converterModel.setSwitches (converterSwitches);
        // The model outlives a run, so the dither position is rewound to let a repeated import
        // match the first.
        converterModel.setDitherPosition (0);
        converterModel.quantiseBuffer (buffer, bitDepth);
    }
    else if (bitDepth < 16)
    {
        // Reached for 6 to 15 bits only; at 16 to 24 bits with no converter switch in effect the
        // float samples pass unchanged.
        truncateAll (buffer, bitDepth);
    }
}

std::unique_ptr<SampleImportProcessor> makeSampleImportProcessor()
{
    // Its settings come from the member initialisers, so changing those defaults changes what
    // every caller of this gets.
    return std::make_unique<SampleImportProcessor>();
}
} // namespace tulo
