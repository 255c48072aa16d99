/*
 * Builds in-memory projects whose whole content follows from a generation number.
 * makeGeneratedProject fills in the fixed header fields, the state tree, the pads and a small JSON
 * blob, taking each sample from generatedSample. makeGeneratedProjectWithHistory starts from that
 * bundle and attaches a history holding a checkpoint of it. No clock or random source is read, so
 * the same number gives the same name and audio on every run.
 */
#pragma once

// The project the saver writes, and how a reader tells which generation a file holds: the
// name says it, and every sample of every pad follows from it.

#include "project/format/History.h"
#include "project/format/ProjectBundle.h"
#include "state/Identifiers.h"

#include <cmath>

namespace tulo::tools
{
constexpr int kGeneratedPads = 8;
constexpr int kGeneratedFrames = 6000;
constexpr double kGeneratedRate = 26040.0;

inline float generatedSample (int generation, int pad, int channel, int frame)
{
    // Generation 15, pad 3, channel 1 gives 1 + 2 + 1.5 + 0.25 = 4.75 cycles over the buffer.
    // Generations 13 apart share their audio, so only the name and the JSON tell them apart.
    const auto cycles = 1.0 + (generation % 13) + pad * 0.5 + channel * 0.25;
    return static_cast<float> (0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * cycles * frame / kGeneratedFrames));
}

inline juce::String generatedName (int generation)
{
    return "gen " + juce::String (generation);
}

inline project::ProjectBundle makeGeneratedProject (int generation)
{
    project::ProjectBundle bundle;
    bundle.appName = "daw-Tulo";
    bundle.appVersion = "3.0.0";
    bundle.name = generatedName (generation);
    // A constant, not the current time, so that repeated builds of one generation agree.
    bundle.createdAt = "2026-01-01T00:00:00Z";
    bundle.modifiedAt = bundle.createdAt;
    bundle.engineRate = kGeneratedRate;
    bundle.state = juce::ValueTree (ids::projectState);
    juce::ValueTree metadata (ids::metadata);
    metadata.setProperty (ids::name, bundle.name, nullptr);
    bundle.state.appendChild (metadata, nullptr);

    for (int pad = 0; pad < kGeneratedPads; ++pad)
    {
        project::PadAudioRecord record;
        // Four pads to a bank: pad 6 becomes bank 1, pad 2.
        record.bank = pad / 4;
        record.pad = pad % 4;
        record.sourceRate = kGeneratedRate;
        record.channels = 2;
        record.lengthSamples = kGeneratedFrames;
        record.source = "stock:generated";
        record.audio = std::make_unique<juce::AudioBuffer<float>> (2, kGeneratedFrames);
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = 0; frame < kGeneratedFrames; ++frame)
                record.audio->setSample (channel, frame, generatedSample (generation, pad, channel, frame));
        bundle.pads.push_back (std::move (record));
    }
    // The lengths count bytes without the terminating zero; generation 7 gives {"generation":7}.
    bundle.legacyConfigJson.append ("{\"generation\":", 14);
    // Kept in a local so that the pointer from toRawUTF8 stays valid during the append.
    const auto digits = juce::String (generation);
    bundle.legacyConfigJson.append (digits.toRawUTF8(), digits.getNumBytesAsUTF8());
    bundle.legacyConfigJson.append ("}", 1);
    return bundle;
}

/** The generated project with one checkpoint of itself, so a save writes a history too. */
inline project::ProjectBundle makeGeneratedProjectWithHistory (int generation)
{
    auto bundle = makeGeneratedProject (generation);
    project::History empty;
    project::Checkpoint checkpoint;
    std::map<juce::String, project::HistoryBlob> blobs;
    project::CheckpointBlobCache blobCache;
    // The history is set only when both steps succeed; otherwise the bundle is returned without
    // one.
    if (project::buildCheckpoint (bundle, "gen", bundle.createdAt, empty, nullptr, blobCache, checkpoint, blobs).ok)
        if (auto history = project::History::withCheckpoint (empty, checkpoint, blobs, false))
            bundle.history = std::make_shared<const project::History> (std::move (*history));
    return bundle;
}
} // namespace tulo::tools
