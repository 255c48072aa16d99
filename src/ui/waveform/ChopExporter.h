#pragma once

#include "state/PadRegion.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>

namespace tulo
{
class IPadManager;
class ISampleCommitter;
class SampleCache;

/** Status 0 exported `count` chops, 1 nothing to export, 2 failed with `message`. */
struct ChopExportResult
{
    enum Status : int
    {
        exported = 0,
        nothingToExport = 1,
        failed = 2
    };

    int status = exported;
    int count = 0;
    juce::String message;
};

/** One prepared chop: its render-variant key, the pad name it gets and its audio. */
struct ChopRender
{
    juce::String key;
    juce::String name;
    juce::AudioBuffer<float> audio;
};

/** The region's own label, unless it is empty or one the editor made up; then the base name,
    "-" and the chop number ("Kick-2"). */
juce::String chopExportName (const PadRegion& region, const juce::String& baseName, int chopNumber);

/** Cuts a pad's first eight regions into chops and puts them on the pads of a bank, slot by
    slot. Every check runs before anything is written; a commit that fails leaves the chops
    committed before it in the cache and every pad as it was. Message thread. */
class ChopExporter
{
public:
    using CheckpointCapture = std::function<std::optional<int> (const juce::String&)>;
    /** Stores a history checkpoint under the label before any pad is written. */
    void setCheckpointCapture (CheckpointCapture capture) { onCheckpoint = std::move (capture); }
    /** The pad's memory allowance in engine samples; 0 or less means no limit. */
    void setRegionAllowance (std::function<juce::int64 (int)> allowance) { regionAllowance = std::move (allowance); }
    void setPadManager (IPadManager* manager) noexcept { padManager = manager; }
    void setSampleCache (SampleCache* cache) noexcept { sampleCache = cache; }
    void setSampleCommitter (ISampleCommitter* committer) noexcept { sampleCommitter = committer; }

    /** Source pad 0..31 to target bank 0..3; with copyChannelAssignment the chops also take
        the source's channel. */
    ChopExportResult exportChops (int sourcePad, int targetBank, bool copyChannelAssignment);

private:
    CheckpointCapture onCheckpoint;
    std::function<juce::int64 (int)> regionAllowance;
    IPadManager* padManager = nullptr;
    SampleCache* sampleCache = nullptr;
    ISampleCommitter* sampleCommitter = nullptr;
};
} // namespace tulo
