/*
 * Runs a live capture of the master output from its start to its reported outcome. The start
 * checks the engine, arms the engine's capture ring and hands it to a session with the target file
 * and format; the session's callback later releases both and passes the result on as an export
 * outcome. The state queries combine the ring's state with whether a session exists, so the ring
 * must be armed before listeners hear of the capture.
 */
#include "project/document/ProjectDocument.h"

#include "engine/AudioEngine.h"
#include "engine/MasterCapture.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ExportPlan.h"
#include "state/Identifiers.h"

namespace tulo::project
{
LoadResult ProjectDocument::startCapture (const juce::File& file)
{
    auto& engine = processor.getAudioEngine();
    // Either sign of playback refuses: the transport flag may already be cleared while the last
    // block still played.
    if (engine.getInternalTransport().playing.load() || engine.wasLastBlockPlaying())
        return LoadResult::failure ("Stop playback first");
    auto& ring = engine.getMasterCapture();
    if (const auto audio = checkAudioReady(); ! audio.ok)
        return audio;
    if (! ring.isAllocated())
        return LoadResult::failure ("Audio not ready");

    // Arming comes after every refusal, so a failed start leaves the ring as it was.
    ring.arm();

    auto& settings = processor.getSettingsStore();
    CaptureSession::Settings configuration;
    configuration.file = file;
    configuration.outputRate = exportRateForSetting (static_cast<int> (settings.get (ids::exportSampleRate)));
    configuration.bitDepth = exportBitDepthForSetting (static_cast<int> (settings.get (ids::exportBitDepth)));
    configuration.engineRate = engine.getSampleRate();
    configuration.converterMode = processor.getOutputConverterMode();

    // No `exporting` here: the capture only reads the engine's output, so saves, autosaves
    // and checkpoints go on while it waits or records; only other exports are kept out.
    exportProgress.store (0.0f);
    const auto title = juce::String ("Record Beat");
    const auto subtitle = file.getFileNameWithoutExtension();

    // The callback holds only a weak reference, so a result arriving after the document is gone is
    // dropped.
    juce::WeakReference<ProjectDocument> weak (this);
    captureSession.reset();
    runningExportTitle = title;
    captureSession = std::make_unique<CaptureSession> (ring, configuration, [weak] (CaptureResult result)
                                                       {
                                                           if (auto* document = weak.get())
                                                               document->captureFinished (std::move (result)); });
    // Session and title are already set, so a listener that queries the document here sees the new
    // capture.
    callListeners ([&title, &subtitle] (Listener& l)
                   { l.exportStarted (title, subtitle); });
    announceStateChanged();
    captureSession->start();
    return LoadResult::success();
}

void ProjectDocument::captureFinished (CaptureResult result)
{
    processor.getAudioEngine().getMasterCapture().finish();
    // The session goes before the announcement, so listeners of `exportFinished` find
    // `isCapturing` false.
    captureSession.reset();

    ExportOutcome outcome;
    outcome.ok = result.ok;
    outcome.message = result.message;
    outcome.title = "Record Beat";
    outcome.subtitle = result.file.getFileNameWithoutExtension();
    if (result.file.getFullPathName().isNotEmpty())
        outcome.files.add (result.file);
    outcome.clippedSamples = result.clippedSamples;
    outcome.limitedSamples = result.limitedSamples;
    outcome.notes = result.notes;
    outcome.cancelled = result.cancelled;
    announceExportFinished (std::move (outcome));
}

bool ProjectDocument::isCaptureArmed() const noexcept
{
    return processor.getAudioEngine().getMasterCapture().getState() == MasterCapture::armed;
}

bool ProjectDocument::isCaptureRecording() const noexcept
{
    return processor.getAudioEngine().getMasterCapture().getState() == MasterCapture::running;
}

bool ProjectDocument::isCaptureFinishing() const noexcept
{
    // Armed is tested first: in the opposite order, a change from armed to running between the two
    // reads would pass for finishing.
    return captureSession != nullptr && ! isCaptureArmed() && ! isCaptureRecording();
}

juce::String ProjectDocument::getRunningExportTitle() const
{
    // The title is not cleared when a capture ends; this condition hides the old one.
    return exporting || captureSession != nullptr ? runningExportTitle : juce::String();
}
} // namespace tulo::project
