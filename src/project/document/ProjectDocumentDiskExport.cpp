/*
 * Writes the project as an SP-1200 disk image, either HFE or plain, and reports the outcome to the
 * listeners. The whole export runs within the call: a snapshot is taken, the image is built in
 * memory, and only then is the target file replaced. It shares the exporting flag and
 * deliverExportOutcome with the audio exports, so the two kinds shut each other out.
 */
#include "project/document/ProjectDocument.h"

#include "diskimage/Sp12Export.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "project/format/AtomicFileReplace.h"

namespace tulo::project
{
namespace
{
    bool writeOver (const juce::File& target, const sp1200::Bytes& bytes)
    {
        // The bytes go to a temporary sibling first, so a failed write leaves an existing target
        // as it was.
        juce::TemporaryFile temporary (target);
        {
            // This inner block closes the stream before the replace, as an open file cannot be
            // moved on some platforms.
            juce::FileOutputStream stream (temporary.getFile(), 16384);
            if (! stream.openedOk() || ! stream.write (bytes.data(), bytes.size()))
                return false;
            stream.flush();
            if (stream.getStatus().failed())
                return false;
        }
        return replaceAtomically (temporary.getFile(), target);
    }
} // namespace

LoadResult ProjectDocument::exportHfe (const juce::File& file) { return exportDiskImage (file, true); }

LoadResult ProjectDocument::exportSp12 (const juce::File& file) { return exportDiskImage (file, false); }

LoadResult ProjectDocument::exportDiskImage (const juce::File& file, bool hfe)
{
    if (const auto gate = checkExportAllowed(); ! gate.ok)
        return gate;
    if (file.getFullPathName().isEmpty())
        return LoadResult::failure ("No file");

    ProjectBundle bundle;
    captureSnapshot (bundle);
    const juce::String title = hfe ? "SP-1200 HFE" : "SP-1200 disk";
    const auto name = file.getFileNameWithoutExtension();

    sp1200::Bytes bytes;
    Sp12ExportReport report;
    const auto built = hfe ? buildHfeFile (bundle, bytes, &report)
                           : buildSp12File (bundle, bytes, &report, processor.getAudioEngine().getSp1200Mode() != 1);

    ExportOutcome outcome;
    outcome.title = title;
    outcome.subtitle = name;
    // Errors in the report end the export before exportStarted is sent; listeners then get
    // exportFinished alone, with the first error as its message.
    if (! report.errors.isEmpty())
    {
        outcome.message = report.errors[0];
        outcome.notes = report.lcdLines;
        outcome.detail = report.question;
        deliverExportOutcome (outcome);
        return LoadResult::failure (report.errors[0]);
    }

    exportProgress.store (0.0f);
    exporting = true;
    runningExportTitle = title;
    callListeners ([&title, &name] (Listener& l)
                   { l.exportStarted (title, name); });
    announceStateChanged();

    outcome.notes = report.notes;
    auto result = built;
    // A build that failed without report errors skips the write and still ends through the common
    // outcome below.
    if (result.ok && ! writeOver (file, bytes))
        result = LoadResult::failure ("Cannot write file");
    outcome.ok = result.ok;
    outcome.message = result.ok ? juce::String() : result.message;
    if (result.ok)
        outcome.files.add (file);
    deliverExportOutcome (outcome);
    return result;
}

juce::int32 ProjectDocument::sp12ExportLossCount()
{
    ProjectBundle bundle;
    captureSnapshot (bundle);
    return sp1200::fitSp12Kit (bundle, processor.getAudioEngine().getSp1200Mode() != 1).wontExportCount;
}
} // namespace tulo::project
