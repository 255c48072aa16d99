#include "MachineViewTestSupport.h"

#include "sampleproc/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/PadGridComponent.h"

namespace tulo::test
{
namespace
{
    /** Files dropped from the desktop onto pad B1 of the built machine view. */
    struct MachineViewDrops : MachineViewFixture
    {
        MachineViewDrops()
        {
            p().getPadManager().setActiveBank (1);
            // The grid follows the bank when the switch is announced, on the message loop.
            EXPECT_TRUE (pumpUntil ([this]
                                    { return padB1().getComponentID() == "pad_0_1"; }));
            const auto samples = makeSine (440.0, 44100.0, 22050, 0.5f);
            juce::AudioBuffer<float> tone (1, static_cast<int> (samples.size()));
            tone.copyFrom (0, 0, samples.data(), tone.getNumSamples());
            EXPECT_TRUE (writeWav (folder.getChildFile ("a440.wav"), tone, 44100.0));
            // A header that promises audio, then nothing a reader can take.
            folder.getChildFile ("broken.wav").replaceWithText ("RIFF0000WAVEjunkjunkjunkjunk");
            folder.getChildFile ("readme.txt").replaceWithText ("not a sound");
            folder.getChildFile ("Kick Drum From The Old Session Take 7.txt").replaceWithText ("not a sound");
            // A copy that stopped short: its data chunk claims half a second, 3,000 bytes are there.
            juce::MemoryBlock whole;
            EXPECT_TRUE (folder.getChildFile ("a440.wav").loadFileAsData (whole));
            whole.setSize (3000);
            EXPECT_TRUE (folder.getChildFile ("cut.wav").replaceWithData (whole.getData(), whole.getSize()));
        }

        ~MachineViewDrops() override { folder.deleteRecursively(); }

        PadComponent& padB1() { return *view->getFaceplate()->getBottom().getPadGrid().getPad (0); }
        PadParameters& b1() { return pad (8); }
        bool isLoading() { return static_cast<bool> (b1().getTree().getProperty (ids::loading, false)); }

        /** Drops the file on B1 and waits for its load to end, or for an answer without one. */
        void dropOnB1 (const juce::String& name)
        {
            ASSERT_TRUE (padB1().isInterestedInFileDrag ({ folder.getChildFile (name).getFullPathName() }));
            padB1().filesDropped ({ folder.getChildFile (name).getFullPathName() }, 10, 10);
            ASSERT_TRUE (pumpUntil ([this]
                                    { return ! isLoading(); },
                                    10000));
        }

        juce::String lcdText()
        {
            juce::StringArray lines;
            auto& lcd = view->getMasterControl()->getLcd();
            for (int line = 0; line < ::LCDDisplayComponent::lineCount; ++line)
            {
                juce::String text;
                for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
                    text += juce::String::charToString (lcd.cell (column, line));
                lines.add (text.trimEnd());
            }
            lines.removeEmptyStrings();
            return lines.joinIntoString ("\n");
        }

        /** A message as lcdText reads it back. */
        static juce::String shownAs (const juce::String& message)
        {
            auto lines = tulo::MasterControlScreen::messageLines (message);
            lines.removeEmptyStrings();
            return lines.joinIntoString ("\n");
        }

        juce::File folder = createUniqueTemporaryFolder ("tulo-drops");
    };
} // namespace

TEST_F (MachineViewDrops, ADroppedWavNamesThePadTheMomentItsLoadCommits)
{
    ASSERT_EQ (padB1().getDisplayText(), "B1");
    padB1().filesDropped ({ folder.getChildFile ("a440.wav").getFullPathName() }, 10, 10);
    ASSERT_TRUE (pumpUntil ([this]
                            { return b1().getSampleId().isNotEmpty() && ! isLoading(); },
                            10000));
    // Checked at once: nothing later (a save, a reopen) is needed for the name.
    EXPECT_EQ (padB1().getDisplayText(), "a440");
    EXPECT_EQ (lcdText(), shownAs ("Loaded to pad B1"));
}

TEST_F (MachineViewDrops, AFileThatDoesNotLoadSaysWhyAndLeavesThePadAsItWas)
{
    dropOnB1 ("a440.wav");
    const auto sample = b1().getSampleId();
    ASSERT_EQ (padB1().getDisplayText(), "a440");

    // The loader's own words for the broken file, as a direct load reports them.
    const auto direct = p().getAudioEngine().loadSampleToPad (20, folder.getChildFile ("broken.wav"));
    ASSERT_FALSE (direct.ok);
    ASSERT_TRUE (direct.message.isNotEmpty());

    struct Case
    {
        const char* file;
        juce::String expected;
    };
    EXPECT_TRUE (direct.message.contains ("broken.wav")) << direct.message;
    EXPECT_FALSE (direct.message.contains (folder.getFullPathName())) << "the file's name, not where it lies";
    for (const auto& c : { Case { "broken.wav", "Load failed: " + direct.message },
                           Case { "readme.txt", "Load failed: Not an audio file: readme.txt" } })
    {
        dropOnB1 (c.file);
        pumpFor (300); // still there a moment later, not wiped by a page refresh
        EXPECT_EQ (lcdText(), shownAs (c.expected)) << c.file;
        EXPECT_EQ (b1().getSampleId(), sample) << c.file;
        EXPECT_EQ (padB1().getDisplayText(), "a440") << c.file;
    }
}

// A failure too long for one line is broken where a reader breaks it: between words.
TEST_F (MachineViewDrops, ALongFailureBreaksOnlyBetweenWords)
{
    const juce::String name ("Kick Drum From The Old Session Take 7.txt");
    dropOnB1 (name);
    juce::StringArray lines;
    lines.addTokens (lcdText(), "\n", "");
    lines.trim();
    EXPECT_EQ (lines, juce::StringArray ({ "Load failed: Not an", "audio file: Kick", "Drum From The Old", "Session Take 7.txt" }));
    for (const auto& line : lines)
        EXPECT_LE (line.length(), ::LCDDisplayComponent::columnCount) << line;
    EXPECT_EQ (lines.joinIntoString (" "), "Load failed: Not an audio file: " + name) << "nothing cut, nothing split";
}

TEST_F (MachineViewDrops, AWavCutShortLoadsWhatItHoldsAndSaysSo)
{
    dropOnB1 ("cut.wav");
    EXPECT_EQ (b1().getSampleId(), folder.getChildFile ("cut.wav").getFullPathName());
    EXPECT_EQ (lcdText(), shownAs ("Loaded to pad B1. cut.wav is shorter than its header says"));

    // What plays is the audio the file holds: its float frames after the header, at the
    // engine's rate.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (folder.getChildFile ("cut.wav").loadFileAsData (bytes));
    const auto heldFrames = static_cast<double> (bytes.getSize() - static_cast<size_t> (findWavChunk (bytes, "data") + 8)) / 4.0;
    const auto& cache = p().getAudioEngine().getSampleCache();
    const auto* buffer = cache.find (b1().getSampleId());
    ASSERT_NE (buffer, nullptr);
    EXPECT_NEAR (buffer->getNumSamples(), heldFrames * cache.sourceRateFor (b1().getSampleId()) / 44100.0, 4.0);
    EXPECT_GT (rms (*buffer, 0), 0.2f);
}
} // namespace tulo::test
