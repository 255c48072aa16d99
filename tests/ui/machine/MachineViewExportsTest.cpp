/*
 * Runs the machine view's export verbs from the save dialog to the written file, and checks what
 * the LCD and the toast say. The fixture gives the view prompts that answer within the call and an
 * LCD that keeps each showing. A test sets `answer` before it calls a verb, because the dialog
 * reads it at that moment, and then finds in `asked` what the dialog was offered. Beat, stem and
 * pad exports are waited for through finish() or the message pump, while the disk images are
 * checked as soon as their verb returns. The last test hands made-up outcomes straight to
 * exportFinished().
 */
#include "ui/machine/ExportVerbs.h"
#include "ui/machine/MachineView.h"

#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "project/document/ExportDocumentSupport.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using tulo::test::decodeWav;

/** The LCD as the verbs reach it: every showing, in order. */
struct RecordingLcd : tulo::IProjectLcd
{
    struct Showing
    {
        juce::StringArray lines;
        int durationMs;
    };
    // Each call adds an entry, so a test can tell one showing from two and can also check that
    // nothing was shown.
    void showLcdLinesTransient (const juce::StringArray& lines, int durationMs) override { shown.push_back ({ lines, durationMs }); }
    void endProgressDisplay() override { ++progressEnded; }
    // Gives an empty list when nothing was shown. Indexing a StringArray past its end yields an
    // empty string, so `last()[0]` then fails its comparison instead of crashing.
    juce::StringArray last() const { return shown.empty() ? juce::StringArray() : shown.back().lines; }

    std::vector<Showing> shown;
    int progressEnded = 0;
};

/** A machine view over the export fixture whose save dialog answers with a file of the test's. */
struct ExportViewFixture : tulo::test::ExportDocumentFixture
{
    ExportViewFixture()
    {
        view = std::make_unique<MachineView> (p());
        view->setProjectLcd (&lcd);
        // The prompts keep a reference to this fixture and read `answer` and `replace` when they
        // are asked, so a test may change both between two verbs.
        view->setPrompts (std::make_unique<AnsweringPrompts> (*this));
    }

    /** Answers the save dialog with `answer` and the replace question with `replace`. */
    struct AnsweringPrompts final : MachinePrompts
    {
        explicit AnsweringPrompts (ExportViewFixture& f) : fixture (f) {}
        void showBox (const Box& box, juce::Component*, std::function<void (int)> onAnswer) override
        {
            fixture.questions.add (box.message);
            // Button 0 means replace and 1 means leave the file alone. The answer arrives before
            // showBox() returns, so no message loop is needed.
            onAnswer (fixture.replace ? 0 : 1);
        }
        void chooseFile (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) override
        {
            // Noted before the answer is given, because onChosen may carry the export on inside
            // this same call.
            fixture.asked.push_back ({ chooser.title, chooser.initialFile, chooser.patterns });
            onChosen (fixture.answer);
        }
        ExportViewFixture& fixture;
    };

    // The view goes first, while everything its prompts refer to still exists. Left to member
    // order, `answer`, `asked` and `questions` would be destroyed before it.
    ~ExportViewFixture() override { view.reset(); }

    struct Asked
    {
        juce::String title;
        juce::File initial;
        juce::String pattern;
    };

    RecordingLcd lcd;
    std::unique_ptr<MachineView> view;
    std::vector<Asked> asked;
    // Left unset, this is a File without a path, which the verbs take as a cancelled dialog.
    juce::File answer;
    juce::StringArray questions;
    bool replace = false;
};

TEST (MachineViewExports, TheBeatIsWrittenWithItsExtensionForcedAndReported)
{
    ExportViewFixture f;
    f.giveSample (0, "test:hit", 0.4f);
    // The slash and the colon cannot stay in a file name: "a/b:c" is offered as "abc.wav".
    f.doc().setName ("a/b:c");
    // The wrong extension is replaced, not added to: "take1.aiff" has to come out as "take1.wav",
    // with nothing left under the typed name.
    f.answer = f.folder.file ("take1.aiff");
    f.view->getExportVerbs().exportMixdownVerb();

    ASSERT_EQ (f.asked.size(), 1u);
    EXPECT_EQ (f.asked[0].title, "Record Beat");
    EXPECT_EQ (f.asked[0].pattern, "*.wav");
    EXPECT_EQ (f.asked[0].initial.getFileName(), "abc.wav");
    EXPECT_EQ (f.asked[0].initial.getParentDirectory().getFileName(), "Beats");

    const auto& outcome = f.finish();
    ASSERT_TRUE (outcome.ok) << outcome.message;
    const auto wav = decodeWav (f.folder.file ("take1.wav"));
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.rate, 44100.0);
    EXPECT_EQ (wav.bits, 24);
    // A valid header with silence behind it would pass the checks above, so the sound itself must
    // reach a level above 0.01.
    EXPECT_GT (wav.audio.getMagnitude (0, wav.audio.getNumSamples()), 0.01f);
    EXPECT_FALSE (f.folder.file ("take1.aiff").exists());

    // The outcome is passed on by hand here, so the two texts below come from this call. The LCD
    // leaves the extension out and the toast keeps it.
    f.view->exportFinished (outcome);
    EXPECT_EQ (f.lcd.last()[0], "Exported take1");
    EXPECT_EQ (f.view->getToast().getText(), "Exported take1.wav");
}

TEST (MachineViewExports, StemsGoIntoOneZipNamedAfterTheProject)
{
    ExportViewFixture f;
    tulo::test::ScopedFolderVariable temp { "TMPDIR", "tulo-tmp" };
    f.giveSample (0, "test:hit", 0.4f);
    f.answer = f.folder.file ("set");
    f.view->getExportVerbs().exportStemsVerb();
    ASSERT_EQ (f.asked.size(), 1u);
    EXPECT_EQ (f.asked[0].initial.getFileName(), "Untitled-stems.zip");
    EXPECT_EQ (f.asked[0].initial.getParentDirectory().getFileName(), "Stems");

    const auto& outcome = f.finish();
    ASSERT_TRUE (outcome.ok) << outcome.message;
    juce::ZipFile zip (f.folder.file ("set.zip"));
    ASSERT_GE (zip.getNumEntries(), 2);
    // The zip holds one file more than the stems counted, which is the master. With one stem that
    // makes two entries, hence the lower bound of 2 above.
    EXPECT_EQ (zip.getNumEntries(), outcome.stemCount + 1);
    int masters = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto name = zip.getEntry (i)->filename;
        EXPECT_TRUE (name.endsWith (".wav")) << name;
        // The slash in the ending means the master must lie in a folder inside the zip, not at its
        // root.
        masters += name.endsWith ("/master.wav") ? 1 : 0;
    }
    EXPECT_EQ (masters, 1);

    f.view->exportFinished (outcome);
    EXPECT_EQ (f.lcd.last()[1], juce::String (outcome.stemCount) + " stems");
}

TEST (MachineViewExports, TheSelectedPadGoesIntoThePadsFolder)
{
    ExportViewFixture f;
    f.giveSample (0, "test:hit", 0.4f);
    f.view->getExportVerbs().exportPadVerb();
    // Pads are exported without a save dialog; the verb picks the file itself, so its path is read
    // from the outcome.
    EXPECT_TRUE (f.asked.empty());
    const auto& outcome = f.finish();
    ASSERT_TRUE (outcome.ok) << outcome.message;
    ASSERT_EQ (outcome.files.size(), 1);
    EXPECT_EQ (outcome.files[0].getParentDirectory().getFileName(), "Pads");
    EXPECT_TRUE (decodeWav (outcome.files[0]).ok);

    // An empty id takes the sample off the pad. The verb then refuses on the LCD straight away,
    // without an outcome to wait for.
    f.pad (0).assignSampleId ({});
    f.view->getExportVerbs().exportPadVerb();
    EXPECT_EQ (f.lcd.last(), juce::StringArray ({ "Export failed", "No sample on pad" }));
}

TEST (MachineViewExports, SpDisksAreWrittenAtOnceInTheirShapes)
{
    ExportViewFixture f;
    f.giveSample (0, "test:hit", 0.4f);

    f.answer = f.folder.file ("disk");
    f.view->getExportVerbs().exportSp12Verb();
    ASSERT_EQ (f.asked.size(), 1u);
    EXPECT_EQ (f.asked[0].initial.getFileName(), "Untitled.sp12");
    EXPECT_EQ (f.asked[0].initial.getParentDirectory().getFileName(), "SP12");
    // There is no finish() before this check: the file must be complete when the verb returns.
    EXPECT_EQ (f.folder.file ("disk.sp12").getSize(), 824546);

    // An extension typed in capitals counts as the right one, so the name is kept as typed and
    // gets no second ending.
    f.answer = f.folder.file ("KIT.SP12");
    f.view->getExportVerbs().exportSp12Verb();
    EXPECT_EQ (f.folder.file ("KIT.SP12").getSize(), 824546);

    f.answer = f.folder.file ("floppy");
    f.view->getExportVerbs().exportHfeVerb();
    EXPECT_EQ (f.asked.back().initial.getFileName(), "Untitled.hfe");
    const auto hfe = f.folder.file ("floppy.hfe");
    // Asserted, not just expected, so that the eight bytes read below are sure to be there.
    ASSERT_EQ (hfe.getSize(), 2540544);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (hfe.loadFileAsData (bytes));
    // An HFE image opens with this signature. The length is given because the bytes after it are
    // not a terminated string.
    EXPECT_EQ (juce::String (static_cast<const char*> (bytes.getData()), 8), "HXCPICFE");
}

TEST (MachineViewExports, AForcedExtensionAsksBeforeWritingOverAnotherFile)
{
    ExportViewFixture f;
    f.giveSample (0, "test:hit", 0.4f);
    const auto existing = f.folder.file ("beat.wav");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    // The dialog sees "beat.mp3", which does not exist, but the export would land on "beat.wav",
    // which does. The question therefore has to name the second file.
    f.answer = f.folder.file ("beat.mp3");

    f.replace = false;
    f.view->getExportVerbs().exportMixdownVerb();
    ASSERT_EQ (f.questions.size(), 1);
    EXPECT_TRUE (f.questions[0].contains ("beat.wav"));
    // Gives an export that was wrongly queued time to start, so the two checks below do not pass
    // merely because they came too early.
    tulo::test::pumpFor (50);
    EXPECT_FALSE (f.doc().isExporting());
    EXPECT_EQ (existing.loadFileAsString(), "keep me");

    f.replace = true;
    f.view->getExportVerbs().exportMixdownVerb();
    ASSERT_TRUE (f.finish().ok);
    EXPECT_TRUE (decodeWav (existing).ok);

    // A typed name that keeps its extension was already warned about by the dialog.
    f.view->getExportVerbs().exportMixdownVerb();
    f.answer = existing;
    // Drops the questions of the earlier verbs, so the list shows what this last one asks.
    f.questions.clear();
    f.view->getExportVerbs().exportMixdownVerb();
    EXPECT_TRUE (f.questions.isEmpty());
    f.finish();
}

TEST (MachineViewExports, ASaveRunningLetsTheDialogOpenAndTheExportWaitsForIt)
{
    ExportViewFixture f;
    f.answer = f.root.getChildFile ("after-save.wav");
    // The save is still running when the verb is called, which is the state under test.
    ASSERT_TRUE (f.doc().beginSave (f.root.getChildFile ("quiet.tulo"), false, {}, true).ok);
    f.view->getExportVerbs().exportMixdownVerb();
    EXPECT_EQ (f.asked.size(), 1u);
    EXPECT_TRUE (f.lcd.shown.empty());
    // The file is part of the condition because both flags could be down for a moment between the
    // end of the save and the start of the export.
    EXPECT_TRUE (tulo::test::pumpUntil ([&f]
                                        { return ! f.doc().isSaving() && ! f.doc().isExporting() && f.answer.existsAsFile(); },
                                        10000));
}

TEST (MachineViewExports, ACaptureArmedRefusesTheDialogOnTheLcdAndHoldsTheTypedName)
{
    ExportViewFixture f;
    // With this setting the verb arms a capture and leaves it waiting, as asserted below.
    f.p().getSettingsStore().set (tulo::ids::exportRealtimeCapture, true);
    f.answer = f.root.getChildFile ("take.wav");
    f.view->getExportVerbs().exportMixdownVerb();
    ASSERT_TRUE (f.doc().isCaptureArmed());
    // Clears the traces of the first verb, so that the counts below belong to the refused one.
    f.asked.clear();
    f.lcd.shown.clear();

    auto& verbs = f.view->getExportVerbs();
    // Nothing has been refused yet, so a typed key is not held.
    EXPECT_FALSE (verbs.holdTypedKey());
    verbs.exportMixdownVerb();
    EXPECT_TRUE (f.asked.empty());
    ASSERT_EQ (f.lcd.shown.size(), 1u);
    EXPECT_EQ (f.lcd.shown[0].lines, juce::StringArray ({ "Cannot export", "Capture is armed" }));
    // The name typed is held, its first key also a moment after the refusal (the user looked
    // for the dialog); then a pause between keys ends the hold.
    juce::Thread::sleep (1500);
    EXPECT_TRUE (verbs.holdTypedKey());
    // This key follows the last at once and renews the hold. The first key was still held 1500 ms
    // after the refusal, but between keys a pause of 1100 ms is already too long.
    EXPECT_TRUE (verbs.holdTypedKey());
    juce::Thread::sleep (1100);
    EXPECT_FALSE (verbs.holdTypedKey());
    f.doc().cancelExport();
    // The capture ends through the message loop, so it is pumped here before the fixture is torn
    // down.
    tulo::test::pumpUntil ([&f]
                           { return ! f.doc().isCapturing(); });
}

TEST (MachineViewExports, ABlockedExportsFolderFallsBackToDocuments)
{
    ExportViewFixture f;
    const auto blocker = tulo::project::exportsFolder().getChildFile ("Beats");
    ASSERT_TRUE (blocker.getParentDirectory().createDirectory());
    // A plain file now has the name the folder needs, so the folder cannot be created.
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    f.view->getExportVerbs().exportMixdownVerb();
    ASSERT_EQ (f.asked.size(), 1u);
    EXPECT_EQ (f.asked[0].initial, tulo::project::documentsFolder().getChildFile ("Untitled.wav"));
}

TEST (MachineViewExports, CancellingTheDialogShowsNothing)
{
    ExportViewFixture f;
    // `answer` was never set, so both dialogs return a File without a path. Neither the LCD nor
    // the document may react.
    f.view->getExportVerbs().exportMixdownVerb();
    f.view->getExportVerbs().exportSp12Verb();
    EXPECT_EQ (f.asked.size(), 2u);
    EXPECT_TRUE (f.lcd.shown.empty());
    EXPECT_FALSE (f.doc().isExporting());
}

TEST (MachineViewExports, OutcomesReadAsTheLcdAndToastShowThem)
{
    struct Case
    {
        const char* name;
        tulo::project::ExportOutcome outcome;
        juce::StringArray lines;
        int durationMs;
        juce::String toast;
    };
    // Builds a successful outcome without files, in which case the toast takes its name from the
    // subtitle.
    auto success = [] (juce::String title, juce::String name, juce::StringArray notes, int stems = 0)
    {
        tulo::project::ExportOutcome o;
        o.ok = true;
        o.title = std::move (title);
        o.subtitle = std::move (name);
        o.notes = std::move (notes);
        o.stemCount = stems;
        return o;
    };
    tulo::project::ExportOutcome cancelled;
    cancelled.cancelled = true;
    cancelled.message = "Export cancelled";
    tulo::project::ExportOutcome failed;
    // Wrapped at 20 characters, the first line becomes "first line is longer" and "than twenty",
    // and the blank line is dropped. With the headline on top that leaves room for "second", so
    // "third" and "fourth" are lost. The toast shows the detail instead.
    failed.message = "first line is longer than twenty\n\nsecond\nthird\nfourth";
    failed.detail = "Disk full";
    auto stems = success ("Export Stems", "set", {}, 5);
    // With a file in the outcome the toast shows its full name, "set.zip", while the LCD keeps the
    // subtitle "set".
    stems.files.add (juce::File ("/tmp/out/set.zip"));

    // A row has 20 characters and "Exported " takes 9, which leaves 11 for the name. Eleven
    // letters fit whole; twelve are cut to ten and a "~". Of several notes one is shown:
    // "Clipped!" goes before an earlier "Loud", otherwise the first is taken.
    const Case cases[] = {
        { "twelve characters are cut", success ("Record Beat", "abcdefghijkl", {}), { "Exported abcdefghij~" }, 1500, "Exported abcdefghijkl" },
        { "eleven are not", success ("Record Beat", "abcdefghijk", { "Loud", "Clipped!" }), { "Exported abcdefghijk", "Clipped!" }, 1500, "Exported abcdefghijk" },
        { "first warning", success ("Record Beat", "beat", { "Loud", "Short" }), { "Exported beat", "Loud" }, 1500, "Exported beat" },
        { "stems", stems, { "Exported set", "5 stems" }, 1500, "Exported set.zip" },
        { "cancelled", cancelled, { "Export cancelled" }, 1500, {} },
        { "failed", failed, { "Export failed", "first line is longer", "than twenty", "second" }, 3000, "Disk full" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new machine and LCD for each case, so the single showing counted below cannot come
        // from the case before.
        tulo::test::ProcessorFixture pf;
        MachineView view (pf.p());
        RecordingLcd lcd;
        view.setProjectLcd (&lcd);
        view.exportFinished (c.outcome);
        ASSERT_EQ (lcd.shown.size(), 1u);
        EXPECT_EQ (lcd.shown[0].lines, c.lines);
        EXPECT_EQ (lcd.shown[0].durationMs, c.durationMs);
        EXPECT_EQ (view.getToast().getText(), c.toast);
    }
    // Without a message the headline stands alone, with no empty rows after it.
    EXPECT_EQ (tulo::exportFailedLines ({}), juce::StringArray ({ "Export failed" }));
}
} // namespace
