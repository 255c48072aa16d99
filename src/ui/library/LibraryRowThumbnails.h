#pragma once

#include "ui/library/LibraryThumbnailCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_set>
#include <vector>

namespace tulo
{
class LibraryServices;

/** The faint waveform behind each sample row: drawn from the cache, fetched lazily for the
    rows that paint (at most 6 a tick, every 33 ms while any wait), and made anew once by the
    analysis when the stored one cannot be read. Message thread. */
class LibraryRowThumbnails : private juce::Timer
{
public:
    /** `rows` repaints when pictures arrive. */
    LibraryRowThumbnails (const LibraryServices& services, juce::Component& rows);
    ~LibraryRowThumbnails() override;

    void drawThumbnail (juce::Graphics&, int64_t sampleId, juce::Rectangle<int> area);
    /** The sample's picture, or a null image while it has none: then it is fetched unless
        known to be missing. */
    juce::Image thumbnailFor (int64_t sampleId);
    void scheduleThumbPoll();
    void thumbPollTick();
    /** A 256 x 40 picture of min/max peak pairs in -1..1. */
    static juce::Image makeThumbnailImage (const std::vector<float>& minMax);
    /** The samples' pictures changed: they are fetched again. */
    void onSamplesAnalysed (const std::vector<int64_t>& ids);
    /** After an import the samples without a picture are tried again. */
    void forgetMissing();

    LibraryThumbnailCache& getCache() noexcept { return cache; }
    size_t pendingThumbnailCount() const noexcept { return pending.size(); }
    const std::unordered_set<int64_t>& getRegenerationRequested() const noexcept { return regenerationRequested; }

private:
    void timerCallback() override { thumbPollTick(); }

    const LibraryServices& services;
    juce::Component& rows;
    LibraryThumbnailCache cache;
    std::unordered_set<int64_t> pending;
    // Never cleared while the panel lives: each sample's waveform is made anew at most once.
    std::unordered_set<int64_t> regenerationRequested;

    JUCE_DECLARE_NON_COPYABLE (LibraryRowThumbnails)
};
} // namespace tulo
