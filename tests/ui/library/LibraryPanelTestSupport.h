/*
 * Runs the real library panel over a real processor whose files all live in a temporary HOME.
 * SetUp builds the processor and waits until its import service is idle; samples are then written
 * as WAV files and registered on the import thread. A test calls makePanel before it uses any
 * helper that looks up rows, children or buttons, since those read the panel directly. TearDown
 * takes the parts down in the opposite order.
 */
#pragma once

#include "library/AudioFileMaker.h"
#include "library/ImportThreadWrite.h"
#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"
#include "processor/PluginProcessor.h"
#include "processor/TemporaryHome.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/library/LibraryFlatButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace tulo::test
{
/** The processor for the next panel: the standalone program or a plug-in host. */
struct LibraryWrapperScope
{
    // JUCE reads this static setting when a processor is constructed, so it only has to hold while
    // one is being built. The destructor puts it back to undefined, so later processors are not
    // affected.
    explicit LibraryWrapperScope (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    ~LibraryWrapperScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

/** A standalone processor over a temporary HOME with its real library, samples that are real
    WAV files there, and the library panel over it. */
class LibraryPanelFixture : public ::testing::Test
{
protected:
    using Panel = LibraryBrowserComponent;
    using ViewModel = library::LibraryBrowserViewModel;
    using Update = library::LibraryStore::AnalysisUpdate;

    // Reads the wrapper field, so a derived fixture that wants a plug-in host must set it before
    // this runs, for instance in its constructor.
    void SetUp() override
    {
        // The lambda limits the scope object to the constructor call.
        processor = [this]
        {
            const LibraryWrapperScope scope (wrapper);
            return std::make_unique<PluginProcessor>();
        }();
        // Lets a batch begun at startup finish first, so it does not mix with the samples a test
        // adds. If it does not end in time, the fatal failure skips the test body.
        if (auto* service = processor->getLibraryImportService())
        {
            ASSERT_TRUE (pumpUntil ([service]
                                    { return ! service->isBatchActive(); },
                                    10000));
        }
    }

    // The panel goes first because it was built on a reference to the processor. The short pump
    // lets messages still queued run while the processor exists.
    void TearDown() override
    {
        panel.reset();
        pumpFor (20);
        processor.reset();
    }

    // Both accessors need a processor that has a store and a service; neither checks for null.
    library::LibraryStore& store() { return *processor->getLibraryStore(); }
    library::LibraryImportService& service() { return *processor->getLibraryImportService(); }

    /** A write on the import thread, where the running service makes its own; its result. */
    template <typename Write>
    auto write (Write&& task)
    {
        // The call inside decltype is not evaluated; it only names the type. The task must return
        // a value that can be default constructed, and that default is returned if the write
        // fails.
        decltype (task (store())) result {};
        EXPECT_TRUE (writeOnImportThread (service(), [&] (library::LibraryStore& target)
                                          { result = task (target); }));
        return result;
    }

    juce::File samplesFolder() const { return home.getFolder().getChildFile ("Samples"); }

    /** A WAV file under the samples folder, registered and analysed as "done", listed under
        the folder key when one is given. */
    int64_t add (const juce::String& relative, const std::function<void (Update&)>& fill = {}, int frames = 4410,
                 std::optional<juce::String> folderKey = {})
    {
        const auto file = samplesFolder().getChildFile (relative);
        // A new seed for each call gives every file its own tone and, below, its own hash: the
        // first sample gets 5001.
        EXPECT_TRUE (writeTone (file, ++toneSeed, frames)) << relative;
        library::LibraryStore::FileRecord record;
        record.path = file.getFullPathName();
        record.name = file.getFileName();
        record.format = "wav";
        // Size and time come from the file just written, so the record agrees with what is on
        // disk.
        record.fileSize = file.getSize();
        record.mtime = file.getLastModificationTime().toMilliseconds();
        record.tags = std::move (folderKey);
        Update update;
        // The defaults come before fill, so a test can override any of them. With 4410 frames at
        // 44100 the length is 0.1 seconds.
        update.analysisStatus = "done";
        update.durationSeconds = frames / 44100.0;
        update.sampleRate = 44100;
        update.numChannels = 1;
        update.hash = 5000 + toneSeed;
        if (fill)
            fill (update);
        int64_t id = 0;
        // Starts as Failed, so an insert that gives no id also fails the status check below.
        auto written = library::LibraryStore::WriteStatus::Failed;
        EXPECT_TRUE (writeOnImportThread (service(), [&] (library::LibraryStore& target)
                                          {
            // The update needs the new id, so both steps share one task and the update is skipped
            // without a valid id.
            id = target.insertPending (record);
            if (id > 0)
                written = target.updateAnalysis (id, update); }))
            << relative;
        EXPECT_GT (id, 0) << relative;
        EXPECT_EQ (written, library::LibraryStore::WriteStatus::Ok) << relative;
        return id;
    }

    Panel& makePanel (int width = 300, int height = 800)
    {
        // A second call builds the new panel before the old one is destroyed, and references to
        // the old one end there.
        panel = std::make_unique<Panel> (*processor);
        panel->setSize (width, height);
        panel->setVisible (true);
        return *panel;
    }

    /** Opens All Samples and lays the panel out again. */
    void openAllSamples()
    {
        auto& model = panel->getViewModel();
        // Expanding only changes the open keys; the rebuild makes the rows and the notification
        // reaches the panel.
        model.setExpanded ("all", true);
        model.rebuildAndNotify();
    }

    // The index counts all rows, headers included, and is that of the first match, as a sample can
    // be listed under several nodes. A sample in a closed node gives -1. Message rows can have the
    // sample kind too, so they are skipped.
    int rowOf (int64_t sampleId) const
    {
        const auto& rows = panel->getViewModel().rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == ViewModel::sample && ! rows[i].isMessage && rows[i].record.id == sampleId)
                return static_cast<int> (i);
        return -1;
    }

    // Finds direct children of the panel only, and gives null for an unknown id.
    juce::Component* child (const juce::String& id) const { return panel->findChildWithID (id); }

    // The id must belong to a flat button that exists, since the cast result is dereferenced at
    // once.
    LibraryFlatButton& button (const juce::String& id) const { return *dynamic_cast<LibraryFlatButton*> (child (id)); }

    juce::String status() const { return dynamic_cast<juce::Label*> (child ("library.status"))->getText(); }

    // Calls the mouse handlers directly, with press and release at the same point so that it
    // counts as a click and not a drag.
    void click (juce::Component& c, juce::Point<int> at)
    {
        const auto p = at.toFloat();
        c.mouseDown (pointerEvent (c, p, p));
        c.mouseUp (pointerEvent (c, p, p));
    }

    void click (juce::Component& c) { click (c, c.getLocalBounds().getCentre()); }

    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Standalone;
    // Declared before the processor and panel, so it is destroyed after them and the folder
    // outlasts whatever still uses its files.
    TemporaryHome home;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<Panel> panel;
    int toneSeed = 0;
};
} // namespace tulo::test
