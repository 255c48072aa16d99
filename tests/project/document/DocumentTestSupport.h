#pragma once

#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "processor/PluginProcessor.h"
#include "processor/TemporaryHome.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "project/format/ProjectContainer.h"
#include "project/format/ProjectSerializer.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace tulo::test
{
/** A processor with its document over a fresh HOME, with the projects root overridden to a
    folder of the test's own. */
struct DocumentFixture
{
    DocumentFixture()
    {
        root = createUniqueTemporaryFolder ("tulo-root");
        project::setFolderRootOverride (root.getFullPathName());
        processor = std::make_unique<PluginProcessor>();
    }

    virtual ~DocumentFixture()
    {
        processor.reset();
        project::setFolderRootOverride ({});
        root.deleteRecursively();
    }

    PluginProcessor& p() { return *processor; }
    project::ProjectDocument& doc() { return *processor->getProjectDocument(); }
    AudioEngine& engine() { return processor->getAudioEngine(); }
    SampleCache& cache() { return engine().getSampleCache(); }
    PadParameters& pad (int index) { return *processor->getPadManager().getPadParametersByIndex (index); }

    /** Stores a buffer of `frames` frames whose samples are `level` times a ramp, and assigns it. */
    void giveSample (int padIndex, const juce::String& key, float level, int frames = 2000, int channels = 1)
    {
        storeSample (key, level, frames, channels);
        pad (padIndex).assignSampleId (key);
    }

    void storeSample (const juce::String& key, float level, int frames = 2000, int channels = 1)
    {
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer->setSample (c, i, level * std::sin (0.01f * (float) (i + 1) * (float) (c + 1)));
        cache().store (key, std::move (buffer), engine().getSp1200SampleRate());
    }

    /** Writes the live project to a file as a save would, under `name` when one is given. */
    juce::File saveProject (const juce::File& file, const juce::String& name = {})
    {
        project::ProjectBundle bundle;
        {
            const project::ProjectDocument::SnapshotGuard guard (doc());
            project::ProjectSerializer::capture (bundle, p());
        }
        if (name.isNotEmpty())
        {
            bundle.state.getChildWithName (ids::metadata).setProperty (ids::name, name, nullptr);
            bundle.name = name;
        }
        bundle.copyBorrowedAudio();
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (project::writeBundleToFile (bundle, file).ok);
        return file;
    }

    TemporaryHome home;
    juce::File root;
    std::unique_ptr<PluginProcessor> processor;
};
} // namespace tulo::test
