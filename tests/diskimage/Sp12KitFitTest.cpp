/*
 * Checks how fitSp12Kit turns a project into an encodable disk image, or explains why it cannot.
 * An unedited import keeps its sample memory and layout, an edited one is repacked, and a project
 * with no disk behind it is built from its pad audio. The second argument chooses whether segments
 * 2 to 5 may be used. On success fit.disk goes through encodeSp12Image; on failure the errors, LCD
 * lines and question carry the outcome.
 */
#include "diskimage/Sp12KitFit.h"

#include "diskimage/DiskImageTestSupport.h"
#include "diskimage/DiskLevels.h"
#include "diskimage/import/DiskImport.h"
#include "state/Identifiers.h"

namespace tulo::sp1200
{
namespace
{
    using namespace test;

    // A failed fit is reported with its errors, but encoding is still tried, so a single fault can
    // show up as two failures.
    Bytes encoded (const Sp12KitFit& fit)
    {
        EXPECT_TRUE (fit.ok) << fit.errors.joinIntoString ("|");
        Bytes bytes;
        const auto status = encodeSp12Image (fit.disk, bytes);
        EXPECT_TRUE (status.ok) << status.message;
        return bytes;
    }

    // Splits a flat pad number into bank and position, so 10 is bank 1, pad 2. A ValueTree refers
    // to shared data, so setting a property on the result changes the bundle itself.
    juce::ValueTree padOf (project::ProjectBundle& bundle, int n)
    {
        return padNodeAt (bundle.state.getChildWithName (ids::pads), n / 8, n % 8);
    }
} // namespace

TEST (Sp12KitFitTest, AnUntouchedImportExportsTheSameBytes)
{
    const auto disk = rampSoundDisk();
    const auto bundle = importedProject (disk);
    const auto fit = fitSp12Kit (bundle, true);
    EXPECT_EQ (encoded (fit), disk);
    EXPECT_EQ (fit.wontExportCount, fit.notes.size());
    EXPECT_FALSE (fit.disk.sampleMemory.empty()); // carried
}

TEST (Sp12KitFitTest, AChangedPadIsConvertedAndTheKitRepacked)
{
    const auto disk = rampSoundDisk();
    auto bundle = importedProject (disk);
    padOf (bundle, 0).setProperty (ids::volume, 0.5, nullptr);
    const auto fit = fitSp12Kit (bundle, true);
    const auto bytes = encoded (fit);
    // Empty sample memory is the sign that the imported layout was given up and the kit placed
    // anew.
    EXPECT_TRUE (fit.disk.sampleMemory.empty());

    Sp12Image back;
    ASSERT_TRUE (decodeSp12Image (bytes, back).ok);
    ASSERT_EQ (back.sounds.size(), 3u);
    for (const auto& sound : back.sounds)
    {
        Sp12Image original;
        ASSERT_TRUE (decodeSp12Image (disk, original).ok);
        // Sounds are matched by slot because repacking may change placements. The pointer leads
        // into original, which lives until the end of this loop pass.
        const auto* twin = [&original, &sound]() -> const Sp12Sound*
        {
            for (const auto& s : original.sounds)
                if (s.slot == sound.slot)
                    return &s;
            return nullptr;
        }();
        ASSERT_NE (twin, nullptr);
        EXPECT_EQ (*sound.samples, *twin->samples) << sound.slot;
        // Only the edited pad takes its level from the new gain; the others must keep the code
        // read from the disk, with no round trip through a float.
        EXPECT_EQ (sound.levelCode, sound.slot == diskSlotForPad (0) ? sp12::gainToLevelCode (0.5f) : twin->levelCode);
    }
}

TEST (Sp12KitFitTest, OriginalModeRefusesAKeptLayoutInSegmentsTwoToFive)
{
    const auto bundle = importedProject (rampSoundDisk (3));
    const auto original = fitSp12Kit (bundle, false);
    EXPECT_FALSE (original.ok);
    ASSERT_FALSE (original.errors.isEmpty());
    EXPECT_EQ (original.errors[0], "Kit uses segs 2-5");
    EXPECT_EQ (original.lcdLines[0], "REPACK FOR ORIGINAL DISK?");
    EXPECT_TRUE (original.question.isNotEmpty());
    // A refused fit hands out no sounds, so a half-built kit cannot be encoded by mistake.
    EXPECT_TRUE (original.disk.sounds.empty());
    EXPECT_TRUE (fitSp12Kit (bundle, true).ok);
}

TEST (Sp12KitFitTest, FreshProjectReportsTooLongPadsInstrumentsAndSharesEqualWords)
{
    project::ProjectBundle bundle;
    bundle.state = juce::ValueTree (ids::projectState);
    bundle.state.appendChild (buildEmptyPadsTree(), nullptr);
    // Each pad gets a ramp that repeats every 50 frames. Pads added with the same length and level
    // therefore hold identical audio, which the sharing check below relies on.
    const auto addPad = [&bundle] (int n, int frames, float level)
    {
        project::PadAudioRecord entry;
        entry.bank = n / 8;
        entry.pad = n % 8;
        entry.engineRate = 26040.0;
        entry.audio = std::make_unique<juce::AudioBuffer<float>> (1, frames);
        for (int i = 0; i < frames; ++i)
            entry.audio->setSample (0, i, level * static_cast<float> (i % 50) / 50.0f);
        bundle.pads.push_back (std::move (entry));
    };
    addPad (0, 70000, 0.5f);
    addPad (1, 1000, 0.5f);
    addPad (2, 1000, 0.5f);
    addPad (3, 1000, 0.5f);
    // A different volume on pad 2 shows that level is stored with the sound and does not alter its
    // words.
    padNodeAt (bundle.state.getChildWithName (ids::pads), 0, 2).setProperty (ids::volume, 0.25, nullptr);
    // The instrument child makes pad 3 one that is skipped with a note, not one that fails the
    // kit.
    padNodeAt (bundle.state.getChildWithName (ids::pads), 0, 3).appendChild (juce::ValueTree (ids::padInstrument), nullptr);

    auto fit = fitSp12Kit (bundle, true);
    EXPECT_FALSE (fit.ok);
    EXPECT_EQ (fit.errors.joinIntoString ("|"), "Pad A1 too long");
    EXPECT_EQ (fit.lcdLines.joinIntoString ("|"), "TRUNCATE PAD A1");
    EXPECT_TRUE (fit.notes.contains ("Inst pads skip: 1"));
    EXPECT_FALSE (fit.notes.contains ("Origin lost - fresh"));
    EXPECT_EQ (fit.wontExportCount, fit.notes.size());

    // Pad 0 was added first, so this removes the overlong one. Pads 1 and 2 are then the two
    // sounds left.
    bundle.pads.erase (bundle.pads.begin());
    fit = fitSp12Kit (bundle, true);
    ASSERT_TRUE (fit.ok) << fit.errors.joinIntoString ("|");
    ASSERT_EQ (fit.disk.sounds.size(), 2u);
    // Equal words, whatever the other settings: one buffer, one placement.
    EXPECT_EQ (fit.disk.sounds[0].samples, fit.disk.sounds[1].samples);
    EXPECT_EQ (fit.disk.sounds[0].startAddr, fit.disk.sounds[1].startAddr);
    EXPECT_EQ (fit.disk.sounds[0].segment, fit.disk.sounds[1].segment);
}
} // namespace tulo::sp1200
