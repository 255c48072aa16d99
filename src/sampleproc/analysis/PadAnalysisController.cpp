/*
 * Runs tempo and key analysis on a thread pool and writes the outcome back to the pad on the
 * message thread. A request copies the audio and marks the pad as pending; the job posts its
 * result to `deliver`, which clears the mark, fills in what the user has not set and tells the
 * listeners.
 */
#include "sampleproc/analysis/PadAnalysisController.h"

#include "engine/cache/SampleCache.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"

#include <memory>

namespace tulo
{
namespace
{
    bool isPadIndex (int pad) noexcept
    {
        return pad >= 0 && pad < numPads;
    }
} // namespace

PadAnalysisController::PadAnalysisController() = default;

PadAnalysisController::~PadAnalysisController()
{
    // A job already analysing finishes first; its message then finds no controller.
    pool.removeAllJobs (true, 10000);
    // Callbacks still queued on the message thread get null from their weak reference from here
    // on.
    masterReference.clear();
}

void PadAnalysisController::requestAnalysis (int pad)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! isPadIndex (pad) || padManager == nullptr || sampleCache == nullptr)
        return;

    auto* parameters = padManager->getPadParametersByIndex (pad);
    if (parameters == nullptr)
        return;
    const auto sampleId = parameters->getSampleId();
    if (sampleId.isEmpty())
        return;

    const bool tempoSettled = parameters->getPadBpmManual() || parameters->getPadBpm() > 0.0;
    const bool keySettled = parameters->getPadKeyManual() || parameters->getPadKey().isNotEmpty();
    if (tempoSettled && keySettled)
        return;

    const auto index = static_cast<size_t> (pad);
    if (pending[index] || analysedSampleId[index] == sampleId)
        return;

    const auto* cached = sampleCache->find (sampleId);
    if (cached == nullptr || cached->getNumSamples() == 0)
        return;
    // The worker reads its own copy, so later changes to the cache cannot touch audio under
    // analysis.
    auto copy = std::make_shared<const juce::AudioBuffer<float>> (*cached);
    const double rate = sampleCache->sourceRateFor (sampleId);

    const auto jobGeneration = ++generation[index];
    pending[index] = true;

    // The worker only passes `self` along; it is first resolved on the message thread, where the
    // controller can be used.
    pool.addJob ([self = juce::WeakReference<PadAnalysisController> (this), pad, sampleId, copy, rate, jobGeneration,
                  jobOptions = options]
                 {
        auto result = musicAnalysis::analyse (*copy, rate, jobOptions);
        juce::MessageManager::callAsync ([self, pad, sampleId, jobGeneration, result = std::move (result)] {
            if (auto* controller = self.get())
                controller->deliver (pad, sampleId, jobGeneration, result);
        }); });
}

bool PadAnalysisController::isAnalysisPending (int pad) const noexcept
{
    return isPadIndex (pad) && pending[static_cast<size_t> (pad)];
}

void PadAnalysisController::clearResult (int pad)
{
    // A job already under way is not cancelled and may set the mark again when it delivers.
    if (isPadIndex (pad))
        analysedSampleId[static_cast<size_t> (pad)] = {};
}

void PadAnalysisController::deliver (int pad, const juce::String& sampleId, std::uint32_t jobGeneration, const MusicAnalysisResult& result)
{
    if (! isPadIndex (pad) || generation[static_cast<size_t> (pad)] != jobGeneration)
        return;

    const auto index = static_cast<size_t> (pad);
    // Cleared before any other exit and before the broadcast, so a listener may request a new
    // analysis from its callback.
    pending[index] = false;
    if (padManager == nullptr)
        return;

    // The pad may have received another sample meanwhile; that result is dropped, but the
    // listeners still hear that the job ended.
    if (auto* parameters = padManager->getPadParametersByIndex (pad); parameters != nullptr && parameters->getSampleId() == sampleId)
    {
        if (result.bpm && ! parameters->getPadBpmManual())
            parameters->setPadBpm (*result.bpm);
        if (result.hasKey && ! parameters->getPadKeyManual())
            parameters->setPadKey (result.keyName);
        // Without this mark the field left empty would make every request repeat the same
        // analysis.
        if (! result.bpm || ! result.hasKey)
            analysedSampleId[index] = sampleId;
    }

    sendSynchronousChangeMessage();
}
} // namespace tulo
