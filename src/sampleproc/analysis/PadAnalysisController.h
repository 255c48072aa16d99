#pragma once

#include "sampleproc/analysis/MusicAnalysis.h"
#include "state/MachineCounts.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>

namespace tulo
{
class IPadManager;
class SampleCache;

/** Fills in a pad's tempo and key from its sample in the background, never over a value the
    user set by hand. A sample whose analysis found only part of the answer is not analysed
    again until `clearResult` or until the pad gets another sample.

    Every call, every result and every listener call is on the message thread; the pool
    threads only analyse a private copy of the audio. */
class PadAnalysisController : public juce::ChangeBroadcaster
{
public:
    PadAnalysisController();
    ~PadAnalysisController() override;

    void setPadManager (IPadManager* manager) noexcept { padManager = manager; }
    void setSampleCache (SampleCache* cache) noexcept { sampleCache = cache; }

    /** Starts an analysis of the pad (0..31) when it has a sample and still lacks an automatic
        tempo or key; returns at once. */
    void requestAnalysis (int pad);

    bool isAnalysisPending (int pad) const noexcept;

    /** Forgets that the pad's sample was analysed, so the next request runs again. */
    void clearResult (int pad);

private:
    void deliver (int pad, const juce::String& sampleId, std::uint32_t jobGeneration, const MusicAnalysisResult& result);

    IPadManager* padManager = nullptr;
    SampleCache* sampleCache = nullptr;
    MusicAnalysisOptions options;
    std::array<bool, numPads> pending {};
    std::array<std::uint32_t, numPads> generation {};
    std::array<juce::String, numPads> analysedSampleId;
    juce::ThreadPool pool { juce::SystemStats::getNumCpus(), 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PadAnalysisController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadAnalysisController)
};
} // namespace tulo
