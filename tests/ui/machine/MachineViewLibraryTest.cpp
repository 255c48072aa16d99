/*
 * Runs the sample library panel inside a full editor: opening and closing it, dragging its width,
 * silencing its players on closing and handing content hashes to pads. The tests set the wrapper
 * kind first, then build the editor fixture and wait for the import service to go idle, so that a
 * startup batch does not run into their own steps. From there they act through keys, pointer
 * events or direct calls on the view and read the result from the panel, the engine, the store or
 * the pad. Work on the import thread and in the audio engine is awaited by pumping the message
 * loop.
 */
#include "app/PluginEditorKeysFixture.h"

#include "engine/AudioEngine.h"
#include "library/AudioFileMaker.h"
#include "library/ImportThreadWrite.h"
#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/library/LibraryPadContentHashes.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"

#include <gtest/gtest.h>

namespace
{
using tulo::test::KeysFixture;
using tulo::test::WrapperKindScope;

// Pumps messages for up to 10 seconds until no import batch is active, and returns at once when
// the processor has no import service. A failed ASSERT_TRUE leaves this helper alone: the test is
// marked as failed, but its caller carries on.
void waitForLibraryIdle (PluginProcessor& p)
{
    if (auto* service = p.getLibraryImportService())
    {
        ASSERT_TRUE (tulo::test::pumpUntil ([service]
                                            { return ! service->isBatchActive(); },
                                            10000));
    }
}

TEST (MachineViewLibrary, CtrlLAndTheLauncherOpenThePanelBesideTheMachineOnlyInTheStandalone)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone);
        // Declared ahead of the fixture, so the wrapper kind is in force while the processor and
        // editor are built and still holds when they are torn down.
        WrapperKindScope kind (standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3);
        KeysFixture f;
        waitForLibraryIdle (f.p());
        auto& view = f.view();
        view.setSize (1280, 800);
        EXPECT_EQ (view.getLibraryBrowser() != nullptr, standalone);
        EXPECT_EQ (view.getViewSwitcher().canOpenView (static_cast<int> (MachineView::ViewId::library)), standalone);
        EXPECT_EQ (view.getEditorLauncher()->isEntryEnabled (8), standalone);

        f.ed().keyPressed (juce::KeyPress ('L', juce::ModifierKeys::ctrlModifier, 0));
        if (! standalone)
        {
            EXPECT_FALSE (view.getViewSwitcher().isLibraryPanelOpen());
            // The plugin has no library browser, so the steps below would go through a null
            // pointer.
            continue;
        }
        auto& panel = *view.getLibraryBrowser();
        EXPECT_TRUE (view.getViewSwitcher().isLibraryPanelOpen());
        EXPECT_TRUE (panel.isVisible());
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 300, 800));
        EXPECT_FALSE (view.getEditorLauncher()->isVisible());
        EXPECT_GE (view.getMachineArea().getX(), 300.0f) << "the machine beside it";
        f.ed().keyPressed (juce::KeyPress ('L', juce::ModifierKeys::ctrlModifier, 0));
        EXPECT_FALSE (panel.isVisible());
        EXPECT_TRUE (view.getEditorLauncher()->isVisible());

        // The launcher's Library entry opens it too, and its close box closes it.
        auto& launcher = *view.getEditorLauncher();
        const auto centre = launcher.buttonRectFor (8).getCentre().toFloat();
        // Entry 8 is pressed at the centre of its own rectangle, with the press position equal to
        // the current one, so the event is a plain click and not a drag.
        launcher.mouseDown (tulo::test::pointerEvent (launcher, centre, centre));
        ASSERT_TRUE (panel.isVisible());
        const auto close = panel.getCloseArea().getCentre().toFloat();
        panel.mouseDown (tulo::test::pointerEvent (panel, close, close));
        EXPECT_FALSE (view.getViewSwitcher().isLibraryPanelOpen());
        EXPECT_FALSE (panel.isVisible());
    }
}

TEST (MachineViewLibrary, ThePanelsWidthFollowsItsHandleWithinItsLimits)
{
    WrapperKindScope kind (juce::AudioProcessor::wrapperType_Standalone);
    KeysFixture f;
    waitForLibraryIdle (f.p());
    auto& view = f.view();
    view.setSize (1000, 800);
    view.toggleSampleLibrary();
    auto& panel = *view.getLibraryBrowser();
    auto* handle = panel.findChildWithID ("library.resize");
    ASSERT_NE (handle, nullptr);
    const auto dragTo = [&] (int x)
    {
        const auto start = handle->getLocalBounds().getCentre().toFloat();
        // The target x is in the panel's coordinates, while the event needs the handle's own,
        // hence the subtraction. The handle's position is read again for each drag because it
        // moves with the panel's edge: after a drag to 350 the panel is 350 wide.
        const auto to = juce::Point<float> (static_cast<float> (x - handle->getX()), start.y);
        handle->mouseDrag (tulo::test::pointerEvent (*handle, to, start));
    };
    dragTo (50);
    EXPECT_EQ (panel.getWidth(), 200);
    dragTo (2000);
    // In a view 1000 wide the width is held between 200 and 580, so 50 and 2000 land on the limits
    // while 350 passes unchanged.
    EXPECT_EQ (panel.getWidth(), 580);
    dragTo (350);
    EXPECT_EQ (panel.getWidth(), 350);
}

TEST (MachineViewLibrary, ClosingThePanelStopsPreviewAndAudition)
{
    WrapperKindScope kind (juce::AudioProcessor::wrapperType_Standalone);
    KeysFixture f;
    waitForLibraryIdle (f.p());
    auto& view = f.view();
    view.setSize (1280, 800);
    const auto file = f.home.getFolder().getChildFile ("Samples/kick.wav");
    ASSERT_TRUE (tulo::test::writeTone (file, 2, 88200));
    auto& engine = f.p().getAudioEngine();
    view.toggleSampleLibrary();
    auto& panel = *view.getLibraryBrowser();
    f.p().getPadManager().selectPad (0);
    tulo::test::pumpFor (20);
    // Auditioning starts in its own time, so the test waits for the engine to report it; closing
    // the panel before that would prove nothing.
    panel.toggleAuditionForRow (1, file.getFullPathName(), "kick");
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return engine.isAuditioning(); },
                                        5000));
    // The preview is started straight on the engine, beside the running audition, so that closing
    // the panel has two kinds of playback to stop.
    engine.previewFile (file);
    view.toggleSampleLibrary();
    // No messages are pumped after the toggle: both players must have stopped by the time it
    // returns.
    EXPECT_FALSE (engine.isAuditioning());
    EXPECT_FALSE (engine.isPreviewPlaying());
}

TEST (MachineViewLibrary, ALibrarySampleDroppedWithoutAHashGetsItOnceAnalysed)
{
    WrapperKindScope kind (juce::AudioProcessor::wrapperType_Standalone);
    KeysFixture f;
    waitForLibraryIdle (f.p());
    auto& view = f.view();
    view.setSize (1280, 800);
    auto& store = *f.p().getLibraryStore();
    const auto file = f.home.getFolder().getChildFile ("Samples/snare.wav");
    ASSERT_TRUE (tulo::test::writeTone (file, 4, 8820));
    tulo::library::LibraryStore::FileRecord record;
    record.path = file.getFullPathName();
    record.name = file.getFileName();
    record.format = "wav";
    record.fileSize = file.getSize();
    record.mtime = file.getLastModificationTime().toMilliseconds();
    auto& service = *f.p().getLibraryImportService();
    int64_t id = 0;
    // The new row's id comes back through a captured local, so the write has to be finished when
    // this call returns. The next line checks that the insert gave a real id.
    ASSERT_TRUE (tulo::test::writeOnImportThread (service, [&] (tulo::library::LibraryStore& target)
                                                  { id = target.insertPending (record); }));
    ASSERT_GT (id, 0);
    auto& panel = *view.getLibraryBrowser();

    ASSERT_TRUE (view.loadLibrarySamplesOntoPads (5, { id }));
    auto* pad = f.p().getPadManager().getPadParametersByIndex (5);
    // The service may analyse the new file in the background before the test does. Either a pad
    // waiting for its hash or a pad that already has one is therefore a valid state to go on from.
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! panel.getPadContentHashes().getPendingPadHashes().empty() || pad->getPadContentHash().has_value(); },
                                        10000));
    // Whoever analyses it first, the pad ends with the library's hash.
    tulo::library::LibraryStore::AnalysisUpdate update;
    update.analysisStatus = "done";
    update.hash = 31337;
    ASSERT_TRUE (tulo::test::writeOnImportThread (service, [&] (tulo::library::LibraryStore& target)
                                                  { target.updateAnalysis (id, update); }));
    panel.reconcilePadContentHashes();
    const auto analysed = store.getRecord (id);
    ASSERT_TRUE (analysed.has_value() && analysed->hash.has_value());
    // The pad is compared with the hash the store holds now, not with 31337, so the check holds
    // whichever analysis wrote last.
    EXPECT_EQ (pad->getPadContentHash(), analysed->hash);
}
} // namespace
