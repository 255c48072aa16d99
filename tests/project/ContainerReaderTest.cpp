/*
 * Checks how the project reader answers damaged, odd and hostile containers: some problems refuse
 * the whole container, others mark a single pad or drop an optional part. Most tests take a
 * container from the real encoder, unpack it into raw entries, change one and build the zip again,
 * because the raw form lets sizes, checksums and link flags disagree with the data. They rely on
 * the encoder's order, with project.json as entry 0 and the first pad's WAV as entry 1. Since the
 * messages are mostly compared exactly, rewording one in the reader breaks these tests.
 */
#include "project/format/ContainerReader.h"
#include "project/ContainerTestSupport.h"
#include "project/format/ContainerZip.h"
#include "project/format/PadAudioEntry.h"
#include "project/format/ProjectContainer.h"
#include "project/format/ProjectManifest.h"

#include <gtest/gtest.h>

using namespace tulo::project;
using namespace tulo;

namespace
{
// Each pad gets a different signal. Pad indices count from 0 but entry names from 1, so index 1 is
// stored as bank-A/pad-2.wav.
ProjectBundle threePads()
{
    std::vector<PadAudioRecord> pads;
    for (int pad = 0; pad < 3; ++pad)
        pads.push_back (test::padRecord (0, pad, test::sineBuffer (1, 1200, 2.0 + pad)));
    return test::bundleWith (std::move (pads));
}

/** A container's entries by name, to be rebuilt with some of them changed. */
std::vector<test::RawZipEntry> entriesOf (const juce::MemoryBlock& zip)
{
    // The stream doesn't copy the block (false), so `zip` must outlive the reader, as the caller's
    // reference does here.
    ContainerZip reader (std::make_unique<juce::MemoryInputStream> (zip, false));
    std::vector<test::RawZipEntry> entries;
    for (int index = 0; index < reader.getNumEntries(); ++index)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (reader.read (index, bytes, true).ok);
        entries.push_back (test::storedEntry (reader.entry (index)->filename, bytes));
    }
    return entries;
}

juce::MemoryBlock validContainer()
{
    auto bundle = threePads();
    juce::MemoryBlock bytes;
    EXPECT_TRUE (encodeBundleToMemory (bundle, bytes).ok);
    return bytes;
}

LoadResult decodeInto (ProjectBundle& bundle, const juce::MemoryBlock& bytes)
{
    return decodeBundleBytes (bundle, bytes.getData(), bytes.getSize(), nullptr);
}

juce::MemoryBlock textBlock (const juce::String& text)
{
    // The byte count leaves out the terminating zero, so the entry holds the text alone.
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

TEST (ContainerReader, WholeContainerFaultsFailWithTheirMessages)
{
    test::TestFolder temp ("tulo-reader-test");
    const juce::MemoryBlock pk3 ("PK\x03", 3);
    const auto legacy = test::buildRawZip ({ test::textEntry ("config.json", "{}") });
    const auto other = test::buildRawZip ({ test::textEntry ("readme.txt", "hi") });
    const auto noEntries = test::buildRawZip ({});

    const struct
    {
        juce::MemoryBlock bytes;
        juce::String message;
    } cases[] = {
        { {}, "Not a Tulo project (empty data)" },
        { pk3, "Not a Tulo project (bad container signature)" },
        { juce::MemoryBlock ("PK\x03\x04garbage", 11), "Not a Tulo project (empty or unreadable container)" },
        { legacy, "Legacy web-Tulo file\nUse Import Legacy" },
        { other, "Not a Tulo project\n(no project.json)" },
    };

    for (const auto& row : cases)
    {
        ProjectBundle bundle;
        bundle.name = "untouched";
        EXPECT_EQ (decodeInto (bundle, row.bytes).message, row.message);
        // A refused container must leave the caller's bundle as it was.
        EXPECT_EQ (bundle.name, "untouched");
    }
    ProjectBundle bundle;
    EXPECT_TRUE (noEntries.getSize() > 0);
    const auto missing = temp.folder.getChildFile ("none.tulo");
    EXPECT_EQ (readBundleFromFile (bundle, missing, nullptr).message, "File not found: " + missing.getFullPathName());
    // A folder is reported like a missing file.
    EXPECT_EQ (readBundleFromFile (bundle, temp.folder, nullptr).message, "File not found: " + temp.folder.getFullPathName());
}

TEST (ContainerReader, BadPadIsMarkedWhileTheOthersLoad)
{
    // The damage is put in before the zip is rebuilt, and the message checked below shows that the
    // checksum in the manifest catches it, not the zip entry's own.
    auto entries = entriesOf (validContainer());
    for (auto& entry : entries)
        if (entry.name == "bank-A/pad-2.wav")
            entry.data[200] = static_cast<char> (entry.data[200] ^ 0x10);

    ProjectBundle bundle;
    std::vector<std::pair<int, int>> steps;
    const ReadProgressCallback progress = [&] (int done, int total)
    { steps.emplace_back (done, total); };
    const auto zip = test::buildRawZip (entries);
    ASSERT_TRUE (decodeBundleBytes (bundle, zip.getData(), zip.getSize(), nullptr, progress).ok);
    ASSERT_EQ (bundle.pads.size(), 3u);
    EXPECT_FALSE (bundle.pads[0].audioInvalid);
    EXPECT_TRUE (bundle.pads[1].audioInvalid);
    EXPECT_TRUE (bundle.pads[1].audioProblem.startsWith ("crc32 mismatch (manifest ")) << bundle.pads[1].audioProblem;
    EXPECT_FALSE (bundle.pads[2].audioInvalid);
    EXPECT_NE (bundle.pads[2].audio, nullptr);
    // Progress is reported once before the first pad and once after each, and the damaged pad
    // counts as done.
    EXPECT_EQ (steps, (std::vector<std::pair<int, int>> { { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 3 } }));
}

TEST (ContainerReader, ExtrasOfTheWrongSizeOrDamagedAreDropped)
{
    auto entries = entriesOf (validContainer());
    // Both extras are optional, so the project still loads and their fields stay empty: one has a
    // size that a disk image may not have, the other a checksum that doesn't fit its data.
    entries.push_back (test::storedEntry ("sp12/original.hfe", juce::MemoryBlock (2540543, true)));
    auto legacy = test::textEntry ("legacy/config.json", "{\"a\":1}");
    legacy.crc = 0xdeadbeef;
    entries.push_back (legacy);

    ProjectBundle bundle;
    ASSERT_TRUE (decodeInto (bundle, test::buildRawZip (entries)).ok);
    EXPECT_EQ (bundle.diskImageHfe.getSize(), 0u);
    EXPECT_EQ (bundle.legacyConfigJson.getSize(), 0u);
}

TEST (ContainerReader, DamagedTextEntriesFail)
{
    auto entries = entriesOf (validContainer());
    // The same kind of damage that merely drops an extra is fatal in project.json, because nothing
    // can be loaded without it.
    entries[0].crc = 0x01020304;
    ProjectBundle bundle;
    EXPECT_EQ (decodeInto (bundle, test::buildRawZip (entries)).message, "project.json: zip entry damaged");
}

TEST (ContainerReader, HostileContainersAreRefusedWithinBoundedMemory)
{
    test::TestFolder temp ("tulo-hostile-test");
    const auto good = validContainer();
    const auto goodEntries = entriesOf (good);
    const auto projectJson = goodEntries[0];
    // Compared with a second listing at the end, to show that reading left nothing behind in the
    // folder.
    const auto before = test::listFolder (temp.folder);

    auto withExtra = [&] (test::RawZipEntry extra)
    {
        // Works on a copy, so that each case holds one extra entry and not those of earlier cases
        // too.
        auto entries = goodEntries;
        entries.push_back (std::move (extra));
        return test::buildRawZip (entries);
    };

    // 100 MB of one byte, deflated to little, claiming 100 bytes.
    test::RawZipEntry bomb;
    bomb.name = "project.json";
    bomb.method = 8;
    // Sized in full for deflating, then cut to 100 below: `data` keeps the whole 100 MB stream
    // while the sizes say 100, so only unpacking reveals the lie. Method 8 is deflate.
    bomb.uncompressed.setSize (100000000, true);
    bomb.data = test::deflate (bomb.uncompressed);
    bomb.uncompressed.setSize (100);
    bomb.claimedSize = 100;

    auto hugeClaim = projectJson;
    // 1073741824 is exactly 1 GiB and still within the limit, so this entry fails later, as
    // damaged; one byte more is refused for its size alone.
    hugeClaim.claimedSize = 1073741824;
    auto tooLargeClaim = projectJson;
    tooLargeClaim.claimedSize = 1073741825;

    auto linkedManifest = projectJson;
    // A link isn't accepted as the manifest, so the container reads as if project.json were
    // absent.
    linkedManifest.symbolicLink = true;

    const struct
    {
        const char* what;
        juce::MemoryBlock zip;
        juce::String message; // empty: the container loads, the hostile part ignored
    } cases[] = {
        { "deflate bomb", test::buildRawZip ({ bomb }), "project.json: zip entry damaged" },
        { "directory claiming 1 GiB", test::buildRawZip ({ hugeClaim }), "project.json: zip entry damaged" },
        { "directory claiming over 1 GiB", test::buildRawZip ({ tooLargeClaim }), "project.json: zip entry too large" },
        { "symbolic link manifest", test::buildRawZip ({ linkedManifest }), "Not a Tulo project\n(no project.json)" },
        { "deep nesting", test::buildRawZip ({ test::storedEntry ("project.json", textBlock (juce::String::repeatedString ("[", 1000000))) }), "*" },
        { "parent entry", withExtra (test::textEntry ("../x", "escape")), {} },
        { "nested parent entry", withExtra (test::textEntry ("bank-A/../../x", "escape")), {} },
        { "absolute entry", withExtra (test::textEntry ("/tmp/tulo-hostile-x", "escape")), {} },
        { "nested history", withExtra (test::storedEntry ("history/index.json", textBlock (juce::String::repeatedString ("[", 1000000)))), {} },
    };

    for (const auto& row : cases)
    {
        ProjectBundle bundle;
        const auto result = decodeInto (bundle, row.zip);
        if (row.message.isEmpty())
        {
            EXPECT_TRUE (result.ok) << row.what << ": " << result.message;
            EXPECT_EQ (bundle.pads.size(), 3u) << row.what;
        }
        else if (row.message == "*")
        {
            // For "*" the wording is left open; what counts is that a million open brackets end in
            // an ordinary failure and not in an exhausted stack.
            EXPECT_FALSE (result.ok) << row.what;
        }
        else
        {
            EXPECT_EQ (result.message, row.message) << row.what;
        }
    }

    // From a file as well, which reading leaves byte for byte as it was.
    const auto file = temp.folder.getChildFile ("hostile.tulo");
    const auto hostileZip = withExtra (test::textEntry ("../x", "escape"));
    ASSERT_TRUE (file.replaceWithData (hostileZip.getData(), hostileZip.getSize()));
    ProjectBundle fromFile;
    EXPECT_TRUE (readBundleFromFile (fromFile, file, nullptr).ok);
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, hostileZip);
    // Removed so that the folder listing can match the one taken at the start.
    file.deleteFile();

    ProjectBundle nested;
    ASSERT_TRUE (decodeInto (nested, withExtra (test::storedEntry ("history/index.json", textBlock ("[[[[")))).ok);
    // The loop above checks only that the pads load; here the broken history must also be flagged
    // as unreadable.
    EXPECT_TRUE (nested.historyUnreadable);
    EXPECT_FALSE (juce::File ("/tmp/tulo-hostile-x").exists());
    EXPECT_EQ (test::listFolder (temp.folder), before);
}

TEST (ContainerReader, HostileWavHeaderMarksOnlyItsPad)
{
    auto entries = entriesOf (validContainer());
    // 8-bit mono claiming 2^31 frames, with a manifest that agrees.
    juce::MemoryBlock wav;
    {
        // Built by hand, because the header has to claim far more than the block holds: 2147483648
        // bytes of data, with 64 present. At one byte a frame that is 2^31 frames, one more than a
        // signed 32-bit int can count.
        juce::MemoryOutputStream out (wav, false);
        out.write ("RIFF", 4);
        out.writeInt (100);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (1);
        out.writeInt (26040);
        out.writeInt (26040);
        out.writeShort (1);
        out.writeShort (8);
        out.write ("data", 4);
        out.writeInt (static_cast<int> (0x80000000u));
        out.writeRepeatedByte (0x80, 64);
    }
    ProjectBundle manifest;
    ASSERT_TRUE (readProjectJson (juce::String::fromUTF8 (static_cast<const char*> (entries[0].data.getData()), static_cast<int> (entries[0].data.getSize())), manifest).ok);
    // Length and checksum are made to agree with the forged WAV. Otherwise a mismatch with the
    // manifest could be reported first, and the limit on the WAV's length would go untested.
    manifest.pads[0].lengthSamples = 2147483648ll;
    manifest.pads[0].crc32 = crc32Of (wav);
    const auto text = projectJsonText (manifest);
    entries[0] = test::textEntry ("project.json", text);
    entries[1] = test::storedEntry ("bank-A/pad-1.wav", wav);

    ProjectBundle bundle;
    ASSERT_TRUE (decodeInto (bundle, test::buildRawZip (entries)).ok);
    EXPECT_TRUE (bundle.pads[0].audioInvalid);
    EXPECT_EQ (bundle.pads[0].audioProblem, "WAV too long");
    EXPECT_FALSE (bundle.pads[1].audioInvalid);
}

TEST (ContainerReader, CutAndCorruptedContainersFailOrLoadButNeverCrash)
{
    const auto good = validContainer();
    // The fixed seed makes each run try the same 300 damaged containers.
    juce::Random random (4242);
    for (int trial = 0; trial < 300; ++trial)
    {
        auto bytes = good;
        const auto size = static_cast<int> (good.getSize());
        // Trials take turns by their remainder: 0 cuts the container to a random shorter length, 1
        // overwrites four bytes anywhere, 2 overwrites four within the first or last 400 bytes.
        if (trial % 3 == 0)
            bytes.setSize (static_cast<size_t> (random.nextInt (size)));
        // Anywhere, or in the directory and the manifest, where most of the structure lies.
        const auto from = trial % 3 == 1 ? 0 : (random.nextBool() ? size - 400 : 0);
        // With 9000 bytes, for example, a trial of the third sort starts at 8600 or 0 and adds at
        // most 399, so the index stays in range. This needs a container of at least 400 bytes.
        const auto span = trial % 3 == 1 ? size : 400;
        for (int flips = 0; trial % 3 != 0 && flips < 4; ++flips)
            bytes[static_cast<size_t> (from + random.nextInt (span))] = static_cast<char> (random.nextInt (256));

        ProjectBundle bundle;
        const auto result = decodeInto (bundle, bytes);
        if (! result.ok)
            continue;
        // Damage may go unnoticed or hit a single pad. Whatever loads must still give each pad
        // either audio or the invalid mark, so that callers never meet a null buffer without a
        // warning.
        for (const auto& pad : bundle.pads)
            EXPECT_TRUE (pad.audioInvalid || pad.audio != nullptr);
    }
}

TEST (ContainerReader, ThePadsLastRecordIsTheOneRead)
{
    // Applying a project gives a pad the sound of its last record; the reader keeps that one
    // alone, whole, and in its place among the others.
    std::vector<PadAudioRecord> pads;
    for (const auto* source : { "other", "first", "last" })
    {
        // "first" and "last" both go to pad 0, with "other" on pad 1 between them and the start of
        // the list.
        auto record = test::padRecord (0, juce::String (source) == "other" ? 1 : 0, test::sineBuffer (1, 600, 3.0));
        record.source = source;
        record.edits.layers = { RenderVariantKey::Token (RenderVariantKey::Reverse {}) };
        pads.push_back (std::move (record));
    }
    auto bundle = test::bundleWith (std::move (pads));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (encodeBundleToMemory (bundle, bytes).ok);

    ProjectBundle back;
    ASSERT_TRUE (decodeInto (back, bytes).ok);
    // The earlier record for pad 0 is gone, and the surviving two keep their relative order rather
    // than being sorted by pad.
    ASSERT_EQ (back.pads.size(), 2u);
    EXPECT_EQ (back.pads[0].source, "other");
    EXPECT_EQ (back.pads[1].source, "last");
    for (const auto& record : back.pads)
    {
        // One layer, not two: the edits of the dropped record aren't merged into the one that is
        // kept.
        EXPECT_EQ (record.edits.layers.size(), 1u);
        ASSERT_NE (record.audio, nullptr);
        EXPECT_EQ (record.audio->getNumSamples(), 600);
    }
}
