/*
 * Runs saves of a project document into a temporary root and checks the file on disk, the modified
 * flag, the listener's record and the stored settings. A save either runs in the background, where
 * the test has to pump the message loop until the listener holds a result, or inline, where the
 * result is there when the call returns. Acceptance and outcome are separate: the returned value
 * says whether the save was taken on, and the listener's result says whether the file was written.
 * Other tests call the naming and folder functions directly, or mount tiny tmpfs disks to make a
 * write fail for a known cause.
 */
#include "processor/SettingsStore.h"
#include "project/ContainerTestSupport.h"
#include "project/document/DocumentTestSupport.h"
#include "project/document/ProjectFileNames.h"
#include "project/format/AtomicFileReplace.h"
#include "project/format/ContainerReader.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace tulo::project
{
namespace
{
    using test::DocumentFixture;

    // Only records what it hears, so a test can look at results in the order the saves ended.
    struct SaveListener : ProjectDocument::Listener
    {
        void stateChanged() override { ++stateChanges; }
        void saveStarted() override { ++starts; }
        void saveFinished (const LoadResult& result) override { finished.push_back (result); }

        int stateChanges = 0;
        int starts = 0;
        // Holds one entry for each announced end of a save, good or bad. waitForSaves() polls its
        // size, so clearing it starts the count afresh.
        std::vector<LoadResult> finished;
    };

    // Gives each test a document with audio on pad 0 and a clear modified flag.
    struct SaveFixture : DocumentFixture
    {
        SaveFixture()
        {
            doc().addListener (&listener);
            doc().setRememberLastProjectOverride (true);
            giveSample (0, "stock:kick", 0.5f);
            // Comes last, so whatever the setup did to the flag is gone and a later isModified()
            // reflects the test's own steps.
            doc().clearModifiedAfterConstruction();
        }
        // Members are destroyed before the base class that supplies the document, so the listener
        // has to be taken off here or the document would keep a dangling pointer.
        ~SaveFixture() { doc().removeListener (&listener); }

        // The count is a running total, not the number of further saves: after one finished save,
        // the next is awaited with 2. The result is false if the limit of 10000 passes first.
        bool waitForSaves (size_t count)
        {
            return test::pumpUntil ([this, count]
                                    { return listener.finished.size() >= count; },
                                    10000);
        }

        // Reads the live state tree, not the file. A missing metadata child or property gives an
        // empty string, because an invalid ValueTree returns a void value.
        juce::String metadataText (const juce::Identifier& property)
        {
            return p().getProjectState().getChildWithName (ids::metadata)[property].toString();
        }

        SaveListener listener;
    };

    // A failed read marks the test as failed but does not stop it, so the caller's checks still
    // run on whatever the bundle holds.
    ProjectBundle readBack (const juce::File& file)
    {
        ProjectBundle bundle;
        EXPECT_TRUE (readBundleFromFile (bundle, file, nullptr).ok);
        return bundle;
    }
} // namespace

TEST (ProjectDocumentSave, SaveToWritesInTheBackgroundAndClearsModified)
{
    SaveFixture f;
    f.engine().setMasterFaderGain (0.7f);
    ASSERT_TRUE (f.doc().isModified());
    ASSERT_EQ (projectsFolder(), f.root.getChildFile ("Tulo").getChildFile ("Projects"));
    const auto file = projectsFolder().getChildFile ("Beat.tulo");

    // Success here means only that the job has begun; the file and the cleared flag are checked
    // after the wait.
    ASSERT_TRUE (f.doc().saveAsNamed (file, "Beat").ok);
    EXPECT_TRUE (f.doc().isSaving());
    // A second save is refused at once and not queued, which is why the listener counts a single
    // start further down.
    EXPECT_EQ (f.doc().saveTo (file).message, "A save is already in progress");
    ASSERT_TRUE (f.waitForSaves (1));

    EXPECT_TRUE (f.listener.finished[0].ok) << f.listener.finished[0].message;
    EXPECT_FALSE (f.doc().isSaving());
    EXPECT_FALSE (f.doc().isModified());
    EXPECT_EQ (f.doc().getCurrentFile(), file);
    EXPECT_EQ (f.doc().getName(), "Beat");
    // After a good save the remembered stamp equals the one in the live metadata; after a failed
    // first save it stays empty.
    EXPECT_EQ (f.doc().getSavedModifiedAt(), f.metadataText (ids::modifiedAt));
    EXPECT_EQ (f.listener.starts, 1);
    EXPECT_EQ (f.p().getSettingsStore().get (ids::lastOpenedProject).toString(), file.getFullPathName());
    EXPECT_FLOAT_EQ (f.doc().getSaveProgress(), 1.0f);

    const auto bundle = readBack (file);
    EXPECT_EQ (bundle.name, "Beat");
    // Only pad 0 was given a sample, and pads without one are not listed in the container.
    ASSERT_EQ (bundle.pads.size(), 1u);
    EXPECT_EQ (bundle.pads[0].source, "stock:kick");
}

TEST (ProjectDocumentSave, AnEditDuringTheJobKeepsModified)
{
    SaveFixture f;
    const auto file = f.root.getChildFile ("edit.tulo");
    ASSERT_TRUE (f.doc().saveTo (file).ok);
    // A ValueTree is a handle to a shared node, so setting the property on this temporary changes
    // the live pad. The edit lands after the job has started and before its result is pumped, so
    // the successful save must not clear the flag.
    juce::ValueTree (f.pad (1).getTree()).setProperty (ids::volume, 0.2, nullptr);
    ASSERT_TRUE (f.waitForSaves (1));
    EXPECT_TRUE (f.listener.finished[0].ok);
    EXPECT_TRUE (f.doc().isModified());

    // With no edit in between, the second save does clear the flag, so the first one left nothing
    // stuck.
    ASSERT_TRUE (f.doc().saveTo (file).ok);
    ASSERT_TRUE (f.waitForSaves (2));
    EXPECT_FALSE (f.doc().isModified());
}

TEST (ProjectDocumentSave, QuietSaveAnnouncesNothingAndKeepsModified)
{
    SaveFixture f;
    f.engine().setMasterFaderGain (0.2f);
    int finishedCalls = 0;
    // This callback is separate from the listener and is expected to run for a quiet save as well.
    f.doc().onSaveFinished = [&finishedCalls]
    { ++finishedCalls; };
    // The fader edit may already have been announced, so the later check compares against this
    // count and not against zero.
    const auto before = f.listener.stateChanges;
    const auto file = f.root.getChildFile ("recovery.tulo");

    bool completed = false;
    // The last argument makes the save quiet. The listener hears nothing and the flag stays set,
    // yet the completion function and onSaveFinished both run.
    ASSERT_TRUE (f.doc().beginSave (
                            file, false, [&completed] (LoadResult r)
                            { completed = r.ok; },
                            true)
                     .ok);
    EXPECT_TRUE (f.doc().isSavingQuietly());
    ASSERT_TRUE (test::pumpUntil ([&completed]
                                  { return completed; },
                                  10000));
    EXPECT_EQ (finishedCalls, 1);
    EXPECT_EQ (f.listener.starts, 0);
    EXPECT_EQ (f.listener.stateChanges, before);
    EXPECT_TRUE (f.doc().isModified());
    EXPECT_TRUE (file.existsAsFile());
}

TEST (ProjectDocumentSave, CopyKeepsTheLiveProjectAndRefusesItsOwnFile)
{
    SaveFixture f;
    // Inline jobs finish before the call returns, so the sizes of the finished list can be
    // asserted without pumping.
    f.doc().setRunJobsInline (true);
    const auto own = f.root.getChildFile ("Own.tulo");
    ASSERT_TRUE (f.doc().saveAsNamed (own, "Own").ok);
    ASSERT_EQ (f.listener.finished.size(), 1u);
    // Makes the live project modified before the copies are written; otherwise the later check
    // could not show that a copy leaves the flag alone.
    f.engine().setMasterFaderGain (0.9f);
    const auto liveStamp = f.metadataText (ids::modifiedAt);

    // The refusal adds no result: the list still holds one entry here and two after the next copy.
    EXPECT_EQ (f.doc().saveCopyAs (own).message, "Choose a new name");
    // Another spelling is another file here, and a copy may go there.
    const auto otherCase = f.root.getChildFile ("OWN.tulo");
    ASSERT_TRUE (f.doc().saveCopyAs (otherCase).ok);
    ASSERT_EQ (f.listener.finished.size(), 2u);
    EXPECT_TRUE (otherCase.existsAsFile());
    EXPECT_TRUE (own.existsAsFile());
    const auto copy = f.root.getChildFile ("Copy of it.tulo");
    ASSERT_TRUE (f.doc().saveCopyAs (copy).ok);
    ASSERT_EQ (f.listener.finished.size(), 3u);
    EXPECT_TRUE (f.listener.finished[2].ok);

    EXPECT_TRUE (f.doc().isModified());
    // The copies change neither the current file, nor the name, nor the live stamp, so the next
    // plain save still goes to Own.tulo.
    EXPECT_EQ (f.doc().getCurrentFile(), own);
    EXPECT_EQ (f.doc().getName(), "Own");
    EXPECT_EQ (f.metadataText (ids::modifiedAt), liveStamp);
    const auto bundle = readBack (copy);
    // The copy takes its name from its file, so "Copy of it.tulo" holds a project called "Copy of
    // it", with a stamp of its own.
    EXPECT_EQ (bundle.name, "Copy of it");
    EXPECT_NE (bundle.modifiedAt, liveStamp);
}

TEST (ProjectDocumentSave, FailedWriteReportsFailureAndLeavesTheProjectModified)
{
    SaveFixture f;
    // The parent is a file: even a superuser cannot create a folder there.
    const auto blocker = f.root.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto file = blocker.getChildFile ("Song.tulo");
    ASSERT_FALSE (f.doc().isModified());

    // The path is accepted because the trouble appears only when the job tries to write, so the
    // failure arrives through the listener and not in this return value.
    ASSERT_TRUE (f.doc().saveAsNamed (file, "Song").ok);
    ASSERT_TRUE (f.waitForSaves (1));
    EXPECT_FALSE (f.listener.finished[0].ok);
    EXPECT_TRUE (f.listener.finished[0].message.isNotEmpty());
    // The flag was clear before the save, so the failure itself has set it.
    EXPECT_TRUE (f.doc().isModified());
    // A failed write keeps the new file as the current one. That differs from a refused
    // saveAsNamed(), which puts the old file and name back.
    EXPECT_EQ (f.doc().getCurrentFile(), file);
    EXPECT_EQ (f.doc().getSavedModifiedAt(), "");
    EXPECT_FALSE (file.exists());
}

TEST (ProjectDocumentSave, RefusalsChangeNothing)
{
    SaveFixture f;
    const auto before = f.listener.stateChanges;
    // Without a current file there is nowhere to write, and the message tells the caller that a
    // name is still needed.
    EXPECT_EQ (f.doc().saveToCurrentFile().message, "Untitled");
    EXPECT_EQ (f.doc().saveTo (juce::File()).message, "No file");
    EXPECT_EQ (f.doc().saveAsNamed (f.root.getChildFile ("a.tulo"), "???").message, "Name required");
    // "beat_temp1a.tulo" has the form of a writer's temporary file, and a later sweep could delete
    // a project saved under it. Saves and copies both refuse such names.
    EXPECT_EQ (f.doc().saveTo (f.root.getChildFile ("beat_temp1a.tulo")).message, "Choose a new name");
    EXPECT_EQ (f.doc().saveCopyAs (f.root.getChildFile ("beat_temp1a.tulo")).message, "Choose a new name");
    EXPECT_EQ (f.listener.stateChanges, before);
    EXPECT_EQ (f.doc().getCurrentFile(), juce::File());

    // A refused saveAsNamed puts the old name and file back.
    f.doc().setName ("Old");
    EXPECT_EQ (f.doc().saveAsNamed (f.root.getChildFile ("x_temp2.tulo"), "x").message, "Choose a new name");
    EXPECT_EQ (f.doc().getName(), "Old");
    EXPECT_EQ (f.doc().getCurrentFile(), juce::File());
}

TEST (ProjectDocumentSave, SweepOfTheFirstSaveRemovesOnlyOldTemporaries)
{
    SaveFixture f;
    const auto folder = f.root.getChildFile ("sweep");
    ASSERT_TRUE (folder.createDirectory());
    // The sweep looks in the projects folder, which is set to this one, although the save below
    // writes its file elsewhere.
    f.doc().setProjectsFolderOverride (folder.getFullPathName());
    f.doc().setRunJobsInline (true);
    // Files of this age must count as old, while one written just now must stay because its writer
    // may still be busy.
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (601);
    const auto make = [&] (const char* name, bool aged)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText ("x");
        if (aged)
            file.setLastModificationTime (old);
        return file;
    };
    // Of these four only the first is both old and named like a temporary. The second is too
    // young, "_tempo" ends in a letter that is no hex digit, and .json is not a swept kind of
    // file.
    const auto stale = make ("song_temp1a2b.tulo", true);
    const auto young = make ("take_tempff.wav", false);
    const auto tempo = make ("song_tempo.tulo", true);
    const auto json = make ("song_temp1a2b.json", true);

    ASSERT_TRUE (f.doc().saveTo (f.root.getChildFile ("first.tulo")).ok);
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (young.exists());
    EXPECT_TRUE (tempo.exists());
    EXPECT_TRUE (json.exists());
    // With no minimum age the young .wav goes too. It is the only match left, since the stale file
    // is already gone and the other two names never match, so the count is 1.
    EXPECT_EQ (removeStaleTempFilesWithStems (folder, 0.0), 1);
}

TEST (ProjectFileNames, SanitiseFileName)
{
    // Runs of spaces shrink to one, and leading dots and trailing dots or spaces go, as do path
    // characters and non-ASCII letters. A Windows device name gets an underscore, judged by the
    // part before the dot: "Aux.mix" becomes "Aux.mix_", while COM0 is not treated as one. The
    // long case has 39 letters and then a dot: the cut at 40 characters keeps the dot, and
    // trimming after the cut leaves 39.
    const std::pair<juce::String, juce::String> cases[] = {
        { "  My  Beat? ", "My Beat" },
        { "...hidden", "hidden" },
        { "con", "con_" },
        { "Aux.mix", "Aux.mix_" },
        { "LPT9", "LPT9_" },
        { "COM0", "COM0" },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xc3\xa8")), "" },
        { "a/b\\c:d*e\"f<g>h|i", "abcdefghi" },
        { "abcdefghijklmnopqrstuvwxyzabcdefghijklm. nopqrs", "abcdefghijklmnopqrstuvwxyzabcdefghijklm" },
        { "name. ", "name" },
        // Named like a writer's left-over, the file would be swept away.
        { "beat_temp1", "beat_temp1_" },
        { "beat_tempdeadbeef", "beat_tempdeadbeef_" },
        { "beat_tempo", "beat_tempo" },
        { "beat_temp123456789", "beat_temp123456789" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ (sanitiseFileName (input), expected) << input;
    // 34 letters and "_temp1" make exactly 40 characters, so an added underscore would give 41.
    // The result must respect the limit and still not look like a temporary.
    EXPECT_LE (sanitiseFileName (juce::String::repeatedString ("x", 34) + "_temp1").length(), 40);
    EXPECT_FALSE (isTempFileName (sanitiseFileName (juce::String::repeatedString ("x", 34) + "_temp1") + ".tulo"));
}

TEST (ProjectFolders, TemporaryAndAutosaveNames)
{
    // A temporary name needs a non-empty stem, "_temp", one to eight lower-case hex digits and the
    // extension .tulo or .wav in lower case. Nine digits, capitals or an empty stem make it an
    // ordinary file that a sweep must leave alone.
    const std::pair<const char*, bool> temps[] = {
        { "song_temp1a2b.tulo", true },
        { "take_tempff.wav", true },
        { "song_tempo.tulo", false },
        { "song_temp1A2B.tulo", false },
        { "song_temp123456789.tulo", false },
        { "_temp1.tulo", false },
        { "song_temp1a2b.json", false },
        { "song_temp1a2b.TULO", false },
    };
    for (const auto& [name, expected] : temps)
        EXPECT_EQ (isTempFileName (name), expected) << name;

    // An untitled autosave carries exactly 32 lower-case hex digits; 31 digits or capitals are
    // turned down.
    const juce::String hex = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE (isUntitledAutosaveName ("untitled-" + hex + ".tulo"));
    EXPECT_FALSE (isUntitledAutosaveName ("untitled-" + hex.toUpperCase() + ".tulo"));
    EXPECT_FALSE (isUntitledAutosaveName ("untitled-" + hex.dropLastCharacters (1) + ".tulo"));
    EXPECT_FALSE (isUntitledAutosaveName ("untitled-" + hex + ".TULO"));
    // The generator and the recogniser have to agree, or autosaves of unnamed projects would not
    // be recognised as such.
    EXPECT_TRUE (isUntitledAutosaveName (makeUntitledName() + ".tulo"));
}

TEST (ProjectFolders, UniqueFileInCountsFromTwo)
{
    test::TemporaryHome home;
    const auto folder = test::createUniqueTemporaryFolder ("tulo-unique");
    EXPECT_EQ (uniqueFileIn (folder, "Kick", ".wav"), folder.getChildFile ("Kick.wav"));
    folder.getChildFile ("Kick-2.wav").replaceWithText ("x");
    // The plain name is tried first, so a taken "Kick-2" does not matter while "Kick.wav" is free.
    EXPECT_EQ (uniqueFileIn (folder, "Kick", ".wav"), folder.getChildFile ("Kick.wav"));
    folder.getChildFile ("Kick.wav").replaceWithText ("x");
    // Now the plain name and number 2 are both taken, so counting goes on to 3.
    EXPECT_EQ (uniqueFileIn (folder, "Kick", ".wav"), folder.getChildFile ("Kick-3.wav"));
    // A folder occupies a name just as a file does.
    folder.getChildFile ("Kick-3.wav").createDirectory();
    EXPECT_EQ (uniqueFileIn (folder, "Kick", ".wav"), folder.getChildFile ("Kick-4.wav"));
    folder.deleteRecursively();
}

TEST (ProjectFolders, RootOverrideAndTheFolderLayout)
{
    DocumentFixture f;
    auto& settings = f.p().getSettingsStore();
    const auto elsewhere = f.root.getChildFile ("Music");
    settings.set (ids::tuloFolderLocation, "  " + elsewhere.getFullPathName() + " ");
    EXPECT_EQ (folderRootOverride(), elsewhere.getFullPathName());
    // The surrounding spaces are gone from the stored value too, not just from the path that is
    // returned.
    EXPECT_EQ (settings.get (ids::tuloFolderLocation).toString(), elsewhere.getFullPathName());
    EXPECT_EQ (projectsFolder(), elsewhere.getChildFile ("Tulo").getChildFile ("Projects"));
    EXPECT_EQ (exportsKindFolder (3), elsewhere.getChildFile ("Tulo/Exports/SP-1200/SP12"));
    // Kind 7 has no subfolder of its own and falls back to the exports folder itself, unlike kind
    // 3 above.
    EXPECT_EQ (exportKindFolder (exportsFolder(), 7), exportsFolder());

    // A relative path is not accepted as an override: it reads as empty and the root falls back to
    // the documents folder.
    settings.set (ids::tuloFolderLocation, "Music");
    EXPECT_EQ (folderRootOverride(), "");
    EXPECT_EQ (folderRoot(), documentsFolder());
    // The documents folder lies inside the test's own home, so these tests do not write into the
    // user's real one.
    EXPECT_TRUE (documentsFolder().isAChildOf (f.home.getFolder()));

    EXPECT_EQ (settingsFolder(), f.home.settingsFile().getParentDirectory());
    EXPECT_EQ (autosaveFolder(), settingsFolder().getChildFile ("autosave"));

    const auto blocked = f.root.getChildFile ("file");
    blocked.replaceWithText ("x");
    // A path already taken by a file cannot become a folder, and the empty File tells the caller
    // so.
    EXPECT_EQ (ensureFolder (blocked), juce::File());
    // Missing parents are created as well: neither "a" nor "a/b" existed.
    EXPECT_EQ (ensureFolder (f.root.getChildFile ("a/b")), f.root.getChildFile ("a/b"));
}

TEST (ProjectFolders, ProjectListsAndRecentPaths)
{
    DocumentFixture f;
    const auto folder = ensureFolder (projectsFolder());
    ASSERT_NE (folder, juce::File());
    const auto older = folder.getChildFile ("b.tulo");
    const auto newer = folder.getChildFile ("a.tulo");
    older.replaceWithText ("x");
    newer.replaceWithText ("x");
    // Has the name of a writer's temporary, so the list below holds two files and not three.
    folder.getChildFile ("c_temp12.tulo").replaceWithText ("x");
    // Both files were written moments apart and could carry the same time; an hour between them
    // fixes the newest-first order.
    older.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    const auto listed = listProjectFiles();
    ASSERT_EQ (listed.size(), 2);
    EXPECT_EQ (listed[0], newer);
    EXPECT_EQ (listed[1], older);

    // All three kinds of line ending separate entries, spaces around an entry are trimmed, and
    // blank lines are dropped.
    EXPECT_EQ (parseRecentList ("  /a \n\n\r\n/b\r/c  "), juce::StringArray ("/a", "/b", "/c"));
    EXPECT_EQ (joinRecentList (juce::StringArray ("/a", "/b")), "/a\n/b");

    juce::StringArray many;
    for (int i = 0; i < 12; ++i)
    {
        auto file = f.root.getChildFile ("r" + juce::String (i) + ".tulo");
        file.replaceWithText ("x");
        many.add (file.getFullPathName());
    }
    // The path is moved to the front and not added twice, and the list is cut to ten: of the
    // twelve paths, this one and nine others remain.
    const auto added = addRecentPath (many, many[3]);
    EXPECT_EQ (added.size(), 10);
    EXPECT_EQ (added[0], many[3]);
    EXPECT_EQ (added.indexOf (many[3], false, 1), -1) << "the same file is listed once";

    // Two files whose names differ only in case are both kept.
    const auto upper = f.root.getChildFile ("R3.tulo");
    upper.replaceWithText ("x");
    const auto both = addRecentPath (many, upper.getFullPathName());
    EXPECT_EQ (both[0], upper.getFullPathName());
    EXPECT_TRUE (both.contains (many[3]));
    EXPECT_EQ (mergeRecentLists ({ many[3] }, { upper }), juce::StringArray (many[3], upper.getFullPathName()));

    // The relative path and the missing file are dropped. The first list then gives b.tulo, and
    // the second adds a.tulo but not b.tulo again, so the order is older, newer.
    const auto merged = mergeRecentLists ({ "relative.tulo", f.root.getChildFile ("gone.tulo").getFullPathName(), older.getFullPathName() }, listed);
    EXPECT_EQ (merged, juce::StringArray (older.getFullPathName(), newer.getFullPathName()));
}

TEST (ProjectDocumentSave, LastProjectToReopen)
{
    DocumentFixture f;
    auto& settings = f.p().getSettingsStore();
    settings.set (ids::reopenLastProjectOnLaunch, true);
    const auto file = f.root.getChildFile ("last.tulo");
    file.replaceWithText ("x");
    settings.set (ids::lastOpenedProject, file.getFullPathName());
    EXPECT_EQ (ProjectDocument::lastProjectToReopen (settings), file.getFullPathName());
    file.deleteFile();
    // Asking for a file that no longer exists also clears the stored path, so later launches do
    // not look for it again.
    EXPECT_EQ (ProjectDocument::lastProjectToReopen (settings), "");
    EXPECT_EQ (settings.get (ids::lastOpenedProject).toString(), "");
}
} // namespace tulo::project

namespace tulo::project
{
TEST (ProjectDocumentSave, NamesForRecoveryCopiesAndStems)
{
    SaveFixture f;
    EXPECT_TRUE (f.doc().fileBaseName().startsWith ("untitled-"));
    // An unnamed document uses the autosave form of name for its recovery file, while its stems
    // folder name uses the plain word "Untitled".
    EXPECT_TRUE (isUntitledAutosaveName (f.doc().fileBaseName() + ".tulo"));
    EXPECT_EQ (f.doc().defaultStemsName(), "Untitled-stems");

    f.doc().setRunJobsInline (true);
    const auto file = f.root.getChildFile ("My: Song.tulo");
    ASSERT_TRUE (f.doc().saveAsNamed (file, "My: Song").ok);
    // The base name is sanitised: the colon goes and the space stays. The document's own file
    // keeps the path it was given.
    EXPECT_EQ (f.doc().fileBaseName(), "My Song");
    EXPECT_EQ (f.doc().defaultStemsName(), "My Song-stems");

    // Writing another file remembers the document's own file.
    ASSERT_TRUE (f.doc().saveTo (f.root.getChildFile ("Other.tulo")).ok);
    EXPECT_EQ (f.p().getSettingsStore().get (ids::lastOpenedProject).toString(), file.getFullPathName());
}
} // namespace tulo::project

namespace tulo::project
{
namespace
{
    /** A small file system of its own at `folder`, unmounted at the end; none when this
        process may not mount. */
    struct SmallFileSystem
    {
        SmallFileSystem (const juce::File& where, const char* options) : folder (where)
        {
            // The mount point has to exist before mount() is called.
            folder.createDirectory();
            mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options) == 0;
            // errno is read straight after the failed call, before another call can overwrite it,
            // so the skip message can name the reason.
            failure = mounted ? 0 : errno;
        }
        // MNT_DETACH takes the mount out of the tree at once even if something in it is still
        // open, so the folder can be removed afterwards.
        ~SmallFileSystem()
        {
            if (mounted)
                ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
        }
        // Remounts in place, so a file written earlier stays readable while new writes fail.
        bool makeReadOnly()
        {
            return ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        }

        juce::File folder;
        bool mounted = false;
        int failure = 0;
    };
} // namespace

TEST (ProjectDocumentSave, ARefusedSaveNamesTheSystemsCauseAndKeepsTheOldFile)
{
    SaveFixture f;
    f.doc().setRunJobsInline (true);

    struct Case
    {
        const char* what;
        const char* mountOptions;
        bool readOnly;
        // The system's reason as it must appear at the end of the failure message.
        const char* cause;
    };
    for (const auto& c : { Case { "read-only", "size=16m", true, "the file system is read-only" },
                           Case { "full", "size=1m", false, "the disk is full" } })
    {
        SCOPED_TRACE (c.what);
        // Declared inside the loop, so each disk is unmounted before the next round and before the
        // fixture goes.
        SmallFileSystem disk (f.root.getChildFile (c.what), c.mountOptions);
        // Mounting usually needs privileges. The skip returns from the whole test, not just from
        // this round.
        if (! disk.mounted)
            GTEST_SKIP() << "this process may not mount a small file system: " << std::strerror (disk.failure);

        const auto file = disk.folder.getChildFile ("Song.tulo");
        // The fixture is shared by both rounds, so earlier results are cleared to keep index 0 for
        // the save being checked.
        f.listener.finished.clear();
        // The first save has to succeed, since it provides the old file that the refused save must
        // leave untouched.
        ASSERT_TRUE (f.doc().saveAsNamed (file, "Song").ok);
        ASSERT_EQ (f.listener.finished.size(), 1u);
        ASSERT_TRUE (f.listener.finished[0].ok) << f.listener.finished[0].message;
        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));

        if (c.readOnly)
            ASSERT_TRUE (disk.makeReadOnly());
        else
            f.giveSample (1, "big", 0.5f, 600000, 2); // about 3.6 MB of 24-bit audio on a 1 MB disk

        f.listener.finished.clear();
        ASSERT_TRUE (f.doc().saveTo (file).ok);
        ASSERT_EQ (f.listener.finished.size(), 1u);
        const auto& refused = f.listener.finished[0];
        EXPECT_FALSE (refused.ok);
        EXPECT_EQ (refused.message, "Could not save Song.tulo: " + juce::String (c.cause));
        // In the read-only round nothing is edited after the good save, so there the failure alone
        // sets the flag.
        EXPECT_TRUE (f.doc().isModified());

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        // The old container must be the same byte for byte, so the new one may not be written over
        // it in place.
        EXPECT_EQ (after, before);
        // The unfinished copy must not stay behind next to the project either.
        EXPECT_EQ (test::listFolder (disk.folder), juce::StringArray ({ "Song.tulo" }));
        EXPECT_EQ (readBack (file).name, "Song");
    }
}

TEST (ProjectDocumentSave, AStagingFolderOnAFullDiskNamesTheSystemsCauseAndWritesNothing)
{
    SaveFixture f;
    f.doc().setRunJobsInline (true);
    // The saves stage their audio in the system's temporary folder: here a 1 MB disk.
    test::ScopedFolderVariable temporary { "TMPDIR", "tulo-staging" };
    // The fixture already had its root before TMPDIR changed, so only the staging runs out of
    // space and the target folder has room. This object is destroyed before the variable's, so the
    // disk is unmounted first.
    SmallFileSystem disk (temporary.getFolder(), "size=1m");
    if (! disk.mounted)
        GTEST_SKIP() << "this process may not mount a small file system: " << std::strerror (disk.failure);
    f.giveSample (1, "big", 0.5f, 600000, 2); // about 3.6 MB of 24-bit audio

    const auto file = f.root.getChildFile ("Song.tulo");
    f.listener.finished.clear();
    ASSERT_TRUE (f.doc().saveAsNamed (file, "Song").ok);
    ASSERT_EQ (f.listener.finished.size(), 1u);
    const auto& refused = f.listener.finished[0];
    EXPECT_FALSE (refused.ok);
    // Pad index 1 is reported as A2, counted from one within its bank.
    EXPECT_EQ (refused.message, "Could not stage pad A2: the disk is full");
    // Staging comes before the container is written, so a failure there leaves no file at the
    // target.
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (test::listFolder (disk.folder), juce::StringArray()) << "the staging folder goes";
    EXPECT_TRUE (f.doc().isModified());
}

TEST (ProjectDocumentSave, AKilledSavesCopiesGoAtTheNextOpenAndSaveAndNothingElseDoes)
{
    SaveFixture f;
    f.doc().setRunJobsInline (true);
    const auto folder = f.root.getChildFile ("elsewhere");
    ASSERT_TRUE (folder.createDirectory());
    const auto project = f.saveProject (folder.getChildFile ("Song.tulo"), "Song");

    // These files are brand new when the project is opened, so their removal cannot depend on age
    // as the sweep of the projects folder does.
    const auto make = [&] (const juce::String& name)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("the first half of a container"));
        return file;
    };
    // What a killed save of Song.tulo leaves, by the name its writer gives the copy.
    const juce::StringArray leftovers { "Song_temp1a2b3c4d.tulo", "Song_temp7.tulo" };
    // Another project's copies, other names and other kinds of file stay.
    const juce::StringArray others { "Other_temp1a2b.tulo", "Song_tempo.tulo", "Song_temp1A2B.tulo", "Song_temp123456789.tulo",
                                     "Song_temp1a2b.wav", "Song_temp1a2b.json", "xSong_temp1a2b.tulo", "notes.txt" };

    for (const auto& name : leftovers)
        make (name);
    for (const auto& name : others)
        make (name);
    // A live save's copy is held by its writer and stays, whatever its name.
    const auto live = folder.getChildFile ("Song_tempab.tulo");
    // Held through a pointer so that the claim can be dropped halfway through the test, as when
    // the writer ends.
    auto claim = std::make_unique<WriterClaim> (live);
    ASSERT_TRUE (claim->ok());
    ASSERT_TRUE (live.appendText ("the first bytes"));

    // Opening the project is what removes its left-over copies, in whichever folder it lies.
    ASSERT_TRUE (f.doc().load (project).ok);
    EXPECT_EQ (f.doc().getCurrentFile(), project);
    for (const auto& name : leftovers)
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;
    for (const auto& name : others)
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
    EXPECT_TRUE (live.existsAsFile());

    // The next save takes them too, once their writer is gone.
    claim.reset();
    const auto again = make ("Song_tempfeed.tulo");
    f.listener.finished.clear();
    ASSERT_TRUE (f.doc().saveToCurrentFile().ok);
    ASSERT_EQ (f.listener.finished.size(), 1u);
    EXPECT_TRUE (f.listener.finished[0].ok) << f.listener.finished[0].message;
    // The save removes both the fresh left-over and the copy whose claim was released, while the
    // project itself is written and read back.
    EXPECT_FALSE (again.exists());
    EXPECT_FALSE (live.exists());
    for (const auto& name : others)
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
    EXPECT_EQ (readBack (project).name, "Song");
}
} // namespace tulo::project
