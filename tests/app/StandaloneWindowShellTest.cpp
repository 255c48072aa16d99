// The standalone window as a user meets it around the machine: a start without an audio
// device, the face inside the window at every size, and the Help menu's user manual.
#include "MachineWindowFixture.h"
#include "ui/machine/ExportVerbs.h"

#include "engine/StockKit.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFileNames.h"
#include "state/Identifiers.h"
#include "support/TemporaryFolder.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/lcd/ProjectLcd.h"
#include "ui/machine/MachineLayout.h"
#include "ui/machine/MachineViewSwitcher.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

namespace tulo::test
{
namespace
{
    /** The file's audio and its rate; an empty buffer when it does not read. */
    juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        rate = reader->sampleRate;
        juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }
} // namespace

TEST (StandaloneWindowNoDevice, TheStockKitFillsThePadsAndAPadExportsWithoutADevice)
{
    MachineWindow w (false);
    ASSERT_FALSE (w.doc().checkAudioReady().ok) << "nothing prepared, as without a device";
    // What the program asks at its start whether a device opened or not.
    w.f.p().requestStockKit();
    ASSERT_TRUE (pumpUntil ([&w]
                            { return w.padsWithSamples().size() == static_cast<size_t> (numPads); },
                            10000));
    const auto& kit = stockKit::entries();
    for (int pad = 0; pad < numPads; ++pad)
        EXPECT_EQ (w.pad (pad).getPadName(), juce::String (kit[(size_t) pad].displayName)) << pad;
    EXPECT_FALSE (w.doc().isModified()) << "the kit is no edit";

    // A second request, as a device opening later makes, refills nothing the user emptied.
    w.f.p().getAudioEngine().clearPadSample (1);
    w.f.p().prepareToPlay (engineRate, block);
    pumpFor (300);
    EXPECT_TRUE (w.pad (1).getSampleId().isEmpty());
    w.f.p().releaseResources();

    // Export Pad from the File menu writes the kick the pad plays.
    w.f.p().getPadManager().selectPad (0);
    w.f.window->getMenuModel().menuItemSelected (AppMenuBarModel::exportPadId, 0);
    ASSERT_EQ (w.f.prompts.choosers.size(), 1u);
    const auto target = w.f.home.getFolder().getChildFile ("kick.wav");
    w.f.prompts.choose (target);
    ASSERT_TRUE (pumpUntil ([&w]
                            { return ! w.doc().isExporting(); },
                            10000));
    EXPECT_TRUE (w.f.prompts.boxes.empty()) << w.f.prompts.boxes.front().box.message;
    double rate = 0.0;
    const auto exported = readWav (target, rate);
    ASSERT_GT (exported.getNumSamples(), 0) << "written";
    double sourceRate = 0.0;
    const auto source = stockKit::decode (kit[0], sourceRate);
    ASSERT_NE (source, nullptr);
    EXPECT_NEAR (exported.getNumSamples() / rate, source->getNumSamples() / sourceRate, 0.01) << "the whole sound";
    EXPECT_GT (peak (exported, 0), 0.05f) << "and it sounds";
}

TEST (StandaloneWindowNoDevice, AProjectOpenedBeforeTheStockKitArrivesKeepsItsEmptyPads)
{
    const auto folder = createUniqueTemporaryFolder ("tulo-open-before-kit");
    const auto song = folder.getChildFile ("Song.tulo");
    {
        MachineWindow earlier (false);
        earlier.f.loadFlatSample (0, 0.5f, 0.1);
        earlier.f.loadFlatSample (1, 0.25f, 0.1);
        ASSERT_TRUE (earlier.f.saveAs ("Song").copyFileTo (song));
    }

    // The program asks for the kit at its start; the user opens the project before it came.
    MachineWindow w (false);
    w.doc().setRunJobsInline (true); // the load lands before the processor's timer can tick
    w.f.p().requestStockKit();
    ASSERT_TRUE (w.f.p().isStockKitLoadPending());
    w.f.window->getMenuModel().menuItemSelected (AppMenuBarModel::openProjectId, 0);
    ASSERT_EQ (w.f.prompts.choosers.size(), 1u);
    EXPECT_EQ (w.f.prompts.choosers.front().chooser.title, "Open Project");
    w.f.prompts.choose (song);
    EXPECT_EQ (w.doc().getCurrentFile(), song);
    EXPECT_FALSE (w.f.p().isStockKitLoadPending()) << "the opened project withdrew it";

    pumpFor (1000); // the processor's timer, ten times
    EXPECT_EQ (w.padsWithSamples(), (std::vector<int> { 0, 1 })) << "the project's empty pads stay empty";
    EXPECT_FALSE (w.doc().isModified());
    folder.deleteRecursively();
}

// Run by tests/app/standalone-no-device.sh on the pad the real program exported.
TEST (StandaloneNoDeviceRun, TheExportedPadIsTheStockKitsFirstSoundUnderItsName)
{
    const auto* path = std::getenv ("TULO_EXPORTED_STOCK_PAD");
    if (path == nullptr)
        GTEST_SKIP() << "run by standalone-no-device.sh on its export (TULO_EXPORTED_STOCK_PAD unset)";
    const juce::File file (juce::String::fromUTF8 (path));
    const auto& first = stockKit::entries()[0];
    EXPECT_EQ (file.getFileNameWithoutExtension(), project::sanitiseFileName (first.displayName)) << "named after pad A1's stock sound";
    double rate = 0.0;
    const auto exported = readWav (file, rate);
    ASSERT_GT (exported.getNumSamples(), 0) << "no readable WAV at " << path;
    double sourceRate = 0.0;
    const auto source = stockKit::decode (first, sourceRate);
    ASSERT_NE (source, nullptr);
    EXPECT_NEAR (exported.getNumSamples() / rate, source->getNumSamples() / sourceRate, 0.01);
    EXPECT_NEAR (peak (exported, 0), peak (*source, 0), 0.05f) << "the sound itself";
}

TEST (StandaloneWindowNoDevice, WhateverNeedsADeviceNamesTheMenuThatChoosesOne)
{
    MachineWindow w (false);
    const auto expected = project::ProjectDocument::noAudioDeviceMessage();
    EXPECT_TRUE (expected.contains ("Options > Audio Device Setup")) << expected;

    // From the File menu the window says so before asking for a file.
    for (const auto item : { AppMenuBarModel::exportMixdownId, AppMenuBarModel::exportStemsId })
    {
        SCOPED_TRACE (item);
        w.f.window->getMenuModel().menuItemSelected (item, 0);
        ASSERT_EQ (w.f.prompts.boxes.size(), 1u);
        EXPECT_EQ (w.f.prompts.boxes.front().box.title, "Could not export");
        EXPECT_EQ (w.f.prompts.boxes.front().box.message, expected);
        EXPECT_TRUE (w.f.prompts.choosers.empty());
        w.f.prompts.answer (0);
    }

    // The face's Record Beat says it in a box too, the LCD having no room for the menu.
    w.view().getExportVerbs().exportMixdownVerb();
    ASSERT_EQ (w.f.prompts.boxes.size(), 1u);
    EXPECT_EQ (w.f.prompts.boxes.front().box.title, "No audio device");
    EXPECT_EQ (w.f.prompts.boxes.front().box.message, expected);
    EXPECT_TRUE (w.f.prompts.choosers.empty());
    w.f.prompts.answer (0);

    // With a device the same command asks for its file.
    w.f.p().prepareToPlay (engineRate, block);
    w.f.window->getMenuModel().menuItemSelected (AppMenuBarModel::exportMixdownId, 0);
    EXPECT_TRUE (w.f.prompts.boxes.empty());
    EXPECT_EQ (w.f.prompts.choosers.size(), 1u);
}

TEST (StandaloneWindowShell, TheFaceLiesInsideTheWindowWithAMarginAtEverySize)
{
    MachineWindow w;
    struct Case
    {
        int width, height;
    };
    for (const auto& c : { Case { StandaloneWindow::defaultWidth, StandaloneWindow::defaultHeight }, Case { 1280, 800 }, Case { 600, 1000 },
                           Case { StandaloneWindow::minWidth, StandaloneWindow::minHeight }, Case { 2234, 1678 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        w.f.window->setSize (c.width, c.height);
        ASSERT_EQ (w.f.window->getWidth(), c.width);
        auto* menuBar = w.f.window->getMenuBarComponent();
        ASSERT_NE (menuBar, nullptr);
        auto* content = w.f.window->getContentComponent();
        const auto contentArea = w.f.window->getLocalArea (content, content->getLocalBounds()).toFloat();
        EXPECT_GE (contentArea.getY(), static_cast<float> (menuBar->getBottom())) << "the menu bar counted";
        EXPECT_LE (contentArea.getRight(), static_cast<float> (c.width));
        EXPECT_LE (contentArea.getBottom(), static_cast<float> (c.height));

        const auto face = w.view().getMachineArea();
        const auto topLeft = w.f.window->getLocalPoint (&w.view(), face.getTopLeft());
        const auto bottomRight = w.f.window->getLocalPoint (&w.view(), face.getBottomRight());
        const auto inWindow = juce::Rectangle<float> (topLeft, bottomRight);
        ASSERT_FALSE (inWindow.isEmpty());
        const auto margin = static_cast<float> (tulo::MachineLayout::faceMargin) - 0.5f;
        EXPECT_TRUE (contentArea.reduced (margin).contains (inWindow)) << inWindow.toString() << " in " << contentArea.toString();
    }
}

// A dialog that has just closed may give the window the keyboard before anything inside it has
// it again: the key the window is given then is the editor's.
TEST (StandaloneWindowShell, AKeyTheWindowGetsWithNothingFocusedReachesTheFace)
{
    MachineWindow w;
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    ASSERT_FALSE (w.view().getViewSwitcher().isLibraryPanelOpen());
    EXPECT_TRUE (w.f.window->keyPressed (juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (w.view().getViewSwitcher().isLibraryPanelOpen()) << "Ctrl+L opened the library";
}

TEST (StandaloneWindowShell, TheUserManualWithoutAnAddressSaysSoInAToast)
{
    MachineWindow w;
    ASSERT_TRUE (w.editor().userManualUrl().isEmpty());
    auto& toast = w.view().getToast();
    ASSERT_FALSE (toast.isVisible());
    w.f.window->getMenuModel().menuItemSelected (AppMenuBarModel::userManualId, 4);
    EXPECT_EQ (toast.getText(), PluginEditor::userManualMissingText);
    EXPECT_TRUE (toast.isVisible());
    EXPECT_TRUE (w.view().getLocalBounds().contains (toast.getBounds()));

    // What a user sees: light text on the toast's dark strip.
    const auto image = toast.createComponentSnapshot (toast.getLocalBounds(), true, 1.0f);
    int lit = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt (x, y).getPerceivedBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (lit, 20);
}
} // namespace tulo::test
