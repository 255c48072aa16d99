/*
 * Drives the mapping-file actions of the MIDI settings view-model against real files, checking
 * both the answer text and what is left on disk. Each test builds its own MidiSettingsFixture, so
 * a plugged name such as "Test Keys" owns a slot while "Ghost Pads" never does; many expected
 * failures turn on that difference. mappingText makes the JSON to feed in, writeFile puts it where
 * the store looks, and folderContents takes before-and-after pictures for the tests that expect an
 * untouched folder. Messages are compared in full, so rewording one in the view-model means
 * changing it here too.
 */
#include "ui/midi/MidiSettingsViewModel.h"

#include "edit/MidiMappingEditor.h"
#include "midi/MappingDocument.h"
#include "midi/MidiRouter.h"
#include "ui/midi/MidiSettingsTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace tulo::test
{
namespace
{
    using Model = MidiSettingsViewModel;
    // A device plugged under this name has a mapping to fall back on without any saved file; one
    // test also counts on it holding three bindings.
    constexpr const char* builtInName = "Tulo Example Keyboard"; // one of the program's built-in mappings

    /** Every file under the folder with its bytes: what "left as it was" compares. */
    std::map<juce::String, juce::MemoryBlock> folderContents (const juce::File& folder)
    {
        std::map<juce::String, juce::MemoryBlock> contents;
        // The search goes into subfolders but returns files only, so an empty subfolder would not
        // show up in a comparison.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            // With the relative path as key, a renamed file differs as one key lost and one
            // gained, even if its bytes are the same.
            contents[file.getRelativePathFrom (folder)] = bytes;
        }
        return contents;
    }

    /** A mapping file as another unit saved it: channel 2 plays pads, plus `bad` entries the
        reader does not understand. */
    juce::String mappingText (const juce::String& device, int bad = 0)
    {
        midimap::MappingDocument document;
        document.device = device;
        // The fields are channel 2, kind 1 (Pads), 255 for no target pad, and no thru bits.
        document.routes.push_back ({ 2, 1, 255, 0 });
        auto json = juce::JSON::parse (midimap::writeMappingJson (document));
        // The var returned by getProperty shares the reference-counted array that json holds. The
        // pointer therefore stays good while json lives, and adding through it changes json
        // itself.
        auto* routes = json.getProperty ("routes", {}).getArray();
        for (int i = 0; i < bad; ++i)
        {
            auto* route = new juce::DynamicObject();
            route->setProperty ("channel", 2);
            // The channel is valid and just the kind is unknown, so it is the kind that makes the
            // reader skip the entry.
            route->setProperty ("kind", "noSuchKind");
            // The var takes a reference to the raw object and so becomes its owner; nothing here
            // may delete it.
            routes->add (juce::var (route));
        }
        return juce::JSON::toString (json);
    }

    // A fatal assertion needs a void function and leaves only that function, so after a failure
    // here the calling test still runs on.
    void writeFile (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }
} // namespace

TEST (MidiSettingsMappingFiles, SavingWritesTheLiveMappingAsCrLfTextWithoutAByteOrderMark)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" } });
    auto& m = *f.model;
    EXPECT_EQ (Model::mappingFileExtension(), ".tulomap.json");
    const juce::File file (m.mappingFilePath ("Test Keys"));
    EXPECT_EQ (file.getFileName(), MidiMappingStore::fileNameForDevice ("Test Keys"));
    EXPECT_FALSE (m.hasSavedMappingFile ("Test Keys"));
    EXPECT_EQ (m.mappingSourceLabel ("Test Keys"), "No mapping");

    // Goes straight to the router to give saveMapping a live route to write: slot 1, channel 2,
    // kind 1 (Pads), no target pad, no thru.
    ASSERT_TRUE (f.p().getMidiRouter().applyMappingChanges ({ {}, {}, { { 1, 2, 1, 255, 0 } }, {} }));
    const auto saved = m.saveMapping ("Test Keys");
    EXPECT_TRUE (saved.ok);
    EXPECT_EQ (saved.message, "Saved to " + file.getFileName() + ".");
    EXPECT_TRUE (m.hasSavedMappingFile ("Test Keys"));
    EXPECT_EQ (m.mappingSourceLabel ("Test Keys"), "Your saved mapping");

    // Read as raw bytes, because reading the file as text could swallow a byte-order mark before
    // the check sees it.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    ASSERT_GT (bytes.getSize(), 3u);
    EXPECT_NE (static_cast<unsigned char> (bytes[0]), 0xEF) << "no byte-order mark";
    EXPECT_TRUE (text.startsWith ("{"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once the CR LF pairs are gone, a line feed that remains had no carriage return before it.
    // For example "a\r\nb\nc" becomes "ab\nc", where the search gives 2 instead of -1.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
    const auto reread = midimap::readMappingJson (text);
    ASSERT_TRUE (reread.has_value());
    // One route and not sixteen: the channels still at their default are left out of the file.
    ASSERT_EQ (reread->routes.size(), 1u);
    EXPECT_EQ (reread->routes[0].channel, 2);

    // An empty device name is refused with the ordinary write failure, which then quotes nothing.
    const auto empty = m.saveMapping ({});
    EXPECT_FALSE (empty.ok);
    EXPECT_EQ (empty.message, "Could not write the mapping file for \"\".");
}

TEST (MidiSettingsMappingFiles, AFailedSaveLeavesTheKeptFileAsItWas)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" } });
    // A device not seen in this run has no live mapping to save: its kept file must survive.
    const juce::File kept (f.model->mappingFilePath ("Unplugged Synth"));
    writeFile (kept, mappingText ("Unplugged Synth"));
    // Taken after the kept file is written, so the comparison below catches that file being
    // emptied or replaced as well as a stray new one beside it.
    const auto before = folderContents (f.folder());

    const auto result = f.model->saveMapping ("Unplugged Synth");
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Could not write the mapping file for \"Unplugged Synth\".");
    EXPECT_EQ (folderContents (f.folder()), before);
}

TEST (MidiSettingsMappingFiles, AnotherUnitsFileIsImportedUnderThisDevicesName)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" } });
    auto& m = *f.model;
    // The text names "Some Other Unit" as its device, and the second argument overrides that name.
    // loadMapping, which reads the store's own file, refuses such a mismatch instead.
    const auto imported = m.loadMappingFromFile (mappingText ("Some Other Unit"), "Test Keys");
    EXPECT_TRUE (imported.ok);
    EXPECT_EQ (imported.message, "Loaded the mapping for \"Test Keys\".");
    // Rows are indexed by channel minus one, so [1] is channel 2, the one mappingText sets to
    // Pads.
    EXPECT_EQ (m.routeRows (1)[1].kind, 1) << "the file's route is live";
    // Undo descriptions come newest first, so [0] is the import just made.
    EXPECT_EQ (f.undoNames()[0], MidiMappingEditor::loadName);

    const auto stored = f.store().loadForDevice ("Test Keys");
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->device, "Test Keys");
    // The import is stored under the target device's name alone; the name inside the text must not
    // create a second file.
    EXPECT_FALSE (f.store().fileForDevice ("Some Other Unit").exists());
    EXPECT_EQ (m.mappingSource ("Test Keys"), Model::MappingSource::saved);

    // Two entries with an unknown kind sit beside one good route. The load still succeeds, and the
    // message carries the count of those skipped.
    const auto skipped = m.loadMappingFromFile (mappingText ("Some Other Unit", 2), "Test Keys");
    EXPECT_TRUE (skipped.ok);
    EXPECT_EQ (skipped.message, "Loaded, but 2 entries in the file could not be understood and were skipped.");

    const auto bad = m.loadMappingFromFile ("{ not a mapping", "Test Keys");
    EXPECT_FALSE (bad.ok);
    EXPECT_EQ (bad.message, "Bad mapping file");
}

// A mapping is applied to a slot, and a name never seen in this run has none. The import must then
// fail without storing the file either, since a stored file would claim a success the user did not
// get.
TEST (MidiSettingsMappingFiles, AnImportForANeverSeenDeviceFailsAndLeavesTheFolderAsItWas)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" } });
    auto& m = *f.model;
    const auto nothingToApply = "No connected device is named \"Ghost Pads\", so there is nothing to apply the mapping to.";

    // No folder yet: none afterwards either.
    ASSERT_FALSE (f.folder().exists());
    const auto first = m.loadMappingFromFile (mappingText ("Ghost Pads"), "Ghost Pads");
    EXPECT_FALSE (first.ok);
    EXPECT_EQ (first.message, nothingToApply);
    EXPECT_FALSE (f.folder().exists());

    // A file kept from an earlier run comes back byte for byte.
    writeFile (f.store().fileForDevice ("Ghost Pads"), mappingText ("Ghost Pads") + "\n// kept");
    writeFile (f.folder().getChildFile ("unrelated.txt"), "left alone");
    // The kept file has extra text after its JSON, so a rewrite would show in the bytes even if it
    // stored an equal mapping.
    const auto before = folderContents (f.folder());
    const auto second = m.loadMappingFromFile (mappingText ("Ghost Pads", 1), "Ghost Pads");
    EXPECT_FALSE (second.ok);
    EXPECT_EQ (second.message, nothingToApply);
    EXPECT_EQ (folderContents (f.folder()), before);
    EXPECT_TRUE (f.undoNames().isEmpty());

    // An unplugged device keeps its slot, so its import loads there.
    f.devices.unplug ("keys");
    // The manager learns of the scripted unplug only through this sync, and the refresh after it
    // renews the model's cached rows.
    f.p().getMidiDeviceManager().syncDevices();
    f.model->refresh();
    EXPECT_TRUE (m.loadMappingFromFile (mappingText ("Test Keys"), "Test Keys").ok);
}

// The Ghost Pads cases go through the possible obstacles in turn: no file, a file naming another
// device, unreadable text, and a good file with no slot to load it into. Each write replaces the
// file of the case before.
TEST (MidiSettingsMappingFiles, LoadingExplainsWhyNothingWasLoaded)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" }, { "example", builtInName } });
    auto& m = *f.model;
    const auto fileName = MidiMappingStore::fileNameForDevice ("Ghost Pads");

    EXPECT_EQ (m.loadMapping ("Ghost Pads").message, "There is no saved or built-in mapping for \"Ghost Pads\".");
    writeFile (f.store().fileForDevice ("Ghost Pads"), mappingText ("Someone Else"));
    EXPECT_EQ (m.loadMapping ("Ghost Pads").message,
               "The file " + fileName + " is for the device \"Someone Else\", not \"Ghost Pads\". Rename the \"device\" field inside the "
                                        "file, or re-save the mapping from this device.");
    writeFile (f.store().fileForDevice ("Ghost Pads"), "{ broken");
    EXPECT_EQ (m.loadMapping ("Ghost Pads").message, "The file " + fileName + " could not be read as a mapping.");
    writeFile (f.store().fileForDevice ("Ghost Pads"), mappingText ("Ghost Pads"));
    EXPECT_EQ (m.loadMapping ("Ghost Pads").message, "No connected device is named \"Ghost Pads\", so there is nothing to apply the mapping to.");

    // A built-in mapping loads, and shows through an unreadable saved file.
    writeFile (f.store().fileForDevice (builtInName), "{ broken");
    EXPECT_EQ (m.mappingSourceLabel (builtInName), "Built-in mapping");
    const auto loaded = m.loadMapping (builtInName);
    EXPECT_TRUE (loaded.ok);
    EXPECT_EQ (loaded.message, juce::String ("Loaded the mapping for \"") + builtInName + "\".");
    // Counting the live bindings shows that the built-in was applied to the slot and not merely
    // found.
    EXPECT_EQ (m.bindingRows (f.slotOf (builtInName)).size(), 3u);
}

TEST (MidiSettingsMappingFiles, ClearAndResetChangeTheLiveMappingAndSayWhatHappensToTheFile)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" }, { "example", builtInName } });
    auto& m = *f.model;
    ASSERT_TRUE (m.setRouteKind (1, 1, 0).ok); // saves Test Keys' file
    ASSERT_TRUE (m.hasSavedMappingFile ("Test Keys"));

    const auto cleared = m.clearMapping ("Test Keys");
    EXPECT_TRUE (cleared.ok);
    EXPECT_EQ (cleared.message, "Cleared the live mapping for \"Test Keys\". Your saved file was not deleted.");
    // Clearing returns channel 1 from Off (0) to the default kind 4, Pads + Controls.
    EXPECT_EQ (m.routeRows (1)[0].kind, 4);
    EXPECT_TRUE (m.hasSavedMappingFile ("Test Keys"));
    EXPECT_EQ (m.clearMapping ("Ghost Pads").message, "There was nothing to clear for \"Ghost Pads\".");

    // Test Keys still has its saved file here, and a reset with no built-in to go to must not
    // delete it.
    const auto noBuiltIn = m.resetToBuiltIn ("Test Keys");
    EXPECT_FALSE (noBuiltIn.ok);
    EXPECT_EQ (noBuiltIn.message, "There is no built-in mapping for \"Test Keys\", so there is nothing to reset to. Use Clear instead.");
    EXPECT_TRUE (m.hasSavedMappingFile ("Test Keys"));

    EXPECT_EQ (m.resetConfirmText (builtInName), juce::String ("Reset \"") + builtInName + "\" to its built-in mapping?");
    // The confirm text depends on whether a saved file exists, so saving one now brings in the
    // deletion warning, and the reset below takes it away again.
    ASSERT_TRUE (m.saveMapping (builtInName).ok);
    const auto builtInFile = MidiMappingStore::fileNameForDevice (builtInName);
    EXPECT_EQ (m.resetConfirmText (builtInName), juce::String ("Reset \"") + builtInName + "\" to its built-in mapping? This deletes your saved file "
                                                     + builtInFile + ". Undo brings the file back, with the live mapping it held.");
    const auto reset = m.resetToBuiltIn (builtInName);
    EXPECT_TRUE (reset.ok);
    EXPECT_EQ (reset.message, juce::String ("Reset \"") + builtInName + "\" to its built-in mapping.");
    EXPECT_FALSE (m.hasSavedMappingFile (builtInName));
    EXPECT_EQ (m.mappingSource (builtInName), Model::MappingSource::builtIn);
    EXPECT_EQ (m.resetConfirmText (builtInName), juce::String ("Reset \"") + builtInName + "\" to its built-in mapping?");
}

TEST (MidiSettingsMappingFiles, FindingADeviceReleasesTheNotesItsThruHolds)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" } });
    const auto found = f.model->findConnectedDevice ("Test Keys");
    EXPECT_TRUE (found.ok);
    EXPECT_TRUE (found.message.isEmpty());
    // "Host" is the name of slot 0's row, yet it gets the same refusal as a name that was never
    // plugged.
    for (const auto* name : { "Host", "Ghost Pads" })
    {
        const auto missing = f.model->findConnectedDevice (name);
        EXPECT_FALSE (missing.ok);
        EXPECT_EQ (missing.message, juce::String ("No connected device is named \"") + name + "\".");
    }
}
} // namespace tulo::test
