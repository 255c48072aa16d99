/*
 * Builds MP4 files in memory, one box after another, around AAC packets cut out of an encoded ADTS
 * stream. The helpers append to one shared byte buffer: opening a box writes an empty size field
 * and closing it fills that field in, so boxes nest by the order of the calls. The movie's tables
 * and the fragments are written before the packets, so the offsets that point at the packets go in
 * as zero, their positions are remembered, and the true values are written over them once the
 * first packet's place is known. The claims a layout asks for change just the tables, durations
 * and fragment headers; the packet bytes stay as encoded.
 */
#include "sampleproc/Mp4Writer.h"

#include "sampleproc/MediaFixtures.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace tulo::test
{
namespace
{
    /** Big-endian fields and nested boxes, each box's size written when it is closed. */
    class BoxBytes
    {
    public:
        void u8 (std::uint64_t value) { bytes.push_back ((std::uint8_t) value); }
        void u16 (std::uint64_t value) { put (value, 2); }
        void u32 (std::uint64_t value) { put (value, 4); }
        void u64 (std::uint64_t value) { put (value, 8); }
        void zeros (int count) { bytes.insert (bytes.end(), (size_t) count, 0); }
        // Copies exactly four characters and no terminator, so `type` must hold at least four.
        void tag (const char* type) { bytes.insert (bytes.end(), type, type + 4); }
        void append (const void* data, size_t size)
        {
            const auto* from = static_cast<const std::uint8_t*> (data);
            bytes.insert (bytes.end(), from, from + size);
        }

        // Returns the position of the size field, which `close` needs. A box that is not closed
        // keeps a size of 0.
        size_t open (const char* type)
        {
            const auto start = bytes.size();
            u32 (0);
            tag (type);
            return start;
        }

        /** A full box: version and flags after the header. */
        size_t openFull (const char* type, int version = 0, std::uint32_t flags = 0)
        {
            const auto start = open (type);
            // One byte of version and three of flags make the header 12 bytes long. Flags of
            // 0x020018 go out as 02 00 18; bits above the low 24 would be dropped.
            u8 ((std::uint64_t) version);
            put (flags, 3);
            return start;
        }

        // The size runs from the box's own size field to the end of the buffer, so an empty box
        // gets 8. Close a box after its children and before anything that follows it, or the size
        // takes in the wrong bytes.
        void close (size_t start)
        {
            const auto size = (std::uint32_t) (bytes.size() - start);
            for (int i = 0; i < 4; ++i)
                bytes[start + (size_t) i] = (std::uint8_t) (size >> (24 - 8 * i));
        }

        // Overwrites four bytes that are already there and adds none: `at` must be a position
        // noted before a 32-bit placeholder was written.
        void set32 (size_t at, std::uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                bytes[at + (size_t) i] = (std::uint8_t) (value >> (24 - 8 * i));
        }

        size_t size() const { return bytes.size(); }

        std::vector<std::uint8_t> bytes;

    private:
        // Highest byte first: 0x1234 in two bytes is shifted by 8 and then by 0, giving 12 34.
        // Whatever does not fit in `count` bytes is cut off without notice.
        void put (std::uint64_t value, int count)
        {
            for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
                bytes.push_back ((std::uint8_t) (value >> shift));
        }
    };

    void unityMatrix (BoxBytes& box)
    {
        // The first two diagonal entries are 1.0 in 16.16 fixed point, the last is 1.0 in 2.30,
        // hence its different value.
        for (const auto value : { 0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u })
            box.u32 (value);
    }

    void movieHeader (BoxBytes& box, int scale, std::uint32_t duration)
    {
        const auto header = box.openFull ("mvhd");
        box.u32 (0);
        box.u32 (0);
        // With the track's rate as timescale, one unit is one frame, and durations elsewhere in
        // the movie need no conversion.
        box.u32 ((std::uint32_t) scale);
        box.u32 (duration);
        box.u32 (0x00010000); // rate
        box.u16 (0x0100); // volume
        box.zeros (10);
        unityMatrix (box);
        box.zeros (24);
        box.u32 (2); // next track
        box.close (header);
    }

    /** An edit list of `count` edits, each playing the whole track after its priming, after a
        delay when asked. */
    void editList (BoxBytes& box, const AacTrack& track, int count, bool delayFirst, int version = 0)
    {
        const auto list = box.openFull ("elst", version);
        // The delay is an entry of its own: three edits after a delay state a count of 4.
        box.u32 ((std::uint32_t) (count + (delayFirst ? 1 : 0)));
        if (delayFirst)
        {
            // A length in the movie's timescale: 4410 units at a rate of 44100.
            box.u32 ((std::uint32_t) track.rate / 10);
            box.u32 (0xffffffffu); // empty: a tenth of a second of nothing
            box.u32 (0x00010000);
        }
        for (int i = 0; i < count; ++i)
        {
            // Length in the movie's timescale, then start in the media's. Both timescales are the
            // track's rate, so frames go in unchanged, and starting at `priming` skips the
            // encoder's first 1024 frames.
            box.u32 ((std::uint32_t) track.frames);
            box.u32 ((std::uint32_t) AacTrack::priming);
            box.u32 (0x00010000);
        }
        box.close (list);
    }

    /** `stts`, `stsc` and `stsz` of `samples` samples of one size, all in one chunk. */
    void claimingTables (BoxBytes& box, std::int64_t samples, std::uint32_t sampleSize)
    {
        // Each table describes all the samples with a single entry or a single size, so the three
        // take 72 bytes together however large `samples` is. The count goes into 32-bit fields.
        const auto times = box.openFull ("stts");
        box.u32 (1);
        box.u32 ((std::uint32_t) samples);
        box.u32 (AacTrack::framesPerPacket);
        box.close (times);
        const auto chunks = box.openFull ("stsc");
        box.u32 (1);
        // First chunk, samples in each chunk, and the sample description used, counted from 1.
        box.u32 (1);
        box.u32 ((std::uint32_t) samples);
        box.u32 (1);
        box.close (chunks);
        const auto sizes = box.openFull ("stsz");
        // A size other than zero here holds for all samples, and no list of sizes follows.
        box.u32 (sampleSize);
        box.u32 ((std::uint32_t) samples);
        box.close (sizes);
    }

    void sampleDescription (BoxBytes& box, const AacTrack& track, const Mp4Layout& layout)
    {
        const auto descriptions = box.openFull ("stsd");
        box.u32 (1);
        const auto entry = box.open ("mp4a");
        box.zeros (6);
        box.u16 (1); // data reference
        box.zeros (8); // version, revision, vendor
        box.u16 (1); // channels
        box.u16 (16);
        box.u32 (0);
        // 16.16 fixed point: 44100 becomes 0xac440000. The whole part has 16 bits, so a rate has
        // to stay below 65536.
        box.u32 ((std::uint32_t) track.rate << 16);

        const auto esds = box.openFull ("esds");
        constexpr int configSize = 2;
        box.u8 (0x03); // ES descriptor
        // The lengths must agree with the bytes written below: 3 for the id and flags, 2 + 13 for
        // the decoder configuration with its tag and length, 2 + 2 for the codec's own
        // configuration, 3 for the sync layer, 25 in all. Being below 128, each length fits in one
        // byte.
        box.u8 (3 + 2 + 13 + 2 + configSize + 3);
        box.u16 (1);
        box.u8 (0);
        box.u8 (0x04); // decoder configuration
        // The 13 are the two type bytes, three zeros and two 32-bit bit rates; the nested
        // descriptor adds 2 + 2, which makes 17.
        box.u8 (13 + 2 + configSize);
        box.u8 (0x40); // MPEG-4 audio
        box.u8 (0x15); // an audio stream
        box.zeros (3);
        box.u32 (128000);
        box.u32 (128000);
        box.u8 (0x05); // decoder-specific: the AudioSpecificConfig
        box.u8 (configSize);
        box.append (track.config.data(), configSize);
        box.u8 (0x06); // sync layer
        box.u8 (1);
        box.u8 (0x02);
        box.close (esds);
        if (layout.editsInSampleEntry > 0)
            editList (box, track, layout.editsInSampleEntry, false);
        box.close (entry);
        box.close (descriptions);
    }

    void trackHeader (BoxBytes& box, std::uint64_t mediaDuration)
    {
        // Flags 7 mark the track as enabled and as used in the movie and its preview.
        const auto header = box.openFull ("tkhd", 0, 7);
        box.u32 (0);
        box.u32 (0);
        // The same id that fragments name, and one below the next track id in the movie header.
        box.u32 (1); // track id
        box.u32 (0);
        // The field has 32 bits here, so a longer duration is held at the maximum instead of
        // wrapping: 5,000,000 claimed samples last 5,120,000,000 units and are written as
        // 0xffffffff. The media header keeps the full value.
        box.u32 ((std::uint32_t) std::min<std::uint64_t> (mediaDuration, 0xffffffffu));
        box.zeros (8);
        box.u16 (0);
        box.u16 (0);
        box.u16 (0x0100);
        box.u16 (0);
        unityMatrix (box);
        box.u32 (0);
        box.u32 (0);
        box.close (header);
    }

    // With no samples, as in a fragmented file, the tables are present but empty. Without
    // `constantSize`, `samples` may not exceed the number of packets, because each size is read
    // from the packet of the same index.
    void sampleTables (BoxBytes& box, const AacTrack& track, std::int64_t samples, bool constantSize)
    {
        const auto times = box.openFull ("stts");
        box.u32 (samples > 0 ? 1 : 0);
        if (samples > 0)
        {
            box.u32 ((std::uint32_t) samples);
            box.u32 (AacTrack::framesPerPacket);
        }
        box.close (times);
        const auto chunks = box.openFull ("stsc");
        box.u32 (samples > 0 ? 1 : 0);
        if (samples > 0)
        {
            // All samples lie in chunk 1, which is why one chunk offset is enough for the track.
            box.u32 (1);
            box.u32 ((std::uint32_t) samples);
            box.u32 (1);
        }
        box.close (chunks);
        const auto sizes = box.openFull ("stsz");
        if (constantSize)
        {
            box.u32 ((std::uint32_t) track.packets.front().getSize());
            box.u32 ((std::uint32_t) samples);
        }
        else
        {
            // Zero announces a list with one size for each sample.
            box.u32 (0);
            box.u32 ((std::uint32_t) samples);
            for (std::int64_t i = 0; i < samples; ++i)
                box.u32 ((std::uint32_t) track.packets[(size_t) i].getSize());
        }
        box.close (sizes);
    }

    void mediaBox (BoxBytes& box, const AacTrack& track, const Mp4Layout& layout, std::int64_t samples, std::uint64_t mediaDuration,
                   size_t& chunkOffsetAt)
    {
        const auto fragmented = layout.fragmentSamples > 0;
        // A claim can exceed the packets there are, so its sizes cannot be listed from them; the
        // first packet's size then stands for all.
        const auto constantSize = layout.claimedSamples > 0 && layout.claimIn == ClaimPlace::sampleTable && ! fragmented;
        const auto media = box.open ("mdia");
        // Version 1 has 64-bit times and duration, so a claimed duration past 32 bits is written
        // whole.
        const auto mediaHeader = box.openFull ("mdhd", 1);
        box.u64 (0);
        box.u64 (0);
        box.u32 ((std::uint32_t) track.rate);
        box.u64 (mediaDuration);
        // Three letters of five bits, each counted from a = 1: u, n, d are 21, 14, 4, and 21 *
        // 1024 + 14 * 32 + 4 = 0x55c4.
        box.u16 (0x55c4); // "und"
        box.u16 (0);
        box.close (mediaHeader);

        const auto handler = box.openFull ("hdlr");
        box.u32 (0);
        box.tag ("soun");
        box.zeros (12);
        // Twelve letters and the terminating zero.
        box.append ("SoundHandler", 13);
        box.close (handler);

        const auto information = box.open ("minf");
        const auto soundHeader = box.openFull ("smhd");
        box.u32 (0);
        box.close (soundHeader);
        const auto dataInformation = box.open ("dinf");
        const auto references = box.openFull ("dref");
        box.u32 (1);
        // Flag 1 says the media is in this same file, so the box needs no address and closes right
        // after its header.
        box.close (box.openFull ("url ", 0, 1));
        box.close (references);
        box.close (dataInformation);

        const auto table = box.open ("stbl");
        sampleDescription (box, track, layout);
        // A claim elsewhere brings the track's only tables: FFmpeg ignores a second `stsc`.
        if (layout.claimedSamples <= 0 || layout.claimIn == ClaimPlace::sampleTable)
            sampleTables (box, track, samples, constantSize);
        const auto offsets = box.openFull ("stco");
        box.u32 (samples > 0 ? 1 : 0);
        if (samples > 0)
        {
            // Noted before the placeholder goes in. Without samples there is no entry, and the
            // caller's 0 stays to say so.
            chunkOffsetAt = box.size();
            box.u32 (0);
        }
        box.close (offsets);
        if (layout.claimedSamples > 0 && layout.claimIn == ClaimPlace::waveInSampleTable)
        {
            const auto wave = box.open ("wave");
            claimingTables (box, layout.claimedSamples, (std::uint32_t) track.packets.front().getSize());
            box.close (wave);
        }
        if (! layout.sampleTableToTheEnd)
            box.close (table); // else its size stays 0
        // The boxes around the table still get their true sizes, even when the table's own is left
        // at 0.
        box.close (information);
        box.close (media);
    }

    /** The track's boxes; `chunkOffsetAt` gets where the chunk offset is to be written. */
    void trackBox (BoxBytes& box, const AacTrack& track, const Mp4Layout& layout, size_t& chunkOffsetAt)
    {
        const auto fragmented = layout.fragmentSamples > 0;
        const auto claimInTable = layout.claimedSamples > 0 && layout.claimIn == ClaimPlace::sampleTable;
        // Fragments come first: the movie's tables are then empty, whatever is claimed. Otherwise
        // the count is the claim, if it is made in the sample table, or the packets there are.
        const auto samples = fragmented ? 0 : claimInTable ? layout.claimedSamples
                                                           : (std::int64_t) track.packets.size();
        const auto packetSize = (std::uint32_t) track.packets.front().getSize();
        const auto claimedDuration = claimInTable && ! layout.sampleTableToTheEnd;
        // A claim of 1,000,000 samples gives 1,024,000,000 units. A claim made elsewhere, or a
        // table left open to the end, keeps the duration of the real packets: 44 of them last
        // 45,056 units.
        const auto mediaDuration = (std::uint64_t) (claimedDuration ? samples : (std::int64_t) track.packets.size()) * AacTrack::framesPerPacket;

        const auto trak = box.open ("trak");
        if (layout.trackHeader)
            trackHeader (box, mediaDuration);

        if (layout.edits > 0)
        {
            const auto edits = box.open ("edts");
            editList (box, track, layout.edits, layout.delayFirst, layout.editListVersion);
            box.close (edits);
        }

        mediaBox (box, track, layout, samples, mediaDuration, chunkOffsetAt);

        if (layout.claimedSamples > 0 && layout.claimIn == ClaimPlace::trackUserData)
        {
            const auto userData = box.open ("udta");
            claimingTables (box, layout.claimedSamples, packetSize);
            box.close (userData);
        }
        if (layout.editsInUserData > 0)
        {
            const auto userData = box.open ("udta");
            const auto edits = box.open ("edts");
            editList (box, track, layout.editsInUserData, false);
            box.close (edits);
            box.close (userData);
        }
        if (layout.claimedSamples > 0 && layout.claimIn == ClaimPlace::trackMeta)
        {
            // FFmpeg looks for the handler four bytes at a time, and reads boxes from there on.
            const auto meta = box.openFull ("meta");
            // With the version and flags these make 64 bytes, a multiple of four, so a search in
            // steps of four lands on the handler.
            box.zeros (60);
            const auto handler = box.openFull ("hdlr");
            box.u32 (0);
            box.tag ("mdir");
            box.zeros (12);
            box.u8 (0);
            box.close (handler);
            claimingTables (box, layout.claimedSamples, packetSize);
            box.close (meta);
        }
        box.close (trak);
    }
} // namespace

AacTrack encodeAacSine (int frames, int rate)
{
    AacTrack track;
    track.rate = rate;
    track.frames = frames;

    // The encoder's packets come out of an ADTS stream: each behind its seven-byte header.
    MediaFolder media;
    const auto adts = media.file ("sine.aac");
    juce::MemoryBlock stream;
    // When encoding or reading fails the track has its rate and frames but no packets; a stream
    // that does not parse gives a wholly empty track. Either way, empty `packets` is the sign to
    // check.
    if (! writeEncodedSine (adts, "aac", "adts", frames, rate) || ! adts.loadFileAsData (stream))
        return track;
    const auto* bytes = static_cast<const std::uint8_t*> (stream.getData());
    const auto size = stream.getSize();
    for (size_t at = 0; at + 7 <= size;)
    {
        // A frame starts with twelve set bits; anything else means the position is no longer at a
        // frame's start.
        if (bytes[at] != 0xff || (bytes[at + 1] & 0xf0) != 0xf0)
            return {};
        // A 13-bit length, header included, spread over three bytes. For 300 they hold 0, 37 and
        // 4: 37 * 8 + 4 = 300.
        const auto length = (size_t) ((bytes[at + 3] & 0x03) << 11 | bytes[at + 4] << 3 | bytes[at + 5] >> 5);
        // A clear lowest bit means a two-byte CRC follows the seven header bytes.
        const auto headerSize = (bytes[at + 1] & 0x01) != 0 ? 7u : 9u;
        // Keeps the subtraction below from wrapping and the packet inside the stream, and makes
        // `at` advance by at least seven bytes, so the loop ends.
        if (length < headerSize || at + length > size)
            return {};
        if (track.packets.empty())
        {
            // The ADTS header stores the object type less one.
            const auto objectType = (bytes[at + 2] >> 6) + 1;
            const auto rateIndex = (bytes[at + 2] >> 2) & 0x0f;
            const auto channels = (bytes[at + 2] & 0x01) << 2 | bytes[at + 3] >> 6;
            // Five bits of object type, four of rate index, four of channels, three zero. Type 2,
            // index 4 (44100 Hz) and one channel give 0x12 0x08.
            track.config = { (std::uint8_t) (objectType << 3 | rateIndex >> 1), (std::uint8_t) ((rateIndex & 1) << 7 | channels << 3) };
        }
        track.packets.emplace_back (bytes + at + headerSize, length - headerSize);
        at += length;
    }
    return track;
}

// Needs at least one packet unless `compressedHeaderBytes` is set: the sizes come from the first
// packet. The compressed layout does not read the track at all.
juce::MemoryBlock mp4Bytes (const AacTrack& track, const Mp4Layout& layout)
{
    BoxBytes box;
    const auto type = box.open ("ftyp");
    box.tag ("M4A ");
    box.u32 (0);
    for (const auto* brand : { "M4A ", "mp42", "isom", "iso5" })
        box.tag (brand);
    box.close (type);

    if (layout.compressedHeaderBytes > 0)
    {
        juce::MemoryOutputStream compressed;
        {
            // The inner scope matters: the compressor writes out its remaining data when it is
            // destroyed, which has to happen before `compressed` is read.
            juce::GZIPCompressorOutputStream zlib (compressed, 9);
            const std::vector<char> zeros (1 << 20, 0);
            // Feeds the zeros in blocks of 1 MiB, the last one cut to what is left, so a large
            // size needs no buffer of that size.
            for (auto left = layout.compressedHeaderBytes; left > 0; left -= (std::int64_t) zeros.size())
                zlib.write (zeros.data(), (size_t) std::min<std::int64_t> (left, (std::int64_t) zeros.size()));
        }
        const auto movie = box.open ("moov");
        const auto header = box.open ("cmov");
        const auto method = box.open ("dcom");
        box.tag ("zlib");
        box.close (method);
        const auto data = box.open ("cmvd");
        box.u32 ((std::uint64_t) layout.compressedHeaderBytes);
        box.append (compressed.getData(), compressed.getDataSize());
        box.close (data);
        box.close (header);
        box.close (movie);
        box.close (box.open ("mdat"));
        return { box.bytes.data(), box.bytes.size() };
    }

    const auto fragmented = layout.fragmentSamples > 0;
    // Zero means there is nothing to fill in; a real position cannot be 0, as the file type box
    // comes first.
    size_t chunkOffsetAt = 0;
    // FFmpeg gives a track without a header the id -1, which a fragment's unsigned id meets.
    const std::uint32_t trackId = layout.trackHeader ? 1 : 0xffffffffu;
    const auto movie = box.open (layout.movieBox);
    movieHeader (box, track.rate, (std::uint32_t) track.frames);
    trackBox (box, track, layout, chunkOffsetAt);
    if (fragmented)
    {
        const auto extends = box.open ("mvex");
        const auto defaults = box.openFull ("trex");
        box.u32 (trackId);
        box.u32 (1);
        box.u32 (AacTrack::framesPerPacket);
        box.u32 (0);
        box.u32 (0);
        box.close (defaults);
        box.close (extends);
    }
    box.close (movie);

    // Where each fragment starts, and where its data offset is to be written.
    std::vector<std::pair<size_t, size_t>> fragments;
    // A fragmented layout gets at least one fragment, even when `fragments` is 0 or less.
    for (int f = 0; fragmented && f < std::max (layout.fragments, 1); ++f)
    {
        // Every sample of the fragment takes the defaults: its size and duration, no fields
        // of its own, so a claim costs the `trun` nothing.
        const auto fragment = box.open ("moof");
        const auto header = box.openFull ("mfhd");
        box.u32 ((std::uint32_t) f + 1);
        box.close (header);
        const auto trackFragment = box.open ("traf");
        // The flags say that offsets count from the start of this `moof`, and that a default
        // duration and a default size follow, in that order.
        const auto trackHeader = box.openFull ("tfhd", 0, 0x020000 | 0x08 | 0x10);
        box.u32 (trackId);
        box.u32 (AacTrack::framesPerPacket);
        box.u32 ((std::uint32_t) track.packets.front().getSize());
        box.close (trackHeader);
        // Flag 1: the one optional field is the data offset.
        const auto run = box.openFull ("trun", 0, 0x01);
        box.u32 ((std::uint32_t) layout.fragmentSamples);
        fragments.emplace_back (fragment, box.size());
        box.u32 (0);
        box.close (run);
        box.close (trackFragment);
        box.close (fragment);
    }

    const auto data = box.open ("mdat");
    const auto firstPacket = box.size();
    for (const auto& packet : track.packets)
        box.append (packet.getData(), packet.getSize());
    box.close (data);
    if (chunkOffsetAt > 0)
        box.set32 (chunkOffsetAt, (std::uint32_t) firstPacket);
    // Chunk offsets count from the start of the file, these from the fragment's own start. All
    // fragments point at the same first packet: a fragment takes 76 bytes and the `mdat` header 8,
    // so the last gets 84 and the one before it 160.
    for (const auto& [start, dataOffsetAt] : fragments)
        box.set32 (dataOffsetAt, (std::uint32_t) (firstPacket - start));
    return { box.bytes.data(), box.bytes.size() };
}
} // namespace tulo::test
