#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

class PluginProcessor;

namespace tulo::project
{
/** One extra file of a stems render: a mix group's output (group 1..32, pad −1) or a pad's
    (group 0, pad 0..31). */
struct StemTarget
{
    std::int32_t group = 0;
    juce::File file;
    std::int32_t pad = -1;
};

/** What one export renders. */
struct RenderRequest
{
    std::int32_t mode = 0; // 0: one file (`file`); 1: stems (`masterFile` and `stems`)
    double outputRate = 44100.0;
    std::int32_t bitDepth = 24; // 16 or 24
    juce::File file; // mode 1 keeps the stems folder here and writes nothing to it
    juce::File masterFile; // mode 1: the main output; empty for none
    juce::Array<StemTarget> stems;
    juce::StringArray notes; // carried to the outcome
    std::int64_t lengthSamples = 0; // the project's length in engine samples
    std::int32_t blockSize = 0; // output frames per render block
    bool songMode = false; // a tail follows the end until the output falls silent
};

struct RenderOutcome
{
    bool ok = false;
    juce::String message;
    juce::Array<juce::File> files;
    juce::StringArray notes;
    std::int64_t clippedSamples = 0; // clamped by the writers to the files' integer range
    std::int64_t limitedSamples = 0; // clipped before the writers saw them (`ExportOutcome`)
    std::int64_t lengthFrames = 0; // output frames in every file
    bool cancelled = false;
};

/** The project's export length in engine samples: one pass of the published playback at
    the engine's rate (a segment at the project tempo). Call `recompilePlayback` first. */
std::int64_t projectLengthSamples (PluginProcessor& processor);

/** Plays the project through the engine on the calling thread, faster than real time, and
    writes the main output (and in mode 1 each stem) as WAV files, on a thread of their own,
    that replace their targets only when all of them are complete.

    The caller has called `PluginProcessor::prepareOfflineRender`; the render takes the
    render lock, owns the engine until it ends, and whatever the outcome gives it back
    stopped at position 0, with processing resumed, the lock released and both offline-render
    flags cleared. It stops early when `cancel` answers true or the processor's export-cancel
    flag is set. `progress` (may be null) goes from 0 to 1. Nothing is allocated per block. */
RenderOutcome renderProjectOffline (PluginProcessor& processor,
                                    const RenderRequest& request,
                                    std::atomic<float>* progress,
                                    const std::function<bool()>& cancel);
} // namespace tulo::project
