/*
 * Runs the library panel against the real processor to check previews, auditions and the content
 * hashes of dropped samples. The audio moves only when a test calls render, which alternates one
 * audio block with a turn of the message loop, so engine and panel both advance. Sound is judged
 * by the level of the rendered output, and panel state by the preview's sample id, the button
 * label and the banner. Waiting on a preview therefore uses renderUntil, while pumpUntil handles
 * messages alone.
 */
#include "ui/library/LibraryPanelTestSupport.h"

#include "engine/AudioEngine.h"
#include "processor/SettingsStore.h"
#include "state/BankMultiMode.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/library/LibraryPadContentHashes.h"
#include "ui/library/LibraryPreview.h"

namespace
{
using namespace tulo::test;

constexpr double rate = 44100.0;
constexpr int block = 512;

// Measures the first channel only, over the whole buffer.
float rmsOf (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getRMSLevel (0, 0, buffer.getNumSamples());
}

class LibraryBrowserAudio : public LibraryPanelFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before its processor is used here; TearDown goes the
        // other way round.
        LibraryPanelFixture::SetUp();
        processor->prepareToPlay (rate, block);
    }

    void TearDown() override
    {
        processor->releaseResources();
        LibraryPanelFixture::TearDown();
    }

    /** Renders blocks while pumping the message loop, so the engine's jobs and the panel's
        polls run between them. */
    juce::AudioBuffer<float> render (double seconds)
    {
        // The length is cut to whole samples, so 0.1 seconds gives 4410. That takes nine blocks,
        // as eight cover only 4096.
        const auto total = static_cast<int> (rate * seconds);
        juce::AudioBuffer<float> out (2, total);
        juce::AudioBuffer<float> buffer (2, block);
        for (int start = 0; start < total; start += block)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            processor->processBlock (buffer, midi);
            // The processor gets a full block each time, but the last copy is shortened to fit:
            // for 4410 samples it takes 314 of the 512.
            const auto length = std::min (block, total - start);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, start, buffer, c, 0, length);
            pumpFor (1);
        }
        return out;
    }

    bool renderUntil (const std::function<bool()>& condition)
    {
        // Gives up after 400 blocks of about 11.6 ms each, some 4.6 seconds of audio. The
        // condition is tested once more at the end, because the last block may have fulfilled it.
        for (int i = 0; i < 400; ++i)
        {
            if (condition())
                return true;
            render (block / rate);
        }
        return condition();
    }

    void select (std::initializer_list<int> rows)
    {
        juce::SparseSet<int> set;
        // Ranges exclude their end, so { row, row + 1 } is a single row. Separate ranges allow
        // rows that are not neighbours.
        for (const auto row : rows)
            set.addRange ({ row, row + 1 });
        // The notification is needed: the panel starts or stops its preview in response to the
        // selection change.
        panel->getList().setSelectedRows (set, juce::sendNotification);
    }

    void setAutoPreview (bool on) { processor->getSettingsStore().set (tulo::ids::autoPreviewOnSelect, on); }

    tulo::AudioEngine& engine() { return processor->getAudioEngine(); }
};

TEST_F (LibraryBrowserAudio, SelectingOneSampleIsHeardAndSelectingTwoStopsIt)
{
    const auto kick = add ("kick.wav", {}, 88200);
    const auto snare = add ("snare.wav", {}, 88200);
    auto& p = makePanel();
    openAllSamples();
    setAutoPreview (true);
    EXPECT_LT (rmsOf (render (0.1)), 1.0e-4f) << "silent before";

    select ({ rowOf (kick) });
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), kick);
    // The preview's sample id is set as soon as the row is selected, but playing shows only after
    // blocks have been rendered.
    ASSERT_TRUE (renderUntil ([&]
                              { return p.getPreview().isPreviewShownPlaying(); }));
    EXPECT_GT (rmsOf (render (0.2)), 0.05f) << "the preview sounds in the processor's output";
    EXPECT_EQ (button ("library.preview").getLabel(), "Stop");
    EXPECT_EQ (button ("library.preview").getIconStyle(), 2);

    select ({ rowOf (kick), rowOf (snare) });
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), -1);
    // This stretch is rendered and thrown away so that the end of the sound does not count in the
    // measurement that follows.
    render (0.05);
    EXPECT_LT (rmsOf (render (0.1)), 1.0e-3f) << "two selected stop it";
    EXPECT_EQ (button ("library.preview").getLabel(), "Preview");

    // Off: selecting previews nothing; the Preview button plays the first selected row.
    setAutoPreview (false);
    select ({ rowOf (snare) });
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), -1);
    click (button ("library.preview"));
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), snare);
    ASSERT_TRUE (renderUntil ([&]
                              { return p.getPreview().isPreviewShownPlaying(); }));
    click (button ("library.preview"));
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), -1);
    render (0.05);
    EXPECT_FALSE (engine().isPreviewPlaying());
    EXPECT_LT (rmsOf (render (0.1)), 1.0e-3f);
}

TEST_F (LibraryBrowserAudio, AFileThatNeverPlaysIsIdleAfter250Polls)
{
    const auto broken = add ("broken.wav");
    auto& p = makePanel();
    openAllSamples();
    // The file is spoilt after it was added to the library, so its row is there to select but the
    // preview can never start playing.
    samplesFolder().getChildFile ("broken.wav").replaceWithText ("not a wave file");
    setAutoPreview (true);
    select ({ rowOf (broken) });
    ASSERT_EQ (p.getPreview().getPreviewedSampleId(), broken);
    // The polls are called directly and no messages are pumped in between, which keeps the count
    // exact: the preview is still held after 249 and given up at the 250th.
    for (int i = 0; i < 249; ++i)
        p.previewPollTick();
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), broken);
    p.previewPollTick();
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), -1);
    EXPECT_EQ (button ("library.preview").getLabel(), "Preview");
}

TEST_F (LibraryBrowserAudio, AnAuditionNamesItsPadAndEndsWithABankChange)
{
    const auto kick = add ("Kick.wav", {}, 88200);
    auto& p = makePanel();
    openAllSamples();
    auto& pads = processor->getPadManager();
    // Pads count from 0 with eight to a bank, so 9 is the second pad of the second bank, which the
    // banner calls B2.
    pads.selectPad (9);
    pumpFor (20);
    const auto path = samplesFolder().getChildFile ("Kick.wav").getFullPathName();
    p.toggleAuditionForRow (kick, path, "Kick");
    ASSERT_TRUE (pumpUntil ([&]
                            { return engine().isAuditioning(); },
                            5000));
    pumpFor (20);
    auto* banner = dynamic_cast<juce::Label*> (child ("library.audition-banner"));
    EXPECT_TRUE (banner->isVisible());
    EXPECT_EQ (banner->getText(), "Auditioning B2 - Kick");
    EXPECT_TRUE (p.isAuditioningSample (kick));

    // The audition belongs to the selected pad, so leaving its bank has to end it and hide the
    // banner.
    pads.setActiveBank (2);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! engine().isAuditioning(); },
                            2000));
    EXPECT_FALSE (banner->isVisible());

    // Refused on a bank in multi mode.
    pads.selectPad (1);
    pumpFor (20);
    auto& bank = *pads.getBankPads (0);
    // Puts the first bank, which holds the selected pad 1, into multi mode before the audition is
    // asked for.
    bank.getMultiMode()->applyState (tulo::BankMultiMode::makeMultiLevelState (*bank.pad (1), 1));
    p.toggleAuditionForRow (kick, path, "Kick");
    // A refusal sends nothing to wait for, so this gives an audition that did start time to show.
    pumpFor (50);
    EXPECT_FALSE (engine().isAuditioning());
}

TEST_F (LibraryBrowserAudio, ADroppedSampleGetsItsHashOnceAnalysedUnlessItsPadChanged)
{
    auto& p = makePanel();
    const auto kick = add ("kick.wav", [] (Update& u)
                           {
                               // Without a hash and with the analysis pending, the panel has
                               // nothing to write to the pads yet and must remember them.
                               u.analysisStatus = "pending";
                               u.hash.reset(); });
    auto* pad3 = processor->getPadManager().getPadParametersByIndex (3);
    auto* pad4 = processor->getPadManager().getPadParametersByIndex (4);
    pad3->assignSampleId ("library:kick");
    pad4->assignSampleId ("library:kick");
    p.onPadSampleAssigned (3, kick, "library:kick");
    p.onPadSampleAssigned (4, kick, "library:kick");
    EXPECT_EQ (p.getPadContentHashes().getPendingPadHashes().size(), 2u) << "kept while the analysis is pending";

    // Pad 4 moves on to another sample while the hash is outstanding. Giving it the kick's hash
    // later would describe the wrong content.
    pad4->assignSampleId ("something-else");
    Update update;
    update.analysisStatus = "done";
    update.hash = 777;
    ASSERT_EQ (write ([&] (auto& s)
                      { return s.updateAnalysis (kick, update); }),
               tulo::library::LibraryStore::WriteStatus::Ok);
    // Called directly, so the test does not depend on when the panel would do this itself.
    p.reconcilePadContentHashes();
    EXPECT_EQ (pad3->getPadContentHash(), std::optional<juce::int64> (777));
    EXPECT_FALSE (pad4->getPadContentHash().has_value());
    // Both entries are gone, including pad 4's: a pad that changed is dropped from the list, not
    // kept for another try.
    EXPECT_TRUE (p.getPadContentHashes().getPendingPadHashes().empty());
}
} // namespace
