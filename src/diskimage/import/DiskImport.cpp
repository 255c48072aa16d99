/*
 * Turns an SP-1200 disk image, either a raw .sp12 file or an HFE file, into a project bundle with
 * pads, audio, sequencer, songs and mixes. The file readers check the size and load the bytes, and
 * readHfeFile first decodes its container to the raw payload. Both then go through
 * importDiskToProject, which decodes the image, converts each sound and builds the project tree.
 * Results are assembled in locals and handed over at the end, so a failed import leaves the
 * caller's bundle and report as they were.
 */
#include "diskimage/import/DiskImport.h"

#include "diskimage/DiskLevels.h"
#include "diskimage/HfeImage.h"
#include "project/format/StateDefaults.h"
#include "state/Identifiers.h"

namespace tulo::sp1200
{
namespace
{
    constexpr double diskRate = 26040.0;
    constexpr double defaultTempo = 90.0;

    using project::LoadResult;

    /** Refuses a missing file, or one whose size is wrong, before a byte of it is read. */
    LoadResult loadSized (const juce::File& file, juce::int64 expected, const juce::String& sizeMessage, juce::MemoryBlock& bytes)
    {
        if (! file.existsAsFile())
            return LoadResult::failure ("File not found:\n" + file.getFileName());
        if (const auto size = file.getSize(); size != expected)
            return LoadResult::failure (sizeMessage + juce::String (size));
        // The size is checked again after loading because the file can change or be cut short
        // after the first check. Decoders therefore receive exactly the expected number of bytes.
        if (! file.loadFileAsData (bytes) || static_cast<juce::int64> (bytes.getSize()) != expected)
            return LoadResult::failure ("Cannot read " + file.getFileName());
        return LoadResult::success();
    }

    Bytes bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const std::uint8_t*> (block.getData());
        return Bytes (data, data + block.getSize());
    }

    juce::MemoryBlock blockOf (const Bytes& bytes) { return juce::MemoryBlock (bytes.data(), bytes.size()); }

    // Needs a sound with at least one sample, since loop points are divided by the count and the
    // samples are dereferenced; importDiskToProject filters out empty sounds.
    void convertSound (const Sp12Sound& sound, juce::ValueTree& pads, project::ProjectBundle& bundle, juce::StringArray& report)
    {
        const auto n = sound.sampleCount();
        const auto label = padSlotLabel (sound.slot);
        // The pad-to-slot mapping is applied here to a slot to get a pad, which works only while
        // the mapping is its own inverse. Report lines use the slot's label.
        const auto p = diskSlotForPad (sound.slot);
        // A ValueTree is a shared handle, so properties set on this node land in the pads tree
        // itself.
        auto pad = padNodeAt (pads, p / 8, p % 8);

        auto name = decodeSoundName (sound.rawName);
        if (name.isEmpty())
            name = label;
        pad.setProperty (ids::padName, name, nullptr);

        // One code field has two meanings. In decay mode it is the envelope decay, 0 to 31, and
        // the pitch is set to 0; otherwise it is a tuning code with 16 as the centre, so 19 gives
        // +3.
        if (sound.decayMode)
        {
            pad.setProperty (ids::decayTime, juce::jlimit (0, 31, sound.tuneDecayCode), nullptr);
            pad.setProperty (ids::pitch, 0.0, nullptr);
            report.add ("Pad " + label + ": decay-mode -> envelope decay, pitch 0");
        }
        else
        {
            pad.setProperty (ids::pitch, static_cast<double> (sound.tuneDecayCode - 16), nullptr);
        }
        pad.setProperty (ids::volume, static_cast<double> (sp1200LevelCodeToGain (2 * sound.levelCode)), nullptr);
        // The disk counts channels from 0 and the project from 1. The same number also serves as
        // the mix group, so the two agree after an import.
        const auto channel = juce::jlimit (1, 32, sound.channel + 1);
        pad.setProperty (ids::channelAssignment, channel, nullptr);
        pad.setProperty (ids::mixGroup, channel, nullptr);
        pad.setProperty (ids::startPoint, 0.0, nullptr);
        pad.setProperty (ids::endPoint, 1.0, nullptr);

        if (sound.hasLoop)
        {
            // The project loops from a point to the end of the sample, nothing else.
            if (sound.loopStart >= 0 && sound.loopStart < n && sound.loopEnd >= n - 2 && sound.loopEnd <= n)
            {
                // A loop from the very first sample is stored as half a sample, 0.0005 for 1,000
                // samples, so the loop point is not exactly 0. A start of 250 gives 0.25.
                const auto point = sound.loopStart == 0 ? 0.5f / static_cast<float> (n)
                                                        : static_cast<float> (sound.loopStart) / static_cast<float> (n);
                pad.setProperty (ids::loopPoint, static_cast<double> (point), nullptr);
            }
            else
            {
                report.add ("Pad " + label + ": loop not representable - dropped");
            }
        }

        auto audio = std::make_unique<juce::AudioBuffer<float>> (1, n);
        auto* out = audio->getWritePointer (0);
        const auto& words = *sound.samples;
        // Disk words are offset binary with the sample in the top 12 bits, so the low four are
        // masked off. 0x8000 gives 0, 0x0000 gives -1 and 0xFFF0 gives about 0.9995.
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<float> ((words[static_cast<size_t> (i)] & 0xFFF0) - 32768) / 32768.0f;

        project::PadAudioRecord entry;
        entry.bank = p / 8;
        entry.pad = p % 8;
        entry.audio = std::move (audio);
        entry.engineRate = diskRate;
        entry.sourceRate = diskRate;
        entry.channels = 1;
        entry.lengthSamples = n;
        entry.source = name + ".wav";
        bundle.pads.push_back (std::move (entry));
    }

    // Takes the first usable index in stored order, not the smallest. With an empty list, or one
    // with nothing in range, the active segment or song becomes 1.
    int firstIndexIn (const std::vector<int>& indices)
    {
        for (const auto i : indices)
            if (i >= 0 && i <= sequence::maxIndex)
                return i;
        return 1;
    }
} // namespace

bool isDiskImageFile (const juce::String& path)
{
    // Only the extension is looked at, so this can be asked about a path that doesn't exist; the
    // two file checks below look at the contents.
    const auto trimmed = path.trim();
    return trimmed.endsWithIgnoreCase (".sp12") || trimmed.endsWithIgnoreCase (".hfe");
}

bool isSp12ImageFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() != layout::imageBytes)
        return false;
    // A project file is a zip: one that happens to have an image's size is still a project.
    char head[4] = {};
    juce::FileInputStream in (file);
    return ! (in.openedOk() && in.read (head, 4) == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4);
}

bool isHfeImageFile (const juce::File& file)
{
    // The cheap size test comes first, so a file of another size is never opened.
    if (! file.existsAsFile() || file.getSize() != hfe::imageBytes)
        return false;
    juce::FileInputStream in (file);
    char signature[8] = {};
    return in.openedOk() && in.read (signature, 8) == 8 && std::memcmp (signature, "HXCPICFE", 8) == 0;
}

project::LoadResult readSp12File (const juce::File& file, project::ProjectBundle& bundle, juce::StringArray* report)
{
    juce::MemoryBlock bytes;
    if (const auto loaded = loadSized (file, layout::imageBytes, "Not a .sp12 image: expected 824546 bytes, got ", bytes); ! loaded.ok)
        return loaded;
    return importDiskToProject (bytesOf (bytes), bundle, report, true);
}

project::LoadResult readHfeFile (const juce::File& file, project::ProjectBundle& bundle, juce::StringArray* report)
{
    juce::MemoryBlock bytes;
    if (const auto loaded = loadSized (file, hfe::imageBytes, "Not an HFE image: expected 2540544 bytes, got ", bytes); ! loaded.ok)
        return loaded;

    Bytes payload;
    juce::StringArray lines;
    // Decoder notes go into a local list, which reaches the caller's report only if the import
    // succeeds as well.
    if (const auto decoded = decodeHfeToSp12 (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), payload, &lines); ! decoded.ok)
        return LoadResult::failure (decoded.message);

    project::ProjectBundle imported;
    if (const auto result = importDiskToProject (payload, imported, &lines, false); ! result.ok)
        return result;
    // The raw bytes are moved only after decoding has finished with them. The bundle then keeps
    // both the HFE file and, from importDiskToProject, the decoded payload.
    imported.diskImageHfe = std::move (bytes);
    bundle = std::move (imported);
    if (report != nullptr)
        report->addArray (lines);
    return LoadResult::success();
}

juce::ValueTree buildEmptyPadsTree()
{
    juce::ValueTree pads (ids::pads);
    pads.setProperty (ids::activeBank, 0, nullptr);
    pads.setProperty (ids::midiTriggerMode, "bankRelative", nullptr);
    // Banks and pads are appended in index order, so a node's position equals its index. padNodeAt
    // depends on this.
    for (int b = 0; b < 4; ++b)
    {
        juce::ValueTree bank (ids::bank);
        bank.setProperty (ids::bankIndex, b, nullptr);
        for (int p = 0; p < 8; ++p)
        {
            juce::ValueTree pad (ids::pad);
            pad.setProperty (ids::index, p, nullptr);
            bank.appendChild (pad, nullptr);
        }
        pads.appendChild (bank, nullptr);
    }
    return pads;
}

juce::ValueTree padNodeAt (const juce::ValueTree& pads, int bank, int padInBank)
{
    // Looks up by position, unlike findPadTree, so it suits only trees laid out as
    // buildEmptyPadsTree does. An index out of range gives an invalid tree.
    return pads.getChild (bank).getChild (padInBank);
}

juce::String decodeSoundName (const std::array<std::uint8_t, 6>& rawName)
{
    juce::String name;
    for (auto byte : rawName)
        if (const auto c = byte & 0x7F; c >= 0x20 && c <= 0x7E)
            name << juce::String::charToString (static_cast<juce::juce_wchar> (c));
    return name.trim();
}

project::LoadResult importDiskToProject (const Bytes& imageBytes, project::ProjectBundle& bundle,
                                         juce::StringArray* reportOut, bool fromSp12File)
{
    juce::StringArray discarded;
    auto& report = reportOut != nullptr ? *reportOut : discarded;
    // Lines are gathered here and passed on only at the end, so a failed import adds nothing to
    // the caller's report.
    juce::StringArray lines;

    Sp12Image image;
    if (const auto decoded = decodeSp12Image (imageBytes, image, &lines); ! decoded.ok)
        return LoadResult::failure (decoded.message);

    SequenceData sequenceData;
    if (const auto parsed = parseSequenceRegion (image.sequenceRegion, sequenceData, &lines); ! parsed.ok)
    {
        lines.add ("Sequence region undecodable - sounds imported, sequencer empty");
        // A damaged sequence region doesn't stop the import. Whatever was parsed before the
        // failure is thrown away, so the steps below see an empty sequence rather than half of
        // one.
        sequenceData = {};
    }

    project::ProjectBundle result;
    juce::ValueTree root (ids::projectState);
    juce::ValueTree metadata (ids::metadata);
    metadata.setProperty (ids::name, "Imported Project", nullptr);
    metadata.setProperty (ids::bpm, defaultTempo, nullptr);
    metadata.setProperty (ids::createdAt, project::isoTimestamp (juce::Time::getCurrentTime()), nullptr);
    root.appendChild (metadata, nullptr);

    auto pads = buildEmptyPadsTree();
    for (const auto& sound : image.sounds)
        if (sound.sampleCount() > 0)
            convertSound (sound, pads, result, lines);
    // The value is only reported; no pad is changed by it.
    if (image.preservedByteB != 31)
        lines.add ("Global default decay " + juce::String (image.preservedByteB) + " noted");
    root.appendChild (pads, nullptr);

    std::vector<int> segmentIndices, songIndices;
    for (const auto& s : sequenceData.segments)
        segmentIndices.push_back (s.index);
    for (const auto& s : sequenceData.songs)
        songIndices.push_back (s.index);

    juce::ValueTree sequencer (ids::sequencer);
    sequencer.setProperty (ids::ppqResolution, 960, nullptr);
    sequencer.setProperty (ids::sequencerGridPpq, 24, nullptr);
    sequencer.setProperty (ids::activeSegment, firstIndexIn (segmentIndices), nullptr);
    importSegments (sequenceData, image.sounds, sequencer, lines);
    root.appendChild (sequencer, nullptr);

    juce::ValueTree songs (ids::songs);
    songs.setProperty (ids::activeSong, firstIndexIn (songIndices), nullptr);
    const auto firstTempo = importSongs (sequenceData, songs, lines);
    root.appendChild (songs, nullptr);

    if (firstTempo.has_value())
    {
        // The metadata node is already attached to the root, but the handle is shared, so this
        // still replaces the default tempo in the project.
        metadata.setProperty (ids::bpm, static_cast<double> (*firstTempo), nullptr);
        lines.add ("Project BPM " + juce::String (*firstTempo) + " from first song");
    }
    else if (! sequenceData.segments.empty())
    {
        lines.add ("No song - tempo default 90");
    }

    juce::ValueTree mixes (ids::mixes);
    importMixes (sequenceData, image.sounds, mixes, lines);
    root.appendChild (mixes, nullptr);

    result.formatVersion = 4;
    result.minReaderVersion = 4;
    result.name = metadata[ids::name].toString();
    result.embedSettings = false;
    result.engineRate = diskRate;
    result.state = root;
    // The image is kept byte for byte beside the converted project, including anything the
    // conversion dropped.
    result.diskImageSp12 = blockOf (imageBytes);
    result.diskFromSp12File = fromSp12File;
    // The caller's bundle is replaced whole and only here, after the last step that can fail.
    bundle = std::move (result);
    report.addArray (lines);
    return LoadResult::success();
}
} // namespace tulo::sp1200
