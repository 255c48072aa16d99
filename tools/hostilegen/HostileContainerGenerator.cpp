// tulo_hostilegen FOLDER    writes the hostile project containers into FOLDER, one .tulo
//                           file per shape: pad entries whose WAV chunks claim more than they
//                           hold, cut-short chunks, absurd channel counts, rates and bit depths,
//                           a hundred records on one entry, and zip entries that claim too much.
//                           Every manifest CRC matches its entry, so each shape reaches the
//                           WAV reader or the zip reader it is aimed at.

#include "project/ContainerTestSupport.h"
#include "project/format/ProjectManifest.h"

#include <iostream>

namespace
{
using namespace tulo;
using namespace tulo::project;

/** One RIFF chunk as it is to be written: its claimed length may differ from its bytes. */
struct Chunk
{
    const char* type;
    juce::MemoryBlock body;
    std::optional<juce::uint32> claimedLength;
};

juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto value : values)
        block.append (&value, 1);
    return block;
}

/** A "fmt " body: tag, channels, rate, bits; the derived fields as a writer fills them. */
juce::MemoryBlock formatBody (int tag, int channels, juce::uint32 rate, int bits)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeShort (static_cast<short> (tag));
    out.writeShort (static_cast<short> (channels));
    out.writeInt (static_cast<int> (rate));
    out.writeInt (static_cast<int> (rate * static_cast<juce::uint32> (channels * bits / 8)));
    out.writeShort (static_cast<short> (channels * bits / 8));
    out.writeShort (static_cast<short> (bits));
    out.flush();
    block.setSize (out.getDataSize());
    return block;
}

/** A RIFF/WAVE file of the chunks; `riffClaim` replaces the RIFF length when given. */
juce::MemoryBlock riff (const std::vector<Chunk>& chunks, std::optional<juce::uint32> riffClaim = std::nullopt)
{
    juce::MemoryBlock body;
    juce::MemoryOutputStream out (body, false);
    out.write ("WAVE", 4);
    for (const auto& chunk : chunks)
    {
        out.write (chunk.type, 4);
        out.writeInt (static_cast<int> (chunk.claimedLength.value_or (static_cast<juce::uint32> (chunk.body.getSize()))));
        out.write (chunk.body.getData(), chunk.body.getSize());
        if ((chunk.body.getSize() & 1) != 0)
            out.writeByte (0);
    }
    out.flush();
    body.setSize (out.getDataSize());

    juce::MemoryBlock file;
    juce::MemoryOutputStream whole (file, false);
    whole.write ("RIFF", 4);
    whole.writeInt (static_cast<int> (riffClaim.value_or (static_cast<juce::uint32> (body.getSize()))));
    whole.write (body.getData(), body.getSize());
    whole.flush();
    file.setSize (whole.getDataSize());
    return file;
}

juce::MemoryBlock silence (size_t bytes) { return juce::MemoryBlock (bytes, true); }

/** A 24-bit mono WAV of `frames` silent frames at 26,040 Hz. */
juce::MemoryBlock plainWav (int frames)
{
    return riff ({ { "fmt ", formatBody (1, 1, 26040, 24), {} }, { "data", silence (static_cast<size_t> (frames) * 3), {} } });
}

/** A record of pad A1 (or the given slot) naming its canonical entry, checked by the entry's CRC. */
PadAudioRecord recordFor (const juce::MemoryBlock& entry, juce::int64 lengthSamples, int bank = 0, int pad = 0)
{
    PadAudioRecord record;
    record.bank = bank;
    record.pad = pad;
    record.sourceRate = 26040.0;
    record.channels = 1;
    record.lengthSamples = lengthSamples;
    record.crc32 = crc32Of (entry);
    record.source = "stock:hostile";
    return record;
}

std::vector<PadAudioRecord> only (PadAudioRecord record)
{
    std::vector<PadAudioRecord> records;
    records.push_back (std::move (record));
    return records;
}

juce::MemoryBlock container (std::vector<PadAudioRecord> records, std::vector<test::RawZipEntry> entries, double engineRate = 26040.0)
{
    auto bundle = test::bundleWith (std::move (records));
    bundle.engineRate = engineRate;
    entries.insert (entries.begin(), test::textEntry ("project.json", projectJsonText (bundle)));
    return test::buildRawZip (entries);
}

/** One pad, A1, whose entry is `wav` and whose manifest length is `lengthSamples`. */
juce::MemoryBlock onePad (const juce::MemoryBlock& wav, juce::int64 lengthSamples)
{
    return container (only (recordFor (wav, lengthSamples)), { test::storedEntry ("bank-A/pad-1.wav", wav) });
}

test::RawZipEntry deflatedEntry (const juce::String& name, const juce::MemoryBlock& plain)
{
    auto entry = test::storedEntry (name, test::deflate (plain));
    entry.method = 8;
    entry.uncompressed = plain;
    return entry;
}

std::vector<std::pair<juce::String, juce::MemoryBlock>> corpus()
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> files;
    auto add = [&files] (const char* name, juce::MemoryBlock bytes) { files.emplace_back (name, std::move (bytes)); };
    const auto format24 = formatBody (1, 1, 26040, 24);

    // The data chunk claims far more than the entry holds.
    const auto overclaimed = riff ({ { "fmt ", format24, {} }, { "data", silence (300), 0x7fffff00u } });
    add ("wav-data-claims-2-gib.tulo", onePad (overclaimed, 0x7fffff00 / 3));
    add ("wav-data-claims-past-manifest.tulo", onePad (overclaimed, 100));
    const auto eightBit = formatBody (1, 1, 26040, 8);
    add ("wav-frames-past-2-31.tulo", onePad (riff ({ { "fmt ", eightBit, {} }, { "data", silence (64), 0xfffffff0u } }), 0xfffffff0ll));

    // Metadata chunks whose claims the framework's reader would allocate.
    for (const auto* type : { "smpl", "bext", "cue ", "LIST", "iXML" })
    {
        const auto wav = riff ({ { "fmt ", format24, {} }, { type, bytesOf ({ 'a', 'd', 't', 'l', 0, 0, 0, 0 }), 0xf0000000u }, { "data", silence (300), {} } });
        add ((juce::String ("wav-") + juce::String (type).trim().toLowerCase() + "-claims-3-gib.tulo").toRawUTF8(), onePad (wav, 100));
    }

    // Chunks cut short.
    auto riffOnly = juce::MemoryBlock ("RIFF\x10\x00", 6);
    add ("wav-riff-cut-short.tulo", onePad (riffOnly, 100));
    auto fmtCut = riff ({ { "fmt ", format24, {} } });
    fmtCut.setSize (12 + 8 + 10);
    add ("wav-fmt-cut-short.tulo", onePad (fmtCut, 100));
    auto dataCut = plainWav (1000);
    dataCut.setSize (dataCut.getSize() - 1500);
    add ("wav-data-cut-short.tulo", onePad (dataCut, 1000));
    add ("wav-riff-claims-past-entry.tulo", onePad (riff ({ { "fmt ", format24, {} }, { "data", silence (300), {} } }, 0x7ffffff0u), 100));

    // Absurd formats.
    const auto shaped = [] (int tag, int channels, juce::uint32 rate, int bits)
    { return riff ({ { "fmt ", formatBody (tag, channels, rate, bits), {} }, { "data", silence (600), {} } }); };
    add ("wav-zero-channels.tulo", onePad (shaped (1, 0, 26040, 24), 200));
    add ("wav-65535-channels.tulo", onePad (shaped (1, 65535, 26040, 24), 200));
    add ("wav-rate-zero.tulo", onePad (shaped (1, 1, 0, 24), 200));
    add ("wav-rate-negative.tulo", onePad (shaped (1, 1, 0x80000000u, 24), 200));
    add ("wav-bits-zero.tulo", onePad (shaped (1, 1, 26040, 0), 200));
    add ("wav-bits-12.tulo", onePad (shaped (1, 1, 26040, 12), 200));
    add ("wav-bits-4000.tulo", onePad (shaped (1, 1, 26040, 4000), 200));
    add ("wav-float-bits-64.tulo", onePad (shaped (3, 1, 26040, 64), 75));
    add ("wav-format-alaw.tulo", onePad (shaped (6, 1, 26040, 8), 600));

    // Float samples that are not numbers, and a large gain shift on top.
    {
        juce::MemoryBlock samples;
        for (const auto bits : { 0x7fc00000u, 0x7f800000u, 0xff800000u, 0x3f000000u, 0x7f7fffffu })
            samples.append (&bits, 4);
        const auto wav = riff ({ { "fmt ", formatBody (3, 1, 26040, 32), {} }, { "data", samples, {} } });
        auto record = recordFor (wav, 5);
        record.gainShift = 60;
        add ("wav-float-not-finite.tulo", container (only (std::move (record)), { test::storedEntry ("bank-A/pad-1.wav", wav) }));
    }

    // A hundred records of one pad on one deflated entry of three MB.
    {
        const auto wav = plainWav (1 << 20);
        std::vector<PadAudioRecord> records;
        for (int copy = 0; copy < 100; ++copy)
            records.push_back (recordFor (wav, 1 << 20));
        add ("duplicate-records-100.tulo", container (std::move (records), { deflatedEntry ("bank-A/pad-1.wav", wav) }));
    }

    // Absurd rates in the manifest, around entries that are sound.
    {
        const auto wav = plainWav (500);
        std::vector<PadAudioRecord> records;
        std::vector<test::RawZipEntry> entries;
        const double rates[] = { 1.0e12, -44100.5, 1.0e-300, 0.0 };
        for (int pad = 0; pad < 4; ++pad)
        {
            auto record = recordFor (wav, 500, 0, pad);
            record.sourceRate = rates[pad];
            record.engineRate = rates[pad];
            entries.push_back (test::storedEntry (record.audioEntryPath(), wav));
            records.push_back (std::move (record));
        }
        add ("manifest-rates-absurd.tulo", container (std::move (records), entries, 1.0e12));
        add ("manifest-engine-rate-negative.tulo", container (only (recordFor (wav, 500)), { test::storedEntry ("bank-A/pad-1.wav", wav) }, -1.0e12));
    }

    // Zip entries that claim more than the reader takes.
    {
        const auto wav = plainWav (100);
        auto claimed = test::storedEntry ("bank-A/pad-1.wav", wav);
        claimed.claimedSize = 0x80000000u;
        add ("zip-entry-claims-2-gib.tulo", container (only (recordFor (wav, 100)), { claimed }));

        auto bomb = deflatedEntry ("bank-A/pad-1.wav", plainWav (4 << 20));
        bomb.claimedSize = static_cast<juce::uint32> (wav.getSize());
        add ("zip-entry-inflates-past-record.tulo", container (only (recordFor (wav, 100)), { bomb }));

        auto hugeManifest = test::textEntry ("project.json", "{}");
        hugeManifest.claimedSize = 0xc0000000u;
        add ("zip-manifest-claims-3-gib.tulo", test::buildRawZip ({ hugeManifest }));
    }
    return files;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tulo_hostilegen FOLDER\n";
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }
    for (const auto& [name, bytes] : corpus())
    {
        if (! folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::cerr << "cannot write " << name << "\n";
            return 1;
        }
        std::cout << name << " " << bytes.getSize() << "\n";
    }
    return 0;
}
