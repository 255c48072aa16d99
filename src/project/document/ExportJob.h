#pragma once

#include "project/document/ExportOutcome.h"
#include "project/document/OfflineRender.h"
#include "project/document/ProjectDocument.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tulo::project
{
/** One export on the document's pool: the offline render (or the write of a buffer already
    rendered, for a pad), then the zip of a stems export. It reaches the document only through
    the progress float and the weak reference its outcome is posted back with. */
struct ProjectDocument::ExportJob final : juce::ThreadPoolJob
{
    ExportJob (PluginProcessor& processor,
               RenderRequest request,
               juce::String title,
               juce::String subtitle,
               std::unique_ptr<juce::AudioBuffer<float>> rendered,
               double renderedRate,
               juce::File zipTarget,
               juce::File stemsFolder,
               std::atomic<float>* progress,
               juce::WeakReference<ProjectDocument> document);

    JobStatus runJob() override;

    /** The export itself, on whichever thread runs the job; `cancel` is asked before every
        render block. */
    ExportOutcome runExportBody (const std::function<bool()>& cancel);

private:
    ExportOutcome writeRenderedBuffer();

    PluginProcessor& processor;
    const RenderRequest request;
    const juce::String title, subtitle;
    std::unique_ptr<juce::AudioBuffer<float>> rendered;
    const double renderedRate;
    const juce::File zipTarget, stemsFolder;
    std::atomic<float>* const progress;
    const juce::WeakReference<ProjectDocument> document;
};
} // namespace tulo::project
