/*
 * Starts and ends the audio exports: the whole beat, stems in a zip, or the sample of a single
 * pad. Each route checks that nothing else is under way and fills a RenderRequest; they meet in
 * startExport, which hands an ExportJob to the pool or runs it inline. A beat may instead go to a
 * realtime capture. The exporting flag is raised in startExport and lowered in
 * deliverExportOutcome, and the result reaches the listeners through exportFinished, not through
 * the return value.
 */
#include "project/document/ProjectDocument.h"

#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "processor/ChannelRoutingModel.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ExportJob.h"
#include "project/document/ExportPlan.h"
#include "project/document/ProjectFileNames.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "state/SongStepList.h"

namespace tulo::project
{
namespace
{
    // A pad can sound without a sample of its own, through an instrument child in its tree, so
    // either one counts as content.
    bool hasContent (const PadParameters& pad)
    {
        return pad.getSampleId().isNotEmpty() || pad.getTree().getChildWithName (ids::padInstrument).isValid();
    }

    int settingInt (SettingsStore& settings, const juce::Identifier& key)
    {
        return static_cast<int> (settings.get (key));
    }
} // namespace

// Shared gate of the export routes. It has no side effects, so exportPadToPadsFolder can ask it
// and then call exportPad, which asks again.
LoadResult ProjectDocument::checkExportAllowed() const
{
    if (exporting || captureSession != nullptr)
        return LoadResult::failure ("Export in progress");
    if (saving || savingQuietly)
        return LoadResult::failure ("A save is in progress");
    if (loading)
        return LoadResult::failure ("A load is in progress");
    // Sampling blocks an export both while it records and while it is armed and waiting for the
    // threshold. A capture that is active but does neither lets the export through.
    auto& sampling = processor.getAudioEngine().getSamplingCapture();
    if ((sampling.isActive() && sampling.isWaitingForThreshold()) || sampling.isRecording())
        return LoadResult::failure ("Stop sampling first");
    if (processor.getAudioEngine().isRecordArmed())
        return LoadResult::failure ("Stop recording first");
    return LoadResult::success();
}

juce::String ProjectDocument::noAudioDeviceMessage()
{
    // The last three bytes are an ellipsis in UTF-8. A plain juce::String built from a char
    // pointer expects ASCII, hence the explicit CharPointer_UTF8.
    return juce::String (juce::CharPointer_UTF8 ("No audio device: choose one in Options > Audio Device Setup\xe2\x80\xa6"));
}

LoadResult ProjectDocument::checkAudioReady() const
{
    if (processor.getPreparedBlockSize() >= 1 && processor.getAudioEngine().getSampleRate() > 0.0)
        return LoadResult::success();
    // The standalone program prepares its engine only for an open device.
    return LoadResult::failure (processor.isStandaloneWrapper() ? noAudioDeviceMessage() : juce::String ("Audio not ready"));
}

LoadResult ProjectDocument::recordBeat (const juce::File& file)
{
    if (const auto gate = checkExportAllowed(); ! gate.ok)
        return gate;
    if (const auto target = checkTargetFile (file); ! target.ok)
        return target;

    if (static_cast<bool> (processor.getSettingsStore().get (ids::exportRealtimeCapture)))
        return startCapture (file);

    RenderRequest request;
    request.mode = 0;
    request.file = file;
    // The null buffer tells startExport that the audio has still to be rendered by the engine; the
    // empty files mean no zip and no stems folder.
    return startExport (std::move (request), "Record Beat", file.getFileNameWithoutExtension(), nullptr, 0.0, {}, {});
}

LoadResult ProjectDocument::exportStems (const juce::File& zipFile)
{
    if (const auto gate = checkExportAllowed(); ! gate.ok)
        return gate;
    if (const auto target = checkTargetFile (zipFile); ! target.ok)
        return target;

    // The random name keeps two exports, or two running instances, from sharing a folder. Until
    // startExport succeeds this method must delete the folder on each way out; after that it is
    // left to the job.
    const auto stemsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("tulo-stems-" + juce::Uuid().toString());
    if (! stemsFolder.createDirectory())
        return LoadResult::failure ("Exports dir error");

    RenderRequest request;
    request.mode = 1;
    request.file = stemsFolder;
    request.masterFile = stemsFolder.getChildFile ("master.wav");

    auto& padManager = processor.getPadManager();
    auto& sequencer = processor.getSequencerModel();
    auto& songs = processor.getSongModel();
    std::set<int> used;
    const auto activeSong = readActiveSong (songs);
    // Song mode counts only if the active song exists and has steps. Otherwise the stems come from
    // the active segment, as in pattern playback.
    if (processor.isSongMode() && songs.getSongsTree().getNumChildren() > 0 && songs.songHasSteps (activeSong))
    {
        auto& steps = songs.getOrCreateSong (activeSong);
        for (int i = 0; i < steps.stepCount(); ++i)
            collectSegmentPads (sequencer, padManager, steps.getStep (i).segmentRef, used);
    }
    else
    {
        collectSegmentPads (sequencer, padManager, readActiveSegment (sequencer), used);
    }

    // A pad can be used by a segment and still be empty. Such a pad gets no stem, which would hold
    // nothing but silence.
    auto playsContent = [&padManager] (int pad)
    {
        const auto* parameters = padManager.getPadParametersByIndex (pad);
        return parameters != nullptr && hasContent (*parameters);
    };

    if (settingInt (processor.getSettingsStore(), ids::stemsExportMode) == 1)
    {
        for (const auto pad : used)
            if (playsContent (pad))
            {
                // Pad stems carry group 0 and a real pad index, while the group stems below carry
                // a real group and pad -1.
                const auto name = padManager.getPadParametersByIndex (pad)->getPadName();
                request.stems.add ({ 0, stemsFolder.getChildFile (padStemFileName (pad, name)), pad });
            }
    }
    else
    {
        // The set gives one stem per group, in ascending order: with pads 3 and 7 in group 2 and
        // pad 9 in group 5, the result is two stems, for groups 2 and 5. A pad whose group lies
        // outside 1 to numGroups adds none.
        std::set<int> groups;
        for (const auto pad : used)
            if (playsContent (pad))
                if (const auto group = PadGroupModel::groupOfPad (padManager.getPadParametersByIndex (pad)->getTree());
                    group >= 1 && group <= numGroups)
                    groups.insert (group);
        auto& groupModel = processor.getPadGroupModel();
        for (const auto group : groups)
            request.stems.add ({ group, stemsFolder.getChildFile (groupStemFileName (group, groupModel.getGroupDisplayName (group))), -1 });
    }

    if (request.stems.isEmpty())
    {
        stemsFolder.deleteRecursively();
        return LoadResult::failure ("Nothing to export");
    }

    auto started = startExport (std::move (request), "Export Stems", zipFile.getFileNameWithoutExtension(), nullptr, 0.0, zipFile, stemsFolder);
    if (! started.ok)
        stemsFolder.deleteRecursively();
    return started;
}

// Exports the cached sample as it is, at its source rate, without the engine: handing startExport
// a finished buffer skips the audio device check and the offline render.
LoadResult ProjectDocument::exportPad (int pad, const juce::File& file)
{
    if (const auto gate = checkExportAllowed(); ! gate.ok)
        return gate;
    if (const auto target = checkTargetFile (file); ! target.ok)
        return target;

    const auto noSample = LoadResult::failure ("No sample on pad");
    const auto* parameters = pad >= 0 && pad < numPads ? processor.getPadManager().getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return noSample;
    const auto id = parameters->getSampleId();
    auto& cache = processor.getAudioEngine().getSampleCache();
    const auto* sample = id.isEmpty() ? nullptr : cache.find (id);
    const auto rate = sample == nullptr ? 0.0 : cache.sourceRateFor (id);
    // Writing the test as not greater than zero also turns away a NaN rate, which would slip past
    // a test for zero or less.
    if (sample == nullptr || sample->getNumSamples() < 1 || sample->getNumChannels() < 1 || ! (rate > 0.0))
        return noSample;

    const auto frames = sample->getNumSamples();
    // The job gets its own copy and does not depend on the cache's buffer while it runs on another
    // thread.
    auto stereo = std::make_unique<juce::AudioBuffer<float>> (2, frames);
    stereo->clear();
    // The channel index is capped at the sample's last channel: a mono sample gives channel 0 to
    // both sides, and one with four channels gives its first two. A buffer flagged as cleared is
    // silent, so the zeros already there will do.
    if (! sample->hasBeenCleared())
        for (int c = 0; c < 2; ++c)
            stereo->copyFrom (c, 0, *sample, juce::jmin (c, sample->getNumChannels() - 1), 0, frames);

    RenderRequest request;
    request.mode = 0;
    request.file = file;
    return startExport (std::move (request), "Export Pad", file.getFileNameWithoutExtension(), std::move (stereo), rate, {}, {});
}

juce::File ProjectDocument::padExportsFolder()
{
    const auto root = exportFolderOverride.has_value() ? juce::File (*exportFolderOverride) : exportsFolder();
    const auto folder = exportKindFolder (root, 0);
    // Leftover temporary files are swept from both the root and the pads folder before the folder
    // is ensured. Only files older than staleTempFileSeconds are meant, so one being written now
    // is left alone.
    removeStaleTempFilesWithStems (root, staleTempFileSeconds);
    removeStaleTempFilesWithStems (folder, staleTempFileSeconds);
    return ensureFolder (folder);
}

LoadResult ProjectDocument::exportPadToPadsFolder (int pad)
{
    if (const auto gate = checkExportAllowed(); ! gate.ok)
        return gate;
    // The pad is checked before the folder is touched, so asking for an empty pad creates no
    // folder.
    const auto noSample = LoadResult::failure ("No sample on pad");
    const auto* parameters = pad >= 0 && pad < numPads ? processor.getPadManager().getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return noSample;
    const auto id = parameters->getSampleId();
    if (id.isEmpty() || processor.getAudioEngine().getSampleCache().find (id) == nullptr)
        return noSample;

    const auto folder = padExportsFolder();
    if (folder == juce::File())
        return LoadResult::failure ("Exports dir error");

    // A pad name can be empty or lose all its characters in sanitising; the slot name then stands
    // in. uniqueFileIn picks the final name, so an earlier export of the same pad is kept.
    auto base = sanitiseFileName (parameters->getTree()[ids::padName].toString());
    if (base.isEmpty())
        base = padSlotName (pad);
    const auto file = uniqueFileIn (folder, base, ".wav");
    if (file == juce::File())
        return LoadResult::failure ("Exports dir error");
    return exportPad (pad, file);
}

// Lists what the user hears live but will not find in the rendered file, as short lines for the
// export outcome.
juce::StringArray ProjectDocument::offlineRenderNotes() const
{
    juce::StringArray notes;
    auto& engine = processor.getAudioEngine();
    if (! engine.getRoutedChannelsStayInMain())
    {
        const auto outputs = processor.getOutputChannelCount();
        auto& padManager = processor.getPadManager();
        auto& routing = processor.getChannelRoutingModel();
        auto missing = 0;
        for (int group = 1; group <= numGroups; ++group)
        {
            auto withContent = false;
            for (const auto pad : processor.getPadGroupModel().buildMembership (group))
                if (const auto* parameters = padManager.getPadParametersByIndex (pad); parameters != nullptr && hasContent (*parameters))
                    withContent = true;
            const auto bus = routing.getOutputBus (group - 1);
            const auto width = routing.getOutputWidth (group - 1) == 1 ? 1 : 2;
            // A group counts as missing from the mix only if its whole output lies beyond the
            // first two channels and really exists. With bus 2 and width 2, four outputs give 4 <=
            // 4 and the group counts; with two outputs it does not.
            if (withContent && bus >= 2 && bus + width <= outputs)
                ++missing;
        }
        if (missing > 0)
            notes.add (juce::String (missing) + " grp not in mix");
    }
    if (engine.getTurntable().isEngaged())
        notes.add ("Deck not exported");
    return notes;
}

// Common end of the export routes. A failure returned here comes before the flag is raised or a
// listener is told, so the caller only has to clean up its own files. Success means the job was
// started, or in inline mode has ended; whether it worked is in the outcome.
LoadResult ProjectDocument::startExport (RenderRequest request,
                                         const juce::String& title,
                                         const juce::String& subtitle,
                                         std::unique_ptr<juce::AudioBuffer<float>> rendered,
                                         double renderedRate,
                                         const juce::File& zipTarget,
                                         const juce::File& stemsFolder)
{
    auto& settings = processor.getSettingsStore();
    request.outputRate = exportRateForSetting (settingInt (settings, ids::exportSampleRate));
    request.bitDepth = exportBitDepthForSetting (settingInt (settings, ids::exportBitDepth));

    const auto offline = rendered == nullptr;
    if (offline)
    {
        if (const auto audio = checkAudioReady(); ! audio.ok)
            return audio;
        // The playback data is compiled afresh before the length is taken, so that recent edits
        // count in it.
        processor.recompilePlayback();
        request.lengthSamples = projectLengthSamples (processor);
        request.blockSize = processor.getPreparedBlockSize();
        request.songMode = processor.isSongMode();
        if (request.lengthSamples < 1)
            return LoadResult::failure ("Nothing to export");
        if (request.blockSize < 1)
            return LoadResult::failure ("Audio not ready");
        request.notes.addArray (offlineRenderNotes());
    }

    // The job holds the document weakly, since it may still be in the pool when the document goes.
    auto job = std::make_unique<ExportJob> (processor, std::move (request), title, subtitle, std::move (rendered), renderedRate,
                                            zipTarget, stemsFolder, &exportProgress, juce::WeakReference<ProjectDocument> (this));

    exportProgress.store (0.0f);
    exporting = true;
    runningExportTitle = title;
    callListeners ([&title, &subtitle] (Listener& l)
                   { l.exportStarted (title, subtitle); });
    announceStateChanged();

    // Processing stays suspended until the render's wind-down gives the engine back.
    if (offline)
        processor.prepareOfflineRender();

    if (runJobsInline)
    {
        const auto outcome = job->runExportBody ([]
                                                 { return false; });
        // The job and the buffers it owns are gone before listeners hear the outcome.
        job.reset();
        deliverExportOutcome (outcome);
        return LoadResult::success();
    }

    // The pool takes ownership and deletes the job when it has run.
    jobPool.addJob (job.release(), true);
    return LoadResult::success();
}

// The flag falls before the listeners are called, so one that starts the next export from its
// callback is not refused because of this one.
void ProjectDocument::deliverExportOutcome (const ExportOutcome& delivered)
{
    exporting = false;
    // A cancel that came after the render's last block must not reach the next export.
    processor.clearExportCancel();
    announceExportFinished (delivered);
}

void ProjectDocument::announceExportFinished (ExportOutcome outcome)
{
    // Clipped and limited samples share one note, and a failed export gets none. The outcome is
    // taken by value because the note is added to it.
    if (outcome.ok && (outcome.clippedSamples > 0 || outcome.limitedSamples > 0))
        outcome.notes.add ("Clipped!");
    callListeners ([&outcome] (Listener& l)
                   { l.exportFinished (outcome); });
    announceStateChanged();
}

void ProjectDocument::cancelExport()
{
    // A realtime capture is stopped through its own session. The render's cancel request is not
    // raised for it, nor when nothing is exporting, as it could otherwise linger until a later
    // render.
    if (captureSession != nullptr)
    {
        captureSession->requestStop();
        processor.getAudioEngine().getMasterCapture().finish();
        return;
    }
    if (exporting)
        processor.requestExportCancel();
}
} // namespace tulo::project
