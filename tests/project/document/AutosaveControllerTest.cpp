/*
 * Drives the autosave controller through its ticks and checks when a copy is written, how it is
 * named and locked, when it goes, which one is offered for recovery and what pruning deletes. The
 * tests edit a document, move a clock of their own by one interval and call onTick directly. Jobs
 * run inline by default, so the copy is on disk when the tick returns. Tests that look at the time
 * during a write turn this off and pump messages until the save ends. File ages follow the real
 * clock, not the test's.
 */
#include "project/document/AutosaveController.h"
#include "processor/SettingsStore.h"
#include "project/ContainerTestSupport.h"
#include "project/document/DocumentTestSupport.h"
#include "project/document/OwnerLock.h"
#include "project/format/ProjectContainer.h"
#include "project/format/ProjectSerializer.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace tulo::project
{
namespace
{
    constexpr juce::int64 startMs = 1900000000000;

    struct AutosaveFixture : test::DocumentFixture
    {
        // The modified flag is cleared after the sample is given, so that a test starts unchanged
        // and only its own edits call for a copy. The clock is set before start(), so the first
        // interval is counted in the test's time.
        AutosaveFixture()
        {
            doc().setRunJobsInline (true);
            giveSample (0, "stock:kick", 0.5f);
            doc().clearModifiedAfterConstruction();
            controller().setClock ([this]
                                   { return clockMs; });
            controller().start();
        }

        AutosaveController& controller() { return *p().getAutosaveController(); }
        // Writes straight to the state tree with no undo manager. It uses pad 1, as the sample is
        // on pad 0.
        void edit (const juce::String& text) { juce::ValueTree (pad (1).getTree()).setProperty (ids::padName, text, nullptr); }
        /** A tick at the due time of the interval. */
        void dueTick()
        {
            clockMs += controller().intervalMs();
            controller().onTick();
        }
        juce::File folder() const { return autosaveFolder(); }
        // Lock files do not match the pattern, so the count is of copies alone.
        juce::Array<juce::File> copies() const { return folder().findChildFiles (juce::File::findFiles, false, "*.tulo"); }

        // Counted back from the real time, since the file system stamps new files with that and
        // knows nothing of clockMs.
        static void age (const juce::File& file, juce::int64 ms)
        {
            file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - ms));
        }

        // Stands still unless a test moves it, so no save falls due by itself however slowly the
        // test runs.
        juce::int64 clockMs = startMs;
    };

    // Gives 0 when the lock file or its heartbeat entry is missing; "heartbeat=5" followed by a
    // line end gives 5.
    juce::int64 heartbeatOf (const juce::File& copy)
    {
        return OwnerLock::pathFor (copy).loadFileAsString().fromFirstOccurrenceOf ("heartbeat=", false, false).trim().getLargeIntValue();
    }

    const juce::String hex32 = "0123456789abcdef0123456789abcdef";
} // namespace

TEST (AutosaveController, IntervalsAndTheHourlyTimer)
{
    AutosaveFixture f;
    struct Case
    {
        int minutes;
        juce::int64 interval;
        int period;
    };
    // Zero and negative minutes count as one minute. The save interval has no upper limit here,
    // but the timer period stops at an hour: 90 minutes give 5400000 ms between saves and a tick
    // every 3600000 ms.
    for (const auto& c : { Case { 0, 60000, 60000 }, Case { -3, 60000, 60000 }, Case { 2, 120000, 120000 }, Case { 90, 5400000, 3600000 } })
    {
        f.p().getSettingsStore().set (ids::autosaveIntervalMinutes, c.minutes);
        EXPECT_EQ (f.controller().intervalMs(), c.interval) << c.minutes;
        f.controller().onTick();
        EXPECT_EQ (f.controller().currentTimerIntervalMs(), c.period) << c.minutes;
    }

    // With 90 minutes the hourly tick only keeps the heartbeat until the save is due.
    f.controller().start();
    f.edit ("changed");
    // 60 of the 90 minutes have passed, so this tick writes no copy. The 1800000 ms added below
    // complete the 5400000 ms and the copy is due.
    f.clockMs += 3600000;
    f.controller().onTick();
    EXPECT_TRUE (f.copies().isEmpty());
    f.clockMs += 1800000;
    f.controller().onTick();
    EXPECT_EQ (f.copies().size(), 1);
}

TEST (AutosaveController, AnUntitledProjectGetsItsOwnCopyAndLock)
{
    AutosaveFixture f;
    f.edit ("changed");
    f.dueTick();
    const auto copy = f.folder().getChildFile (f.doc().getUntitledName() + ".tulo");
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_TRUE (isUntitledAutosaveName (copy.getFileName()));
    EXPECT_EQ (f.controller().getCurrentAutosaveFile(), copy);
    EXPECT_TRUE (OwnerLock::read (copy));
    EXPECT_TRUE (isAutosaveInUse (copy));
    // An untitled project has no file, so there is no path to record.
    EXPECT_TRUE (AutosaveController::recordedProjectPath (copy).isEmpty());
    EXPECT_TRUE (f.doc().isModified()); // a copy saves nothing for the user

    // A second instance in the same process writes a second file.
    PluginProcessor other;
    other.getProjectDocument()->setRunJobsInline (true);
    auto& otherController = *other.getAutosaveController();
    otherController.setClock ([&f]
                              { return f.clockMs; });
    // Without a change the second document would write no copy at all.
    other.getProjectDocument()->markExternalEdit();
    f.clockMs += 10 * 60000;
    otherController.onTick();
    // Each untitled document has a name of its own, which keeps the two files apart in the shared
    // folder.
    EXPECT_EQ (f.copies().size(), 2);
    EXPECT_NE (otherController.getCurrentAutosaveFile(), copy);
}

TEST (AutosaveController, TwoInstancesOfOneProjectWriteTwoCopiesThatRecordIt)
{
    AutosaveFixture f;
    const auto project = f.saveProject (f.root.getChildFile ("Elsewhere").getChildFile ("Beat.tulo"));
    ASSERT_TRUE (f.doc().loadFileNow (project).ok);
    f.edit ("changed");
    f.dueTick();

    PluginProcessor other;
    auto& otherDoc = *other.getProjectDocument();
    otherDoc.setRunJobsInline (true);
    ASSERT_TRUE (otherDoc.loadFileNow (project).ok);
    // Loading leaves the document unmodified, so it has to be marked before a tick will write
    // anything.
    otherDoc.markExternalEdit();
    other.getAutosaveController()->setClock ([&f]
                                             { return f.clockMs + 10 * 60000; });
    other.getAutosaveController()->onTick();

    const auto mine = f.controller().getCurrentAutosaveFile();
    const auto theirs = other.getAutosaveController()->getCurrentAutosaveFile();
    // The instance id after the two hyphens keeps two instances with the same project open from
    // overwriting each other's copy.
    EXPECT_EQ (mine.getFileName(), "Beat--" + f.controller().getInstanceId() + ".tulo");
    EXPECT_EQ (theirs.getFileName(), "Beat--" + other.getAutosaveController()->getInstanceId() + ".tulo");
    EXPECT_NE (mine, theirs);
    EXPECT_EQ (AutosaveController::recordedProjectPath (mine), project.getFullPathName());
    EXPECT_EQ (AutosaveController::projectNameOfAutosave (mine), "Beat");

    // The recorded path is no part of the project: a project saved from the copy has none.
    ASSERT_TRUE (f.doc().loadRecoveredFile (mine, project).ok);
    // Writes what was read from the copy back to the project. Were the recorded path kept as
    // ordinary project data, it would now be in the project file too.
    ASSERT_TRUE (f.doc().saveToCurrentFile().ok);
    EXPECT_TRUE (AutosaveController::recordedProjectPath (project).isEmpty());
}

TEST (AutosaveController, WithoutChangesDisabledOrBusyOnlyTheHeartbeatIsWritten)
{
    AutosaveFixture f;
    f.edit ("changed");
    f.dueTick();
    const auto copy = f.controller().getCurrentAutosaveFile();
    ASSERT_TRUE (copy.existsAsFile());

    // Each entry switches one condition on or off. They are tried one at a time and undone before
    // the next, so a skipped copy can be put down to the condition just named.
    const std::vector<std::pair<const char*, std::function<void (bool)>>> conditions {
        { "not modified", [&f] (bool on)
          {
              if (on)
                  f.doc().clearModifiedAfterConstruction();
              else
                  f.doc().markExternalEdit();
          } },
        { "disabled", [&f] (bool on)
          { f.p().getSettingsStore().set (ids::autosaveEnabled, ! on); } },
        { "exporting", [&f] (bool on)
          { f.doc().setExporting (on); } },
    };
    for (const auto& [name, apply] : conditions)
    {
        apply (true);
        // An hour back, so that a rewrite would show as a jump to the present.
        AutosaveFixture::age (copy, 3600000);
        // Read back from the file instead of computed, because the file system may store the time
        // more coarsely than it was given.
        const auto agedMs = copy.getLastModificationTime().toMilliseconds();
        // A heartbeat of 5 lies far below the test's clock, so a larger value afterwards proves
        // that the tick wrote the lock anew.
        OwnerLock::pathFor (copy).replaceWithText ("pid=1\r\nheartbeat=5\r\n");
        f.dueTick();
        EXPECT_EQ (copy.getLastModificationTime().toMilliseconds(), agedMs) << name;
        EXPECT_GT (heartbeatOf (copy), 5) << name;
        apply (false);
    }
    // The counter-check: with all three conditions lifted, the same kind of tick does write. The
    // copy was last set an hour back, so a time within the past minute can only come from this
    // save.
    f.dueTick();
    EXPECT_GT (copy.getLastModificationTime().toMilliseconds(), juce::Time::currentTimeMillis() - 60000);
}

TEST (AutosaveController, SaveAsKeepsTheOldCopyUntilTheWriteSucceeds)
{
    AutosaveFixture f;
    f.edit ("changed");
    f.dueTick();
    const auto untitledCopy = f.controller().getCurrentAutosaveFile();
    ASSERT_TRUE (untitledCopy.existsAsFile());

    // A Save As whose write fails: the copy is all there is.
    const auto blocker = f.root.getChildFile ("blocker");
    // A plain file cannot hold children, so writing "blocker/Beat.tulo" is bound to fail.
    blocker.replaceWithText ("a file where a folder should be");
    // Run in the background from here on, so that the state between the start of a save and its
    // end can be looked at.
    f.doc().setRunJobsInline (false);
    // The result is ok although the write is going to fail: it only says that the save was
    // started.
    ASSERT_TRUE (f.doc().saveAsNamed (blocker.getChildFile ("Beat.tulo"), "Beat").ok);
    EXPECT_TRUE (untitledCopy.existsAsFile());
    EXPECT_TRUE (isAutosaveInUse (untitledCopy));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return ! f.doc().isSaving(); },
                                  10000));
    EXPECT_TRUE (untitledCopy.existsAsFile());
    EXPECT_TRUE (OwnerLock::pathFor (untitledCopy).existsAsFile());

    // The next copy, under the new name, replaces it once it is written.
    f.dueTick();
    // The new copy is still being written. Removing the old one at this point would leave nothing
    // to recover after a crash.
    EXPECT_TRUE (untitledCopy.existsAsFile());
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return ! f.doc().isSavingQuietly(); },
                                  10000));
    const auto namedCopy = f.controller().getCurrentAutosaveFile();
    // The failed Save As has still changed the project's name, and the next copy follows it.
    EXPECT_EQ (namedCopy.getFileName(), "Beat--" + f.controller().getInstanceId() + ".tulo");
    EXPECT_TRUE (namedCopy.existsAsFile());
    EXPECT_FALSE (untitledCopy.existsAsFile());
    EXPECT_FALSE (OwnerLock::pathFor (untitledCopy).exists());

    // A Save As that succeeds takes every copy with it.
    const auto target = f.root.getChildFile ("Saved").getChildFile ("Song.tulo");
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (f.doc().saveAsNamed (target, "Song").ok);
    // Starting the save removes nothing; the copies go once the target is written.
    EXPECT_TRUE (namedCopy.existsAsFile());
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return ! f.doc().isSaving(); },
                                  10000));
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (f.copies().isEmpty());
    // With its copies gone the controller must forget the file as well, or it would go on naming
    // one that no longer exists.
    EXPECT_EQ (f.controller().getCurrentAutosaveFile(), juce::File());
}

// Covers a copy whose reason disappears while it is being written: the finished file must not turn
// up afterwards as something to recover.
TEST (AutosaveController, ACopyOverTakenByADiscardOrANewProjectGoes)
{
    for (const bool discard : { true, false })
    {
        AutosaveFixture f;
        f.doc().setRunJobsInline (false);
        f.edit ("changed");
        f.dueTick();
        // Makes sure that the write is still under way; otherwise the step below would overtake
        // nothing.
        ASSERT_TRUE (f.doc().isSavingQuietly());
        if (discard)
            f.doc().notifyChangesDiscarded();
        else
            ASSERT_TRUE (f.doc().newProject (false).ok);
        ASSERT_TRUE (test::pumpUntil ([&]
                                      { return ! f.doc().isSavingQuietly(); },
                                      10000));
        EXPECT_TRUE (f.copies().isEmpty()) << discard;
        // Counts files of every name, so a lock or a temporary file left behind would be noticed
        // too.
        EXPECT_EQ (f.folder().getNumberOfChildFiles (juce::File::findFiles), 0) << discard;
    }
}

TEST (AutosaveController, AnAdoptedCopyGoesOnceTheOwnCopyIsWritten)
{
    AutosaveFixture f;
    const auto project = f.saveProject (f.root.getChildFile ("Elsewhere").getChildFile ("Beat.tulo"));
    // Named as if another instance had left it, with 32 hex digits in place of this controller's
    // id.
    const auto adopted = f.saveProject (f.folder().getChildFile ("Beat--" + hex32 + ".tulo"));
    ASSERT_TRUE (f.doc().loadRecoveredFile (adopted, project).ok);
    // Adopting takes the lock, so that other instances neither offer nor prune the copy while this
    // one relies on it.
    f.controller().adoptFile (adopted);
    EXPECT_TRUE (OwnerLock::read (adopted));

    f.doc().setRunJobsInline (false);
    // No edit is needed first, since a recovered document already counts as modified.
    f.dueTick();
    // Until the controller's own copy is finished, the adopted one is the only file that holds the
    // recovered work.
    EXPECT_TRUE (adopted.existsAsFile());
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return ! f.doc().isSavingQuietly(); },
                                  10000));
    EXPECT_FALSE (adopted.existsAsFile());
    EXPECT_FALSE (OwnerLock::pathFor (adopted).exists());
    EXPECT_EQ (AutosaveController::recordedProjectPath (f.controller().getCurrentAutosaveFile()), project.getFullPathName());
}

TEST (AutosaveController, AnEmptyBaseNameWritesUntitledWithTheInstance)
{
    AutosaveFixture f;
    // Without its extension the name consists of dots alone, and fileBaseName() leaves nothing of
    // it.
    const auto project = f.saveProject (f.root.getChildFile ("....tulo"));
    ASSERT_TRUE (f.doc().loadFileNow (project).ok);
    ASSERT_TRUE (f.doc().fileBaseName().isEmpty());
    f.edit ("changed");
    f.dueTick();
    const auto copy = f.controller().getCurrentAutosaveFile();
    EXPECT_EQ (copy.getFileName(), "Untitled--" + f.controller().getInstanceId() + ".tulo");
    EXPECT_EQ (AutosaveController::recordedProjectPath (copy), project.getFullPathName());
    // An empty instance adds no suffix. An untitled name already carries its own 32 digits, so in
    // the next check the instance "ff" is left out.
    EXPECT_EQ (AutosaveController::autosaveFileName (f.folder(), "", {}).getFileName(), "Untitled.tulo");
    EXPECT_EQ (AutosaveController::autosaveFileName (f.folder(), "untitled-" + hex32, "ff").getFileName(), "untitled-" + hex32 + ".tulo");
}

TEST (AutosaveController, NamesOfCopies)
{
    struct Case
    {
        const char* file;
        const char* project;
    };
    // The suffix is cut off only if it is two hyphens and 32 lower-case hex digits with a name
    // before it. Upper-case digits or an empty name leave the whole text as the project name, and
    // of several double hyphens the last one divides: "A--B--" plus digits gives "A--B".
    const Case cases[] = {
        { "Beat--0123456789abcdef0123456789abcdef.tulo", "Beat" },
        { "Beat--0123456789ABCDEF0123456789abcdef.tulo", "Beat--0123456789ABCDEF0123456789abcdef" },
        { "--0123456789abcdef0123456789abcdef.tulo", "--0123456789abcdef0123456789abcdef" },
        { "A--B--0123456789abcdef0123456789abcdef.tulo", "A--B" },
        { "Beat.tulo", "Beat" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AutosaveController::projectNameOfAutosave (juce::File ("/tmp/" + juce::String (c.file))), c.project) << c.file;
    // One digit short: 31 instead of 32.
    EXPECT_FALSE (AutosaveController::isInstanceSuffix ("0123456789abcdef0123456789abcde"));
}

TEST (AutosaveController, RecoveryFollowsTheRecordedProjectAndItsAge)
{
    AutosaveFixture f;
    const auto project = f.saveProject (f.root.getChildFile ("Elsewhere").getChildFile ("Song.tulo"));
    const auto sameName = projectsFolder().getChildFile ("Song.tulo");
    sameName.getParentDirectory().createDirectory();
    sameName.replaceWithText ("another project");
    // The project has to be older than its copy, or the copy would hold nothing newer and be
    // passed over.
    AutosaveFixture::age (project, 3600000);
    ASSERT_TRUE (f.doc().loadFileNow (project).ok);
    f.edit ("changed");
    f.dueTick();
    const auto copy = f.controller().getCurrentAutosaveFile();

    // Held by this instance: not offered.
    EXPECT_FALSE (AutosaveController::findRecoverableAutosave (f.folder()).has_value());

    // An older copy without a recorded path, and an untitled one older still.
    const auto unbound = f.saveProject (f.folder().getChildFile ("Old--" + hex32 + ".tulo"));
    // With two hours here and three for the untitled one, the newest-first order is fixed: the
    // bound copy, then this, then the untitled. The steps below rule them out in that order.
    AutosaveFixture::age (unbound, 7200000);
    const auto untitled = f.saveProject (f.folder().getChildFile ("untitled-" + hex32 + ".tulo"));
    AutosaveFixture::age (untitled, 10800000);

    // Ends the instance in the regular way, unlike a crash, which would leave the lock file
    // behind.
    f.processor.reset(); // the copy stays, its lock goes
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_FALSE (OwnerLock::pathFor (copy).exists());

    auto offered = AutosaveController::findRecoverableAutosave (f.folder());
    ASSERT_TRUE (offered.has_value());
    EXPECT_EQ (offered->autosaveFile, copy);
    EXPECT_FALSE (offered->untitled);
    EXPECT_EQ (offered->projectFile, project);
    EXPECT_EQ (offered->displayName, "Song");

    // The project saved after the copy: the next candidate, which knows no project.
    project.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1));
    offered = AutosaveController::findRecoverableAutosave (f.folder());
    ASSERT_TRUE (offered.has_value());
    EXPECT_EQ (offered->autosaveFile, unbound);
    // Untitled here means that no project is recorded, whatever the file is called; the display
    // name still comes from the file name.
    EXPECT_TRUE (offered->untitled);
    EXPECT_EQ (offered->projectFile, juce::File());
    EXPECT_EQ (offered->displayName, "Old");

    unbound.deleteFile();
    offered = AutosaveController::findRecoverableAutosave (f.folder());
    ASSERT_TRUE (offered.has_value());
    EXPECT_EQ (offered->autosaveFile, untitled);
    EXPECT_EQ (offered->displayName, "Untitled");

    // A deleted project: the copy is offered with the project as its target.
    project.deleteFile();
    offered = AutosaveController::findRecoverableAutosave (f.folder());
    ASSERT_TRUE (offered.has_value());
    EXPECT_EQ (offered->projectFile, project);

    // Recovering binds the copy to the real project and leaves the same-named one alone.
    f.processor = std::make_unique<PluginProcessor>();
    // Has to be set again, because the fixture's constructor set it on the processor that was
    // reset above.
    f.doc().setRunJobsInline (true);
    ASSERT_TRUE (f.doc().loadRecoveredFile (offered->autosaveFile, offered->projectFile).ok);
    EXPECT_EQ (f.doc().getCurrentFile(), project);
    // The project was deleted above, so this save creates it anew at its recorded place.
    ASSERT_TRUE (f.doc().saveToCurrentFile().ok);
    EXPECT_TRUE (project.existsAsFile());
    EXPECT_EQ (sameName.loadFileAsString(), "another project");
}

TEST (AutosaveController, ACopyWhoseProjectJsonCannotBeReadIsRefusedWithItsReason)
{
    AutosaveFixture f;
    // The bytes 0xff and 0xfe never occur in UTF-8. They sit inside the recorded path, so the text
    // is broken exactly where the recovery code looks.
    const char notUtf8[] = "{\"format\":\"tulo-project\",\"recoveryOf\":\"/x/\xff\xfe.tulo\"}";
    // Stops after the colon, where a value has to follow.
    const juce::String badJson = "{\"format\": \"tulo-project\", \"recoveryOf\": ";
    struct Case
    {
        const char* what;
        juce::MemoryBlock json;
        juce::String message;
    };
    // The byte count leaves out the array's closing zero. For bad JSON only the start of the
    // message is fixed; the length check further down makes sure that a reason follows it.
    const Case cases[] = {
        { "not UTF-8", juce::MemoryBlock (notUtf8, sizeof (notUtf8) - 1), "project.json: not UTF-8 text" },
        { "bad JSON", juce::MemoryBlock (badJson.toRawUTF8(), badJson.getNumBytesAsUTF8()), "project.json: " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto copy = f.folder().getChildFile ("Beat--0123456789abcdef0123456789abcdef.tulo");
        ASSERT_TRUE (f.folder().createDirectory());
        // Built entry by entry, so that the broken bytes reach the reader unchanged.
        const auto zip = test::buildRawZip ({ test::storedEntry ("project.json", c.json) });
        ASSERT_TRUE (copy.replaceWithData (zip.getData(), zip.getSize()));

        // JUCE reports a failed assertion on stderr in debug builds and the test would otherwise
        // run on, so the output is captured around all three calls and searched.
        testing::internal::CaptureStderr();
        const auto recorded = AutosaveController::recordedProjectPath (copy);
        const auto found = AutosaveController::findRecoverableAutosave (f.folder());
        const auto recovered = f.doc().loadRecoveredFile (copy, f.root.getChildFile ("Beat.tulo"));
        const auto printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ (printed.find ("JUCE Assertion failure"), std::string::npos) << printed;

        // An unreadable copy looks like one without a recorded project, which is why it is still
        // offered.
        EXPECT_TRUE (recorded.isEmpty());
        ASSERT_TRUE (found.has_value()) << "offered, so that the user can discard it";
        EXPECT_EQ (found->autosaveFile, copy);
        EXPECT_FALSE (recovered.ok);
        EXPECT_TRUE (recovered.message.startsWith (c.message)) << recovered.message;
        EXPECT_GT (recovered.message.length(), juce::String ("project.json: ").length());
        EXPECT_EQ (f.doc().getCurrentFile(), juce::File()) << "the open project stays";
        // Both cases use the same file name, so the next one must start without this copy.
        EXPECT_TRUE (copy.deleteFile());
    }
}

TEST (AutosaveController, PruneKeepsTheNewestUntitledAndNamedCopies)
{
    AutosaveFixture f;
    const auto folder = ensureFolder (f.folder());
    // The age is set after the text is written, since writing sets the time to now.
    auto make = [&] (const juce::String& name, juce::int64 ageMs)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText ("x");
        AutosaveFixture::age (file, ageMs);
        return file;
    };
    // Eight days, against a limit of 604800 seconds, which is seven. The replaced digits in the
    // names below keep them valid: still 32 hex digits, but different for each copy.
    const auto week = 8LL * 86400000;
    // The newest untitled copy stays however old it is.
    const auto newest = make ("untitled-" + juce::String (hex32).replace ("0", "1") + ".tulo", week + 1000);
    const auto older = make ("untitled-" + juce::String (hex32).replace ("0", "2") + ".tulo", week + 5000);
    // At sixteen days the oldest of all, and kept: the age limit applies to untitled copies only.
    const auto named = make ("Beat--" + hex32 + ".tulo", week * 2);
    const auto heldOld = make ("untitled-" + juce::String (hex32).replace ("0", "4") + ".tulo", week + 7000);
    // Past the limit and not the newest, this copy is kept by its lock alone.
    OwnerLock::write (heldOld);
    AutosaveFixture::age (heldOld, week + 7000);
    // Temporary files have a much shorter limit: 601 seconds is too old, 10 seconds may still
    // belong to a write in progress. The same holds for those of lock files.
    const auto staleTemp = make ("Beat--" + hex32 + "_temp1a2b.tulo", 601000);
    const auto freshTemp = make ("Beat--" + hex32 + "_temp3c4d.tulo", 10000);
    const auto staleLockTemp = make (".Beat.tulo_temp5e6f.owner", 601000);

    // Counts only the untitled copy that was removed; the two stale temporary files go as well but
    // are not in the number.
    EXPECT_EQ (AutosaveController::pruneAutosaves (folder, 604800.0), 1);
    EXPECT_TRUE (newest.existsAsFile());
    EXPECT_FALSE (older.existsAsFile());
    EXPECT_TRUE (named.existsAsFile());
    EXPECT_TRUE (heldOld.existsAsFile());
    EXPECT_FALSE (staleTemp.existsAsFile());
    EXPECT_TRUE (freshTemp.existsAsFile());
    EXPECT_FALSE (staleLockTemp.existsAsFile());
    // A folder that does not exist is no error and gives 0.
    EXPECT_EQ (AutosaveController::pruneAutosaves (folder.getChildFile ("none"), 1.0), 0);
}
} // namespace tulo::project
