#pragma once

#include "library/AudioFileMaker.h"
#include "library/ImportServiceTestSupport.h"
#include "processor/TemporaryHome.h"
#include "support/MessagePump.h"
#include "ui/library/LibraryBrowserViewModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace tulo::test
{
/** Runs each job at once on the calling thread, then its completion: for checks of what the
    view-model did before it handed the job over. */
class InlineWriter : public library::ILibraryWriter
{
public:
    explicit InlineWriter (library::LibraryStore& target) : store (target) {}

    void enqueueWrite (std::function<void (library::LibraryStore&)> task, std::function<void()> onDone) override
    {
        if (beforeEachJob)
            beforeEachJob();
        if (task)
            task (store);
        ++jobs;
        if (onDone)
            onDone();
    }

    std::function<void()> beforeEachJob;
    int jobs = 0;

private:
    library::LibraryStore& store;
};

/** The machine's own library.db under a temporary HOME, samples that are real WAV files in a
    folder there, and the view-model over the store. The import service becomes the writer
    once `startWriter` runs; until then the test fills the store itself. */
class LibraryBrowserFixture : public ::testing::Test
{
protected:
    using ViewModel = library::LibraryBrowserViewModel;
    using Record = library::LibraryStore::Record;
    using Update = library::LibraryStore::AnalysisUpdate;

    void SetUp() override
    {
        store = library::openDefaultLibraryStore();
        ASSERT_TRUE (store->isOpen());
        ASSERT_TRUE (store->getFile().isAChildOf (home.getFolder()));
        model = std::make_unique<ViewModel> (store.get());
    }

    void TearDown() override
    {
        gate.release();
        service.reset();
        // Completions already posted find their flags still alive.
        pumpFor (20);
        model.reset();
        store.reset();
    }

    /** A WAV file under the samples folder, registered and analysed as "done". */
    int64_t add (const juce::String& relative, std::optional<juce::String> folderKey, const std::function<void (Update&)>& fill = {},
                 const juce::String& status = "done")
    {
        const auto file = home.getFolder().getChildFile ("Samples").getChildFile (relative);
        EXPECT_TRUE (writeTone (file, ++toneSeed, 64)) << relative;
        library::LibraryStore::FileRecord record;
        record.path = file.getFullPathName();
        record.name = file.getFileName();
        record.format = "wav";
        record.fileSize = file.getSize();
        record.mtime = file.getLastModificationTime().toMilliseconds();
        record.tags = std::move (folderKey);
        const auto id = store->insertPending (record);
        EXPECT_GT (id, 0) << relative;
        Update update;
        update.analysisStatus = status;
        update.durationSeconds = 64.0 / 44100.0;
        update.sampleRate = 44100;
        update.numChannels = 1;
        update.hash = 1000 + toneSeed;
        if (fill)
            fill (update);
        EXPECT_EQ (store->updateAnalysis (id, update), library::LibraryStore::WriteStatus::Ok) << relative;
        return id;
    }

    library::LibraryImportService& startWriter()
    {
        service = std::make_unique<library::LibraryImportService> (*store);
        service->start();
        model->writer = service.get();
        return *service;
    }

    /** Runs an action with a completion and waits on the message loop until that completion
        has run. */
    bool runAndWait (const std::function<void (ViewModel::Done)>& action)
    {
        auto done = std::make_shared<bool> (false);
        action ([done]
                { *done = true; });
        return pumpUntil ([done]
                          { return *done; },
                          10000);
    }

    void reload()
    {
        model->reloadAll();
        model->rebuildRows();
    }

    void open (const juce::String& key)
    {
        model->setExpanded (key, true);
        model->rebuildRows();
    }

    /** Every row as depth, ":" and its label or sample name. */
    std::vector<juce::String> shown() const
    {
        std::vector<juce::String> lines;
        for (const auto& row : model->rows)
            lines.push_back (juce::String (row.depth) + ":" + (row.kind == ViewModel::sample && ! row.isMessage ? row.record.name : row.label));
        return lines;
    }

    const ViewModel::Row* rowOf (int64_t sampleId, int from = 0) const
    {
        for (size_t index = static_cast<size_t> (from); index < model->rows.size(); ++index)
            if (model->rows[index].kind == ViewModel::sample && model->rows[index].record.id == sampleId)
                return &model->rows[index];
        return nullptr;
    }

    TemporaryHome home;
    std::unique_ptr<library::LibraryStore> store;
    std::unique_ptr<library::LibraryImportService> service;
    std::unique_ptr<ViewModel> model;
    ThreadGate gate;
    int toneSeed = 0;
};
} // namespace tulo::test
