/*
 * Runs one export to its end on a pool thread and hands the result to the message thread. A buffer
 * supplied at construction is written straight to the request's file; without one the project is
 * rendered offline. Both paths fill the same kind of outcome, to which the titles and the stem
 * count are then added. When a zip target and a stems folder are both set, a successful render is
 * packed and the folder is removed, so the outcome names the zip instead of the stems.
 */
#include "project/document/ExportJob.h"

#include "engine/output/FullScale.h"
#include "project/document/ExportWavWriter.h"
#include "project/document/StemsArchive.h"

namespace tulo::project
{
ProjectDocument::ExportJob::ExportJob (PluginProcessor& p,
                                       RenderRequest r,
                                       juce::String jobTitle,
                                       juce::String jobSubtitle,
                                       std::unique_ptr<juce::AudioBuffer<float>> buffer,
                                       double bufferRate,
                                       juce::File zip,
                                       juce::File folder,
                                       std::atomic<float>* progressTarget,
                                       juce::WeakReference<ProjectDocument> owner)
    : juce::ThreadPoolJob ("tulo project export"),
      processor (p),
      request (std::move (r)),
      title (std::move (jobTitle)),
      subtitle (std::move (jobSubtitle)),
      rendered (std::move (buffer)),
      renderedRate (bufferRate),
      zipTarget (std::move (zip)),
      stemsFolder (std::move (folder)),
      progress (progressTarget),
      document (std::move (owner))
{
}

juce::ThreadPoolJob::JobStatus ProjectDocument::ExportJob::runJob()
{
    auto outcome = runExportBody ([this]
                                  { return shouldExit(); });
    // The document may be gone by the time the message thread gets here, so the lambda holds a
    // weak reference and resolves it only there; if it comes back null, the outcome is dropped.
    juce::MessageManager::callAsync ([owner = document, outcome = std::move (outcome)]
                                     {
                                         if (auto* d = owner.get())
                                             d->deliverExportOutcome (outcome); });
    return jobHasFinished;
}

ExportOutcome ProjectDocument::ExportJob::writeRenderedBuffer()
{
    ExportOutcome outcome;
    ExportWavWriter writer;
    if (const auto opened = writer.open (request.file, renderedRate, request.bitDepth); ! opened.ok)
    {
        outcome.message = opened.message;
    }
    else
    {
        // The result of the write is not needed here: a failed write stays recorded in the writer,
        // and commit then discards the file and returns the failure.
        writer.write (*rendered, 0, rendered->getNumSamples());
        outcome.clippedSamples = writer.getClippedSamples();
        outcome.limitedSamples = countAtFullScale (*rendered, 0, rendered->getNumSamples());
        const auto committed = writer.commit();
        outcome.ok = committed.ok;
        outcome.message = committed.message;
        if (committed.ok)
            outcome.files.add (request.file);
    }
    rendered.reset();
    return outcome;
}

ExportOutcome ProjectDocument::ExportJob::runExportBody (const std::function<bool()>& cancel)
{
    ExportOutcome outcome;
    if (rendered != nullptr)
    {
        outcome = writeRenderedBuffer();
    }
    else
    {
        const auto render = renderProjectOffline (processor, request, progress, cancel);
        outcome.ok = render.ok;
        outcome.message = render.message;
        outcome.files = render.files;
        outcome.notes = render.notes;
        outcome.clippedSamples = render.clippedSamples;
        outcome.limitedSamples = render.limitedSamples;
        outcome.cancelled = render.cancelled;
    }
    outcome.title = title;
    outcome.subtitle = subtitle;
    outcome.stemCount = request.stems.size();

    if (zipTarget != juce::File() && stemsFolder != juce::File())
    {
        if (outcome.ok && ! outcome.cancelled)
        {
            const auto zipped = writeStemsArchive (zipTarget, outcome.files);
            // The stems are about to be deleted with their folder, so their paths leave the list
            // whether or not the zip succeeded.
            outcome.files.clearQuick();
            if (zipped.ok)
            {
                outcome.files.add (zipTarget);
            }
            else
            {
                outcome.ok = false;
                outcome.message = zipped.message;
                outcome.notes.clear();
            }
        }
        else
        {
            outcome.files.clearQuick();
        }
        // Runs after success, failure and cancellation alike, but only once the archive has been
        // written from the stems.
        stemsFolder.deleteRecursively();
    }
    return outcome;
}
} // namespace tulo::project
