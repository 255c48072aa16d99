/*
 * Drives the export, import and menu item verbs for MIDI mappings through the services of the
 * machine view's master control, and reads most outcomes off the LCD. Files a dialog would return
 * are queued in advance and the dialogs opened are logged, so a test can check both the message
 * and whether a dialog came up. The files are real ones on disk: those a dialog picks lie in a
 * temporary folder that goes away with the fixture.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "support/TemporaryFolder.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"
#include "ui/midi/MidiSettingsViewModel.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
juce::String squeeze (const juce::String& text) { return text.removeCharacters (" "); }

/** The machine view as the product builds it; its LCD's MIDI mapping verbs driven through the
    master control's services, the file dialogs scripted. */
struct MidiMappingVerbs : MachineViewFixture
{
    MidiMappingVerbs() { prompts = scriptPrompts (*view); }

    ~MidiMappingVerbs() override { folder.deleteRecursively(); }

    MasterControlComponent& master() { return *view->getMasterControl(); }

    juce::String screen()
    {
        // Joins the four rows cell by cell, so a message split across rows reads as one string.
        juce::String text;
        for (int row = 0; row < 4; ++row)
        {
            juce::String line;
            for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
                line += juce::String::charToString (master().getLcd().cell (column, row));
            text += line;
        }
        // The LCD wraps long texts anywhere: compare them without their blanks.
        return squeeze (text);
    }

    // Puts a small file where the settings view model looks for the device's mapping, making the
    // folder first in case it is not there.
    juce::File savedMapping (const juce::String& device)
    {
        const juce::File file (MidiSettingsViewModel (p()).mappingFilePath (device));
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("{\"mapping\":1}");
        return file;
    }

    juce::String exportTo (const juce::File& chosen)
    {
        // The choice has to be queued before the verb runs, as the scripted dialog answers from
        // this list.
        prompts->chosenFiles.push_back (chosen);
        master().getServices().midi.exportMidiMapping ("Drums");
        return screen();
    }

    std::shared_ptr<ScriptedMachinePrompts::Shared> prompts;
    juce::File folder = createUniqueTemporaryFolder ("tulo-midi-export");
};
} // namespace

TEST_F (MidiMappingVerbs, ExportNormalisesTheNameAndNeverOverwritesAFileTheDialogDidNotName)
{
    EXPECT_EQ (exportTo (folder.getChildFile ("drums.JSON")), squeeze ("Export failed")) << "no saved mapping yet";
    EXPECT_TRUE (prompts->choosers.empty()) << "no dialog without a file to export";
    // The export stopped before any dialog, so its queued choice is still there and would answer
    // the next one.
    prompts->chosenFiles.clear();

    savedMapping ("Drums");
    // The typed ending is replaced: drums.JSON is saved as drums.tulomap.json, while the stem
    // keeps its case.
    EXPECT_EQ (exportTo (folder.getChildFile ("drums.JSON")), squeeze ("Saved drums.tulomap.json"));
    ASSERT_EQ (prompts->choosers.size(), 1u);
    EXPECT_EQ (prompts->choosers[0].initialFile.getFileName(), "Drums.tulomap.json");
    EXPECT_TRUE (folder.getChildFile ("drums.tulomap.json").existsAsFile());

    // Different contents make an overwrite visible. The dialog was asked about drums.JSON, so
    // nobody agreed to replace this file.
    folder.getChildFile ("drums.tulomap.json").replaceWithText ("keep");
    EXPECT_EQ (exportTo (folder.getChildFile ("drums.JSON")), squeeze ("Export failed: file exists"));
    EXPECT_EQ (folder.getChildFile ("drums.tulomap.json").loadFileAsString(), "keep");

    // Another case is another file here: the dialog asked about KIT.TULOMAP.JSON only.
    folder.getChildFile ("KIT.tulomap.json").replaceWithText ("keep");
    EXPECT_EQ (exportTo (folder.getChildFile ("KIT.TULOMAP.JSON")), squeeze ("Export failed: file exists"));
    EXPECT_EQ (folder.getChildFile ("KIT.tulomap.json").loadFileAsString(), "keep");

    EXPECT_EQ (exportTo (folder.getChildFile ("drums.tulomap.json")), squeeze ("Saved drums.tulomap.json")) << "the picked file is replaced";
    EXPECT_EQ (folder.getChildFile ("drums.tulomap.json").loadFileAsString(), "{\"mapping\":1}");
}

TEST_F (MidiMappingVerbs, ImportReportsUnreadableAndBadFiles)
{
    const auto bad = folder.getChildFile ("bad.json");
    bad.replaceWithText ("not a mapping");
    prompts->chosenFiles.push_back (bad);
    master().getServices().midi.importMidiMapping ("Drums");
    EXPECT_EQ (screen(), squeeze ("Bad mapping file"));

    // This file is never created, so reading fails before its contents can be judged.
    prompts->chosenFiles.push_back (folder.getChildFile ("missing.json"));
    master().getServices().midi.importMidiMapping ("Drums");
    EXPECT_EQ (screen(), squeeze ("Could not read file"));
    ASSERT_EQ (prompts->choosers.size(), 2u);
    EXPECT_EQ (prompts->choosers[0].title, "Load MIDI Mapping");
}

TEST_F (MidiMappingVerbs, MappingItemsAnswerWithAMessageOrTheDeviceName)
{
    // Item 7 answers with no text, unlike items 2 to 4, whose answer must not be empty.
    EXPECT_TRUE (master().getServices().midi.runMidiMappingItem (7, "Drums").isEmpty());
    for (const int item : { 2, 3, 4 })
    {
        const auto text = master().getServices().midi.runMidiMappingItem (item, "Drums");
        EXPECT_FALSE (text.isEmpty()) << item;
    }
}
