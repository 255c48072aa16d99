/*
 * Builds WAV, RF64 and AIFF files in memory and passes them through guardedAudio::createReader
 * with JUCE's WAV and AIFF formats. Three outcomes are told apart: a reader, a refusal with its
 * reason, and neither, which leaves the file to another decoder. Small helpers make the chunk
 * bodies, ChunkFile wraps them in a container with matching sizes, and readThroughTheGuard opens
 * the result. Files meant to be read carry the samples of tone(), so expectTone can compare what
 * comes back with the source.
 */
#include "sampleproc/GuardedAudioReader.h"
#include "sampleproc/ForeignWriters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr int frames = 300;

// A ramp of 40 steps of 1/64, repeated, from -0.3 to about 0.31. It stays well inside full scale,
// so pcm16 can convert it without clamping.
juce::AudioBuffer<float> tone()
{
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, static_cast<float> (i % 40) / 64.0f - 0.3f);
    return buffer;
}

/** Mono 16-bit samples of `tone`, in either byte order. */
juce::MemoryBlock pcm16 (bool bigEndian)
{
    juce::MemoryOutputStream out;
    const auto source = tone();
    for (int i = 0; i < frames; ++i)
    {
        const auto value = static_cast<short> (std::lround (source.getSample (0, i) * 32768.0f));
        if (bigEndian)
            out.writeShortBigEndian (value);
        else
            out.writeShort (value);
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    // Appends the first byte in memory of each int, which is its low byte on a little-endian
    // machine, so the values are meant to be 0 to 255.
    for (const auto value : values)
        block.append (&value, 1);
    return block;
}

// The size is passed in because the UTF-16 texts contain zero bytes, at which a string length
// would stop.
juce::MemoryBlock text (const char* raw, size_t size) { return juce::MemoryBlock (raw, size); }

/** A file of chunks as a writer lays them out: each padded to even, and the outer size (or,
    for RF64, the ds64 chunk's) counting all of them. */
struct ChunkFile
{
    enum class Kind
    {
        riff,
        rf64,
        aiff
    };

    explicit ChunkFile (Kind k) : kind (k) {}

    // Chunks land in the file in the order of the calls, and returning *this lets them be chained.
    // The id must have at least four characters, as four bytes are copied from it.
    ChunkFile& chunk (const char* id, const juce::MemoryBlock& body)
    {
        chunks.write (id, 4);
        if (kind == Kind::aiff)
            chunks.writeIntBigEndian (static_cast<int> (body.getSize()));
        else if (kind == Kind::rf64 && juce::String (id) == "data")
            chunks.writeInt (-1); // the ds64 chunk holds the size
        else
            chunks.writeInt (static_cast<int> (body.getSize()));
        chunks << body;
        // The padding byte is left out of the chunk's own size but is part of chunks, so the outer
        // size counts it.
        if ((body.getSize() & 1) != 0)
            chunks.writeByte (0);
        // Kept for finish, which writes it into the ds64 chunk of an RF64 file.
        if (juce::String (id) == "data")
            dataSize = static_cast<juce::int64> (body.getSize());
        return *this;
    }

    // The header is made last, when the total size is known. It is put in front of a copy, so the
    // collected chunks stay as they were.
    juce::MemoryBlock finish() const
    {
        juce::MemoryOutputStream out;
        if (kind == Kind::aiff)
        {
            out.write ("FORM", 4);
            // The 4 is the form type after the size field; the 8 bytes of "FORM" and the size
            // itself are not counted.
            out.writeIntBigEndian (static_cast<int> (4 + chunks.getDataSize()));
            out.write ("AIFF", 4);
        }
        else if (kind == Kind::riff)
        {
            out.write ("RIFF", 4);
            out.writeInt (static_cast<int> (4 + chunks.getDataSize()));
            out.write ("WAVE", 4);
        }
        else
        {
            out.write ("RF64", 4);
            out.writeInt (-1);
            out.write ("WAVE", 4);
            out.write ("ds64", 4);
            // 28 bytes: three 64-bit numbers for file size, data size and sample count, then a
            // 32-bit table length of zero.
            out.writeInt (28);
            // The 36 is the ds64 chunk itself, 8 of header and 28 of body, which is not part of
            // chunks. With a 24-byte fmt and a 608-byte data chunk the size is 4 + 36 + 632 = 672.
            out.writeInt64 (static_cast<juce::int64> (4 + 36 + chunks.getDataSize()));
            out.writeInt64 (dataSize);
            out.writeInt64 (frames);
            out.writeInt (0);
        }
        out.write (chunks.getData(), chunks.getDataSize());
        return out.getMemoryBlock();
    }

    Kind kind;
    juce::MemoryOutputStream chunks;
    juce::int64 dataSize = 0;
};

// The plain 16-byte fmt body at 44,100 Hz. The defaults give 88200 bytes a second and 2 bytes a
// frame. A tag such as 0xfffe keeps its bits through the cast to short.
juce::MemoryBlock wavFormat (int tag = 1, int bits = 16, int channels = 1)
{
    juce::MemoryOutputStream out;
    out.writeShort (static_cast<short> (tag));
    out.writeShort (static_cast<short> (channels));
    out.writeInt (44100);
    out.writeInt (44100 * channels * bits / 8);
    out.writeShort (static_cast<short> (channels * bits / 8));
    out.writeShort (static_cast<short> (bits));
    return out.getMemoryBlock();
}

/** A sampler chunk with one loop from 10 to 90. */
juce::MemoryBlock sampler (juce::uint32 loops = 1)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < 7; ++i)
        out.writeInt (0);
    // The count is written as asked, but at most one loop record follows, so a large count makes a
    // chunk that claims more than it holds. With one loop the body is 36 + 24 = 60 bytes.
    out.writeInt (static_cast<int> (loops));
    out.writeInt (0);
    for (juce::uint32 i = 0; i < std::min<juce::uint32> (loops, 1); ++i)
    {
        out.writeInt (0);
        out.writeInt (0);
        out.writeInt (10);
        out.writeInt (90);
        out.writeInt (0);
        out.writeInt (0);
    }
    return out.getMemoryBlock();
}

// The 18-byte COMM body of a plain AIFF: one channel, 300 frames, 16 bits and the rate. The frame
// count and depth must match what aiffSound writes.
juce::MemoryBlock aiffCommon()
{
    juce::MemoryOutputStream out;
    out.writeShortBigEndian (1);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian (16);
    // 44,100 Hz as an 80-bit extended number.
    for (const auto byte : { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 })
        out.writeByte (static_cast<char> (byte));
    return out.getMemoryBlock();
}

juce::MemoryBlock aiffSound()
{
    // The two zeros are the offset and block size that open an SSND body, ahead of 600 bytes of
    // big-endian samples.
    juce::MemoryOutputStream out;
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out << pcm16 (true);
    return out.getMemoryBlock();
}

// A null reader with an empty why means the file was not refused, just left for another decoder; a
// refusal fills why.
struct Read
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String why;
};

Read readThroughTheGuard (const juce::MemoryBlock& file)
{
    static juce::WavAudioFormat wav;
    static juce::AiffAudioFormat aiff;
    // The stream keeps its own copy of the bytes, so the reader stays usable after a temporary
    // block passed in by a test has gone.
    std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (file, true);
    Read read;
    read.reader = guardedAudio::createReader (stream, { &wav, &aiff }, &read.why);
    return read;
}

/** The reader gives back every sample of `tone`, to 16-bit rounding. */
void expectTone (juce::AudioFormatReader& reader)
{
    // A failed ASSERT leaves this helper and not the test that called it. The length comes first,
    // as the read below counts on it.
    ASSERT_EQ (reader.lengthInSamples, frames);
    juce::AudioBuffer<float> read (1, frames);
    ASSERT_TRUE (reader.read (&read, 0, frames, 0, true, true));
    const auto source = tone();
    // Rounding to 16 bits is off by at most half a step, so a tolerance of one whole step,
    // 1/32768, leaves room for the float arithmetic.
    for (int i = 0; i < frames; ++i)
        ASSERT_NEAR (read.getSample (0, i), source.getSample (0, i), 1.0f / 32768.0f) << i;
}
} // namespace

TEST (GuardedAudioReader, AnRf64FileIsWalkedPastItsDataChunk)
{
    // The data chunk's own size field is all ones here, so the walk can reach smpl just by taking
    // the size from ds64.
    const auto sound = ChunkFile (ChunkFile::Kind::rf64).chunk ("fmt ", wavFormat()).chunk ("data", pcm16 (false)).chunk ("smpl", sampler()).finish();
    const auto read = readThroughTheGuard (sound);
    ASSERT_NE (read.reader, nullptr) << read.why;
    EXPECT_EQ (read.reader->metadataValues["NumSampleLoops"], "1") << "the chunk after the data is the reader's too";
    EXPECT_EQ (read.reader->metadataValues["Loop0End"], "90");
    expectTone (*read.reader);

    // The same loop count, with the loops missing: the reader would loop over what is not there.
    const auto lying = ChunkFile (ChunkFile::Kind::rf64).chunk ("fmt ", wavFormat()).chunk ("data", pcm16 (false)).chunk ("smpl", sampler (0x7fffffff)).finish();
    // The chunk has a single 24-byte loop record against a claimed 2147483647.
    EXPECT_EQ (readThroughTheGuard (lying).why, "its smpl chunk claims more loops than it holds");
}

TEST (GuardedAudioReader, AFileOfMoreChunksThanTheWalkTakesIsRefused)
{
    // The walk takes 4,096 chunks: fmt, the JUNK chunks and data.
    for (const auto& [junk, refused] : { std::pair { 4094, false }, std::pair { 4095, true } })
    {
        // 4094 JUNK chunks with fmt and data make 4096, exactly the limit; 4095 make 4097, one too
        // many.
        ChunkFile file (ChunkFile::Kind::riff);
        file.chunk ("fmt ", wavFormat());
        for (int i = 0; i < junk; ++i)
            file.chunk ("JUNK", bytes ({ 0, 0 }));
        file.chunk ("data", pcm16 (false));
        const auto read = readThroughTheGuard (file.finish());
        EXPECT_EQ (read.reader == nullptr, refused) << junk;
        EXPECT_EQ (read.why, refused ? "it holds more than 4096 chunks" : "") << junk;
        // The EXPECT above does not stop the test, so the pointer is checked again before it is
        // used.
        if (! refused && read.reader != nullptr)
            expectTone (*read.reader);
    }
}

TEST (GuardedAudioReader, SoundFilesOfSamplesNoFrameworkReaderDecodesAreLeftToAnotherDecoder)
{
    const struct
    {
        const char* what;
        std::function<juce::MemoryBlock()> make;
    } cases[] = {
        { "64-bit float WAV as sox writes it", []
          { return soxFileBytes (SoxLayout::float64Wav, tone(), 44100.0); } },
        { "64-bit float AIFC as sox writes it", []
          { return soxFileBytes (SoxLayout::float64Aifc, tone(), 44100.0); } },
        { "64-bit float extensible WAV", []
          {
              // Makes a 40-byte fmt body: the usual 16 bytes, a 2-byte extension length, and the
              // 22 bytes it counts, which are the valid bits (2), the channel mask (4) and the
              // subformat (16).
              auto format = wavFormat (0xfffe, 64);
              juce::MemoryOutputStream extension;
              extension.writeShort (22);
              extension.writeShort (64);
              extension.writeInt (4);
              for (const auto byte : { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 })
                  extension.writeByte (static_cast<char> (byte));
              format.append (extension.getData(), extension.getDataSize());
              // Silence will do for the sound, 300 mono samples of 8 bytes, because this test
              // looks at how the format is judged and does not compare samples.
              return ChunkFile (ChunkFile::Kind::riff).chunk ("fmt ", format).chunk ("data", juce::MemoryBlock (frames * 8, true)).finish();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = c.make();
        // Reads file in place without a copy, which works because file outlives the stream.
        // readThroughTheGuard opens a stream of its own, so the position this one ends at does not
        // matter.
        juce::MemoryInputStream stream (file, false);
        const auto inspection = guardedAudio::inspectChunks (stream);
        EXPECT_EQ (inspection.refusal, "");
        // inspectChunks names the format that goes unread, while createReader below returns no
        // reader and leaves why empty. Both must agree that this is no refusal.
        EXPECT_NE (inspection.unreadFormat, "");
        const auto read = readThroughTheGuard (file);
        EXPECT_EQ (read.reader, nullptr);
        EXPECT_EQ (read.why, "") << "no refusal: FFmpeg reads these";
    }

    // A hostile chunk is refused whatever the samples are: FFmpeg is no way round it.
    const auto hostile = ChunkFile (ChunkFile::Kind::riff).chunk ("fmt ", wavFormat (3, 64)).chunk ("smpl", sampler (0x7fffffff)).chunk ("data", juce::MemoryBlock (frames * 8, true)).finish();
    // Samples of this format would by themselves leave why empty, so the message shows that the
    // smpl check takes precedence.
    EXPECT_EQ (readThroughTheGuard (hostile).why, "its smpl chunk claims more loops than it holds");
}

TEST (GuardedAudioReader, TextThatIsNotUtf8KeepsItsWordsAndTheChunksAroundIt)
{
    // The expected text for every case, whatever encoding the file holds it in.
    const auto cafe = juce::String::fromUTF8 ("caf\xc3\xa9 kick");
    // "café kick" in the encodings old and Windows tools write.
    const auto latin1 = text ("caf\xe9 kick", 9);
    // 22 bytes: a 2-byte byte order mark, nine characters of 2 bytes, and a 2-byte terminator. The
    // escapes are octal because a hex escape would run on into the letters c, a and f after it.
    const auto utf16le = text ("\377\376c\0a\0f\0\351\0 \0k\0i\0c\0k\0\0\0", 22);
    const auto utf16be = text ("\376\377\0c\0a\0f\0\351\0 \0k\0i\0c\0k\0\0", 22);

    // A LIST body with a single artist entry. The entry's size leaves out its padding: the 9
    // Latin-1 bytes are written as 9 and followed by one zero.
    const auto info = [] (const juce::MemoryBlock& value)
    {
        juce::MemoryOutputStream out;
        out.write ("INFO", 4);
        out.write ("IART", 4);
        out.writeInt (static_cast<int> (value.getSize()));
        out << value;
        if ((value.getSize() & 1) != 0)
            out.writeByte (0);
        return out.getMemoryBlock();
    };
    const auto label = [] (const juce::MemoryBlock& value)
    {
        juce::MemoryOutputStream out;
        out.write ("adtl", 4);
        out.write ("labl", 4);
        // A label's size includes the 4-byte cue number ahead of its text, so the 9 Latin-1 bytes
        // give 13.
        out.writeInt (static_cast<int> (4 + value.getSize()));
        out.writeInt (1);
        out << value;
        if ((value.getSize() & 1) != 0)
            out.writeByte (0);
        return out.getMemoryBlock();
    };
    const auto broadcast = [] (const juce::MemoryBlock& description)
    {
        // The description is the first field of the body, so it is copied to offset 0. The zeros
        // after it end the text and leave the other fields blank.
        juce::MemoryBlock body (602, true);
        body.copyFrom (description.getData(), 0, description.getSize());
        return body;
    };
    // One marker with number 1 at position 20, the offset expected for the AIFF case below.
    const auto marker = [] (const juce::MemoryBlock& name)
    {
        juce::MemoryOutputStream out;
        out.writeShortBigEndian (1);
        out.writeShortBigEndian (1);
        out.writeIntBigEndian (20);
        out.writeByte (static_cast<char> (name.getSize()));
        out << name;
        // The length byte counts towards evenness, so an even name needs the padding: 1 + 9 for
        // the Latin-1 text is already even.
        if ((name.getSize() & 1) == 0)
            out.writeByte (0);
        return out.getMemoryBlock();
    };

    const struct
    {
        // Each row places one text chunk among ordinary ones, and key is the metadata entry under
        // which the reader should give its text.
        const char* what;
        juce::MemoryBlock file;
        const char* key;
    } cases[] = {
        { "INFO in Latin-1", ChunkFile (ChunkFile::Kind::riff).chunk ("fmt ", wavFormat()).chunk ("LIST", info (latin1)).chunk ("data", pcm16 (false)).chunk ("smpl", sampler()).finish(), juce::WavAudioFormat::riffInfoArtist },
        { "INFO in UTF-16, little-endian", ChunkFile (ChunkFile::Kind::riff).chunk ("fmt ", wavFormat()).chunk ("LIST", info (utf16le)).chunk ("data", pcm16 (false)).chunk ("smpl", sampler()).finish(), juce::WavAudioFormat::riffInfoArtist },
        { "INFO in UTF-16, big-endian, in RF64", ChunkFile (ChunkFile::Kind::rf64).chunk ("fmt ", wavFormat()).chunk ("LIST", info (utf16be)).chunk ("data", pcm16 (false)).chunk ("smpl", sampler()).finish(), juce::WavAudioFormat::riffInfoArtist },
        { "a cue label in Latin-1", ChunkFile (ChunkFile::Kind::riff).chunk ("fmt ", wavFormat()).chunk ("LIST", label (latin1)).chunk ("data", pcm16 (false)).chunk ("smpl", sampler()).finish(), "CueLabel0Text" },
        { "a bext description in Latin-1", ChunkFile (ChunkFile::Kind::riff).chunk ("fmt ", wavFormat()).chunk ("bext", broadcast (latin1)).chunk ("data", pcm16 (false)).chunk ("smpl", sampler()).finish(), juce::WavAudioFormat::bwavDescription },
        { "loop text in Latin-1", ChunkFile (ChunkFile::Kind::riff).chunk ("fmt ", wavFormat()).chunk ("Trkn", latin1).chunk ("data", pcm16 (false)).chunk ("smpl", sampler()).finish(), juce::WavAudioFormat::tracktionLoopInfo },
        { "an AIFF marker in Latin-1", ChunkFile (ChunkFile::Kind::aiff).chunk ("COMM", aiffCommon()).chunk ("MARK", marker (latin1)).chunk ("SSND", aiffSound()).finish(), "CueLabel0Text" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryInputStream stream (c.file, false);
        // Exactly one, so the plain fmt, data and smpl chunks must not be counted as rewritten.
        EXPECT_EQ (guardedAudio::inspectChunks (stream).chunksRewritten, 1);

        const auto read = readThroughTheGuard (c.file);
        ASSERT_NE (read.reader, nullptr) << read.why;
        EXPECT_EQ (read.reader->metadataValues[c.key], cafe);
        // The chunks after the rewritten one are read where they are.
        const auto* after = juce::String (c.what).contains ("AIFF") ? "Cue0Offset" : "Loop0End";
        // 90 is the loop end that sampler() writes, in a chunk after the sound in all the WAV and
        // RF64 rows. 20 is the position that marker() stores ahead of the name.
        EXPECT_EQ (read.reader->metadataValues[after], juce::String (juce::String (c.what).contains ("AIFF") ? "20" : "90"));
        // Intact sound shows that changing the text did not shift the samples that follow it.
        expectTone (*read.reader);
    }
}

TEST (GuardedAudioReader, AnAiffCategoryChunkIsReadWithinItsBytes)
{
    // The reader skips four bytes, then looks three bytes into a tag at each 50 bytes, or
    // reads the rest of the file for a chunk shorter than its four.
    const auto category = [] (const char* tags, size_t size)
    {
        // These four zero bytes are the ones the reader skips, so the given tags start right where
        // it begins to look.
        juce::MemoryBlock body (4, true);
        body.append (tags, size);
        return body;
    };
    // A first tag, then a one-byte one at the next tag's place, 50 bytes on.
    juce::MemoryBlock twoTags (50, true);
    // The zeros left after "Drums" end the first tag, and the appended "F" lands at offset 50,
    // where the next tag is looked for. The block is then 51 bytes, with nothing behind that one
    // letter.
    twoTags.copyFrom ("Drums", 0, 5);
    twoTags.append ("F", 1);

    const struct
    {
        const char* what;
        juce::MemoryBlock body;
        const char* tags; // null: whatever the reader makes of them
        bool refused;
    } cases[] = {
        { "a tag of one byte", category ("A", 1), "", false },
        { "a tag of two bytes", category ("Ab", 2), "", false },
        { "a whole tag", category ("Abc", 3), "Abc", false },
        { "a tag cut inside a character", category ("Abc\xc3", 4), nullptr, false },
        { "a one-byte tag after the first", category (static_cast<const char*> (twoTags.getData()), twoTags.getSize()), "Drums", false },
        { "shorter than its count", juce::MemoryBlock ("\0\0", 2), "", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The sound chunk comes straight after cate, so a reader that looked beyond the tags would
        // be looking at other chunks' bytes.
        const auto file = ChunkFile (ChunkFile::Kind::aiff).chunk ("COMM", aiffCommon()).chunk ("cate", c.body).chunk ("SSND", aiffSound()).finish();
        const auto read = readThroughTheGuard (file);
        if (c.refused)
        {
            EXPECT_EQ (read.why, "its cate chunk is too short");
            // A refused file has no reader, so the checks below do not apply to it.
            continue;
        }
        ASSERT_NE (read.reader, nullptr) << read.why;
        // The row cut inside a character sets no expected text; it still has to open and give back
        // its sound.
        if (c.tags != nullptr)
        {
            EXPECT_EQ (read.reader->metadataValues[juce::AiffAudioFormat::appleTag], juce::String (c.tags));
        }
        expectTone (*read.reader);
    }
}
