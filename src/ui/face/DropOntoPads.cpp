/*
 * Spreads dropped files over the pads and sums up their loads in one message. The pads are all
 * chosen before any load starts, so a load that finishes early cannot change where later files go.
 * The completions share one progress record; the one that brings the completed count up to the
 * total shows the summary.
 */
#include "ui/face/DropOntoPads.h"

#include "edit/PadLookup.h"
#include "engine/interfaces/ISampleLoader.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/lcd/ISampleLoadUI.h"

#include <memory>

namespace tulo::machine
{
namespace
{
    // A pad without parameters counts as taken, so no file is sent to it.
    bool isFree (IPadManager& pads, int pad)
    {
        const auto* parameters = pads.getPadParametersByIndex (pad);
        return parameters != nullptr && parameters->getSampleId().isEmpty();
    }

    std::vector<std::pair<int, juce::URL>> choosePads (int startPad, const std::vector<juce::URL>& urls, IPadManager& pads)
    {
        std::vector<std::pair<int, juce::URL>> assignments;
        if (urls.empty() || ! validPad (startPad))
            return assignments;

        // The first file goes where it was dropped, whatever that pad holds.
        assignments.emplace_back (startPad, urls.front());
        // This index moves on only when a file finds a pad, so occupied pads cost no file. Three
        // files dropped on pad 5 with pad 6 taken go to 5, 7 and 8; four dropped on pad 30 with 31
        // free fill 30 and 31, and two are left out.
        size_t next = 1;
        for (int pad = startPad + 1; pad < numPads && next < urls.size(); ++pad)
            if (isFree (pads, pad))
                assignments.emplace_back (pad, urls[next++]);
        return assignments;
    }
} // namespace

juce::String describeDropOutcome (const LoadProgress& progress, int startPad)
{
    if (progress.succeeded == 0)
        return progress.lastError.isEmpty() ? juce::String ("Load failed") : "Load failed: " + progress.lastError;
    const auto noted = [&progress] (const juce::String& text)
    { return progress.lastNotice.isEmpty() ? text : text + ". " + progress.lastNotice; };
    // The total counts the loads started, not the files dropped. Two successes out of three read
    // "Loaded 2/3", and the error of the third is not shown.
    if (progress.succeeded < progress.total)
        return noted ("Loaded " + juce::String (progress.succeeded) + "/" + juce::String (progress.total));
    if (progress.total == 1)
        return noted ("Loaded to pad " + padLabel (startPad));
    return noted ("Loaded " + juce::String (progress.succeeded) + " samples");
}

std::vector<std::pair<int, juce::URL>> authorDropOntoPads (int startPad, const std::vector<juce::URL>& urls, ISampleLoader& loader,
                                                           IPadManager& pads, ISampleLoadUI* ui,
                                                           std::function<void (int, const LoadResult&)> onEach)
{
    auto assignments = choosePads (startPad, urls, pads);
    if (assignments.empty())
        return assignments;

    auto progress = std::make_shared<LoadProgress>();
    // Must be set before the first load starts: a completion compares its count with it, and a
    // total that was still growing could let the summary appear too early.
    progress->total = static_cast<int> (assignments.size());
    // The editor may close while the loads run; its LCD is then no longer told.
    const juce::WeakReference<ISampleLoadUI> report (ui);

    for (const auto& [pad, url] : assignments)
    {
        loader.assignSampleToPadAsync (pad, url,
                                       [report, progress, startPad, pad = pad, onEach] (LoadResult result)
                                       {
                                           // Runs before the counting, so the caller has heard of
                                           // every pad by the time the summary is shown.
                                           if (onEach)
                                               onEach (pad, result);

                                           ++progress->completed;
                                           if (result.ok)
                                           {
                                               ++progress->succeeded;
                                               if (result.message.isNotEmpty())
                                                   progress->lastNotice = result.message;
                                           }
                                           else
                                               progress->lastError = result.message;

                                           // Failures count as completed too, so one bad file does
                                           // not hold the summary back. The plain counters rely on
                                           // all completions arriving on the message thread.
                                           if (progress->completed == progress->total && report != nullptr)
                                               report->showLcdMessage (describeDropOutcome (*progress, startPad));
                                       });
    }
    return assignments;
}
} // namespace tulo::machine
