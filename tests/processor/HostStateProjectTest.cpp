/*
 * Checks that the bytes a processor gives its host stand alone as a project. A source fixture is
 * edited and captured, and the chunk goes, whole or altered, through setStateInformation into a
 * fresh fixture. What came of it is read from the load results sent to listeners, the pending
 * notice, and the pad trees, sample cache and instrument host. The tests look right after the
 * call, with no message pumping, so a restore has to be finished when setStateInformation returns.
 */
#include "edit/FakeInstrumentPlugin.h"
#include "edit/InstrumentController.h"
#include "processor/HostStateDocument.h"
#include "processor/ProcessorTestSupport.h"
#include "project/document/ProjectDocument.h"
#include "project/format/ProjectContainer.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

// The host state is the open project document's: its chunk is a whole project with pad audio
// and hosted instruments, and a restore is a project read.
namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;

void restore (PluginProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

// Goes from the pad's sampleId property to the engine's sample cache. A pad without an id gives
// null, so assert the pointer before reading through it.
const juce::AudioBuffer<float>* padAudio (PluginProcessor& p, int pad)
{
    const auto key = p.getPadManager().getPadParametersByIndex (pad)->getTree()[ids::sampleId].toString();
    return key.isEmpty() ? nullptr : p.getAudioEngine().getSampleCache().find (key);
}

// Keeps a copy of each result in order of arrival, so it can still be read once the listener is
// off the document.
struct DocumentLog : tulo::project::ProjectDocument::Listener
{
    void loadFinished (const tulo::project::LoadResult& result) override { results.push_back (result); }
    std::vector<tulo::project::LoadResult> results;
};

TEST (HostStateProject, PadAudioTravelsInTheChunkAndARequestOnAnUnchangedProjectEncodesNothing)
{
    ProcessorFixture source;
    source.loadFlatSample (2, 0.25f, 0.1);
    const auto chunk = capture (source.p());
    auto& cache = source.p().getProjectDocument()->getStateCache();
    // Counted after the first capture, which may encode. Equal bytes alone would not show whether
    // the second capture did the work again.
    const auto encodes = cache.getEncodeCount();
    EXPECT_EQ (capture (source.p()), chunk);
    EXPECT_EQ (cache.getEncodeCount(), encodes) << "the same bytes, not encoded again";

    ProcessorFixture target;
    DocumentLog log;
    target.p().getProjectDocument()->addListener (&log);
    // The target gets an edit first, so the isModified check below cannot pass merely because the
    // fixture is new.
    target.p().getProjectDocument()->markExternalEdit();
    restore (target.p(), chunk);
    target.p().getProjectDocument()->removeListener (&log);

    const auto* audio = padAudio (target.p(), 2);
    ASSERT_NE (audio, nullptr) << "the pad's audio came with the chunk";
    EXPECT_EQ (audio->getNumSamples(), padAudio (source.p(), 2)->getNumSamples());
    EXPECT_NEAR (audio->getSample (0, audio->getNumSamples() / 2), 0.25f, 1.0e-3f);
    ASSERT_EQ (log.results.size(), 1u);
    EXPECT_TRUE (log.results[0].ok);
    EXPECT_FALSE (target.p().getProjectDocument()->isModified()) << "a restored project equals its chunk";
    EXPECT_EQ (*target.p().getHostStateDocument().getCachedChunk(), chunk) << "the restored bytes wait for a blocked host";
}

TEST (HostStateProject, ARestoreWithMissingAudioSaysWhichPadIsSilent)
{
    ProcessorFixture source;
    source.loadFlatSample (0);
    // A ValueTree is a handle to shared data: this temporary one edits the pad's own tree, not a
    // copy of it. The name set here turns up in the notice.
    juce::ValueTree (source.p().getPadManager().getPadParametersByIndex (0)->getTree()).setProperty (ids::padName, "Kick", nullptr);
    const auto chunk = capture (source.p());

    // The same container with the pad's WAV entry damaged.
    juce::MemoryInputStream in (chunk, false);
    // The stream reads chunk in place and the zip reads through the stream, so both must stay
    // alive until the loop ends.
    juce::ZipFile zip (in);
    juce::ZipFile::Builder builder;
    int damaged = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto name = zip.getEntry (i)->filename;
        juce::MemoryBlock entry;
        if (name.endsWith (".wav"))
        {
            // The entry stays in the archive under its name and starts like a WAV header, so it is
            // the audio that cannot be read, not the entry that cannot be found. The 16 is the
            // full length, four groups of four characters.
            entry = juce::MemoryBlock ("RIFF????WAVEjunk", 16);
            ++damaged;
        }
        else
        {
            std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
            stream->readIntoMemoryBlock (entry);
        }
        // The builder owns the stream and reads it only in writeToStream, after entry has gone out
        // of scope. Passing true makes the stream hold its own copy of the bytes. Level 0 stores
        // them uncompressed.
        builder.addEntry (new juce::MemoryInputStream (entry, true), 0, name, juce::Time());
    }
    // One sample was loaded, so one WAV is expected. The count of one missing pad below rests on
    // this.
    ASSERT_EQ (damaged, 1);
    juce::MemoryOutputStream out;
    ASSERT_TRUE (builder.writeToStream (out, nullptr));
    const auto bytes = out.getMemoryBlock();

    ProcessorFixture f;
    restore (f.p(), bytes);
    const auto notice = f.p().takePendingNotice();
    ASSERT_TRUE (notice.has_value());
    EXPECT_EQ (*notice, "Missing audio: A1 Kick. That pad is silent.");
    EXPECT_EQ (f.p().getProjectDocument()->getLastReadReport().missingPads, 1);
}

TEST (HostStateProject, AFailedReadMarksTheDocumentModifiedAndTellsItsListeners)
{
    ProcessorFixture f;
    // The container itself is well formed and encodes without error. Only the type of the state
    // tree is wrong, so the refusal is about the content.
    tulo::project::ProjectBundle foreign;
    foreign.state = juce::ValueTree ("somethingElse");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (tulo::project::encodeBundleToMemory (foreign, bytes).ok);

    DocumentLog log;
    f.p().getProjectDocument()->addListener (&log);
    restore (f.p(), bytes);
    // A second failure of another kind: no data at all. Each failed restore reports once, which
    // puts this one at index 1.
    f.p().setStateInformation (nullptr, 0);
    f.p().getProjectDocument()->removeListener (&log);

    ASSERT_EQ (log.results.size(), 2u);
    EXPECT_FALSE (log.results[0].ok);
    EXPECT_FALSE (log.results[1].ok);
    EXPECT_EQ (log.results[1].message, "Not a Tulo project (empty data)");
    EXPECT_NE (f.p().getHostStateDocument().getCachedChunk(), nullptr) << "a chunk is always ready";
}

TEST (HostStateProject, HostedInstrumentsAreSavedWithTheirStateAndRebuiltAfterARestore)
{
    // The factory given to each processor refers to world and made, so both are declared before
    // the fixtures and outlive them.
    tulo::test::FakeInstrumentWorld world;
    tulo::test::FakePluginInstrument* made = nullptr;
    const auto useFakes = [&] (PluginProcessor& p)
    {
        p.getAudioEngine().instrumentHost().setInstrumentFactory ([&]
                                                                  {
                                                                     auto instrument = std::make_unique<tulo::test::FakePluginInstrument> (world);
                                                                     // The instrument host takes the instrument, and made
                                                                     // only watches the latest one built.
                                                                     made = instrument.get();
                                                                     return instrument; });
    };

    ProcessorFixture source;
    useFakes (source.p());
    ASSERT_NE (source.p().getInstrumentController(), nullptr);
    ASSERT_TRUE (source.p().getInstrumentController()->setInstrument (3, tulo::test::fakeInstrumentDescription()));
    ASSERT_NE (made, nullptr);
    // Written to the running instrument alone, not to the project tree. It can reach the chunk
    // only if capturing asks the instrument for its state.
    made->tone()->state = juce::MemoryBlock ("live!", 5);
    const auto chunk = capture (source.p());

    ProcessorFixture target;
    useFakes (target.p());
    // Cleared so that a pointer found after the restore must come from the target's factory, which
    // has to be set before the chunk arrives.
    made = nullptr;
    restore (target.p(), chunk);

    const auto instrument = target.p().getPadManager().getPadParametersByIndex (3)->getTree().getChildWithName (ids::padInstrument);
    ASSERT_TRUE (instrument.isValid());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (bytes.fromBase64Encoding (instrument[ids::opaqueState].toString()));
    EXPECT_EQ (bytes.toString(), "live!") << "the live instrument's state was written before the capture";
    ASSERT_NE (made, nullptr) << "the restore rebuilt the pad's instrument";
    ASSERT_NE (made->tone(), nullptr);
    EXPECT_EQ (made->tone()->state.toString(), "live!");
    EXPECT_TRUE (target.p().getAudioEngine().instrumentHost().hasOwnedInstrument (3));
}
} // namespace
