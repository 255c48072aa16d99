/*
 * Kills a separate saver process at random moments while it overwrites one project file, then
 * reads the file and expects a single generation whole. The generation number goes into the name,
 * the legacy config and the samples, so a mixture of two saves would show. One undisturbed run
 * comes first: it leaves a valid file and gives the time span over which the kills are spread. At
 * the end the folders are searched for leftovers.
 */
#include "GeneratedProject.h"
#include "project/ContainerTestSupport.h"
#include "project/document/ProjectFolders.h"
#include "project/format/ContainerReader.h"
#include "project/format/ProjectContainer.h"
#include "support/BuiltFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tulo::project;
using namespace tulo;

namespace
{
// Text that is no number reads as 0 and is raised to one round, so the test never passes without a
// kill.
int roundsToRun()
{
    // A few seconds in the ordinary run; TULO_CRASH_CHECK_ROUNDS=1000 for a long one by hand.
    if (const char* rounds = std::getenv ("TULO_CRASH_CHECK_ROUNDS"))
        return juce::jmax (1, juce::String (rounds).getIntValue());
    return 20;
}

/** The generation the file holds, after checking that it is that generation whole. */
int checkCompleteProject (const juce::File& target)
{
    ProjectBundle bundle;
    const auto read = readBundleFromFile (bundle, target, nullptr);
    EXPECT_TRUE (read.ok) << read.message;
    if (! read.ok)
        return -1;
    // A name without "gen " gives 0, which neither the first check nor the rounds accept.
    const auto generation = bundle.name.fromFirstOccurrenceOf ("gen ", false, false).getIntValue();
    EXPECT_EQ (bundle.name, tools::generatedName (generation));
    EXPECT_EQ (bundle.legacyConfigJson.toString(), "{\"generation\":" + juce::String (generation) + "}");
    EXPECT_EQ (bundle.pads.size(), static_cast<size_t> (tools::kGeneratedPads));
    for (size_t index = 0; index < bundle.pads.size(); ++index)
    {
        const auto& pad = bundle.pads[index];
        EXPECT_FALSE (pad.audioInvalid) << pad.audioProblem;
        if (pad.audio == nullptr)
            continue;
        // Compares every 97th frame of channel 1. The expected value depends on generation and
        // pad, so audio from another save or another pad would not match.
        for (int frame = 0; frame < tools::kGeneratedFrames; frame += 97)
            EXPECT_NEAR (pad.audio->getSample (1, frame), tools::generatedSample (generation, static_cast<int> (index), 1, frame), 1.0e-6f);
    }
    EXPECT_NE (bundle.history, nullptr);
    if (bundle.history != nullptr && ! bundle.history->checkpoints.empty())
    {
        EXPECT_FALSE (bundle.history->missingAudio (*bundle.history->checkpoints.front()));
    }
    return generation;
}
} // namespace

TEST (ProjectSaveCrash, KilledSaveLeavesTheOldOrTheNewProject)
{
    test::TestFolder temp ("tulo-crash-test");
    const auto staging = temp.folder.getChildFile ("tmp");
    ASSERT_TRUE (staging.createDirectory().wasOk());
    const auto projects = temp.folder.getChildFile ("projects");
    ASSERT_TRUE (projects.createDirectory().wasOk());
    const auto target = projects.getChildFile ("crash.tulo");

    // The variable belongs to the whole process, so its old value, or its absence, is put back at
    // the end.
    std::optional<std::string> savedTmp;
    if (const char* previous = std::getenv ("TMPDIR"))
        savedTmp = previous;
    ::setenv ("TMPDIR", staging.getFullPathName().toRawUTF8(), 1); // the saver inherits it

    // The arguments are the first generation and how many to save: 2 and 4 ask for generations 2
    // to 5.
    auto runSaver = [&] (int first, int count)
    {
        auto child = std::make_unique<juce::ChildProcess>();
        const juce::StringArray arguments { tulo::test::projectSaverProgram().getFullPathName(), target.getFullPathName(), juce::String (first), juce::String (count) };
        EXPECT_TRUE (child->start (arguments, 0));
        return child;
    };

    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (runSaver (1, 1)->waitForProcessToFinish (60000));
    // Includes the start of the process. The floor of 5 ms keeps the range of delays from
    // shrinking to nothing.
    const auto oneRunMs = juce::jmax (5.0, juce::Time::getMillisecondCounterHiRes() - started);
    ASSERT_EQ (checkCompleteProject (target), 1);

    juce::Random random (20261227);
    int nextGeneration = 2;
    for (int round = 0; round < roundsToRun(); ++round)
    {
        // Each round reserves four numbers even if it is killed early, so 2 to 5 are followed by 6
        // to 9 and a generation is never written twice.
        const auto first = nextGeneration;
        nextGeneration += 4;
        auto child = runSaver (first, 4);
        // If one run took 40 ms, the delay lies between 0 and 119 ms, so a kill can land before,
        // during or after the saves.
        juce::Thread::sleep (random.nextInt (juce::jmax (1, static_cast<int> (oneRunMs * 3.0))));
        child->kill();
        // The file is read only after the wait for the child's end, since a saver still running
        // could replace it meanwhile.
        child->waitForProcessToFinish (10000);

        const auto generation = checkCompleteProject (target);
        // An older generation is fine, as the kill may come before the first save of the round is
        // finished.
        EXPECT_TRUE (generation == 1 || (generation >= 2 && generation < nextGeneration)) << generation;
        if (HasFailure())
            break;
    }

    // What killed saves leave is only what the sweeps take.
    for (const auto& file : projects.findChildFiles (juce::File::findFilesAndDirectories, false))
        EXPECT_TRUE (file == target || (file.existsAsFile() && isTempFileName (file.getFileName()))) << file.getFileName();
    for (const auto& folder : staging.findChildFiles (juce::File::findFilesAndDirectories, false))
        EXPECT_TRUE (folder.isDirectory() && isStagingFolderName (folder.getFileName())) << folder.getFileName();

    if (savedTmp.has_value())
        ::setenv ("TMPDIR", savedTmp->c_str(), 1);
    else
        ::unsetenv ("TMPDIR");
}
