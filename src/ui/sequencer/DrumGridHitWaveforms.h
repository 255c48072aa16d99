#pragma once

#include "state/SegmentModel.h"
#include "ui/mixer/WaveformPeakCache.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulo
{
class IPadManager;
class SampleCache;

/** The drum grid's hit waveforms: a per-paint summary of each pad's sample settings, a small
    cache of peak thumbnails keyed by sample id, and the queue of thumbnails still to build.
    Painting only reads thumbnails and queues the missing ones; the editor's timer builds them
    a few at a time, so a paint never scans sample data. Message thread only. */
class DrumGridHitWaveforms
{
public:
    static constexpr int maxThumbnails = 32;
    static constexpr int maxPendingKeys = 64;
    static constexpr int buildsPerTick = 2;

    struct PadSampleInfo
    {
        int generation = 0;
        juce::String sampleKey;
        const WaveformPeakCache* peaks = nullptr;
        int frames = 0;
        double sourceRate = 0.0;
        float pitch = 0.0f;
        float start = 0.0f;
        float end = 1.0f;
    };

    struct PeakThumbnail
    {
        juce::String sampleKey;
        int frames = 0;
        int cacheGeneration = 0;
        juce::int64 cacheSequence = 0;
        int lastUse = 0;
        bool failed = false;
        WaveformPeakCache peaks;
    };

    /** The frames a hit shows and the columns of its rectangle they cover. */
    struct Window
    {
        int first = 0;
        int last = 0;
        int skip = 0;
        int columns = 0;
    };

    void setSources (IPadManager* pads, SampleCache* cache) noexcept;

    /** Starts a paint: every pad summary is read again, at most once in this paint. */
    void beginPaint() noexcept;
    PadSampleInfo& padSampleInfoFor (int pad);
    void requestThumbnail (const juce::String& key);
    /** Builds up to two queued thumbnails; the number built. */
    int buildPendingThumbnails();
    /** Empties the thumbnails and the queue and forgets every pad summary. */
    void reset();

    /** The frames s..e of `frames` that a hit plays over a rectangle `rectX`, `rectWidth` with
        the lane from `laneLeft` to `laneRight`; a gate (`playedFrames` > 0) shows only the share
        the sample fills. None when nothing is left to draw. */
    static std::optional<Window> windowFor (int frames, float s, float e, double playedFrames, float rectX, float rectWidth,
                                            float laneLeft, float laneRight);

    /** Draws the part of the pad's sample the hit plays inside `rect`. `ratioFor` turns the
        pad's pitch into the hit's playback ratio; `gate` is whether the hit plays a gate. */
    void drawHitWaveform (juce::Graphics& g, const SequencerEvent& hit, juce::Rectangle<float> rect, juce::Rectangle<int> laneArea,
                          juce::Colour colour, float opacity, double ticksPerSecond, bool gate,
                          const std::function<double (float)>& ratioFor);

    const std::vector<std::unique_ptr<PeakThumbnail>>& getThumbnails() const noexcept { return peakThumbnails; }
    const std::vector<juce::String>& getPendingKeys() const noexcept { return pendingThumbnailKeys; }
    /** How many peak pyramids were built: a paint must never add to it. */
    int getBuildCount() const noexcept { return buildCount; }

private:
    IPadManager* padManager = nullptr;
    SampleCache* sampleCache = nullptr;
    std::array<PadSampleInfo, 32> padSampleInfo {};
    int padSampleInfoGeneration = 0;
    std::vector<std::unique_ptr<PeakThumbnail>> peakThumbnails;
    std::vector<juce::String> pendingThumbnailKeys;
    int thumbnailUseCounter = 0;
    std::vector<WaveformPeakCache::Peak> peakScratch;
    juce::RectangleList<float> columnScratch;
    int buildCount = 0;
};
} // namespace tulo
