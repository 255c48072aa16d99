#pragma once

#include "engine/InputStageSwitches.h"
#include "engine/dsp/AdcModel.h"
#include "engine/dsp/AnalogInputStage.h"
#include "engine/dsp/InputSaturation.h"
#include "engine/dsp/NoiseFloorAndClockBleed.h"
#include "engine/import/AntiAliasFilter.h"
#include "engine/import/DcRemoval.h"

#include <memory>

namespace tulo
{
/** What one run of the import chain gives back. */
struct ImportResult
{
    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    double sourceRate = 0.0;
    double outputRate = 0.0;
    int sourceBitDepth = 32;
    int bitDepth = 0;
    bool ok = false;
    juce::String error;
    int nonFiniteReplaced = 0; // NaN and infinite input samples that became 0 before the chain
};

/** Brings a sound from outside to the engine's rate and depth as the emulated machine would
    have sampled it: DC removal, the analog input circuit, the anti-alias filter, the rate
    change, the sample-and-hold curve, the 12-bit converter (or plain truncation at other
    depths) and the converter's noise floor and clock bleed, each behind its own switch.

    Every stage starts from the same state on every run, so one input always gives the same
    output. Not for concurrent runs: the sample cache holds its import lock around each run
    and around every change of the settings below. Offline; allocates. */
class SampleImportProcessor
{
public:
    static constexpr double antiAliasCutoffHz = 15000.0;

    SampleImportProcessor() = default;

    /** Runs the chain. The buffer is the caller's scratch copy: the early stages work on it
        in place. */
    ImportResult processImportedSample (juce::AudioBuffer<float>& buffer, double sourceRate);

    void setSwitches (const InputStageSwitches& newSwitches) noexcept { switches = newSwitches; }
    const InputStageSwitches& getSwitches() const noexcept { return switches; }

    /** 6..24 bits. */
    void setBitDepth (int bits) noexcept { bitDepth = juce::jlimit (6, 24, bits); }
    int getBitDepth() const noexcept { return bitDepth; }

    /** 8,000..48,000 Hz. */
    void setTargetRate (double rate) noexcept { targetRate = juce::jlimit (8000.0, 48000.0, rate); }
    double getTargetRate() const noexcept { return targetRate; }

    /** Set by the sampling capture for a take that already passed the live analog model. */
    void setSkipAnalogStage (bool skip) noexcept { skipAnalogStage = skip; }
    bool getSkipAnalogStage() const noexcept { return skipAnalogStage; }

private:
    void runChain (juce::AudioBuffer<float>& buffer, double sourceRate, ImportResult& result);
    void quantise (juce::AudioBuffer<float>& buffer, bool stagesOn);

    dcRemoval::Filters dcFilters;
    int bitDepth = 12;
    AnalogInputStage analogStage;
    AntiAliasFilter antiAliasFilter;
    InputSaturation sampleHold;
    AdcModel converterModel;
    NoiseFloorAndClockBleed noiseAndBleed;
    InputStageSwitches switches;
    bool skipAnalogStage = false;
    double targetRate = 26040.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleImportProcessor)
};

/** The sample cache's processor: 26,040 Hz, 12 bits, every stage on but phase inversion. */
std::unique_ptr<SampleImportProcessor> makeSampleImportProcessor();
} // namespace tulo
