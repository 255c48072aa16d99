#include "sampleproc/GuardedAudioReader.h"

#include "sampleproc/ChunkText.h"
#include "sampleproc/SplicedInputStream.h"

#include <cstring>
#include <optional>

namespace tulo::guardedAudio
{
namespace
{
    // More chunks than any real file carries: a file with more is refused, as a reader would
    // go on parsing what a walk that stopped had not seen.
    constexpr int maxChunks = 4096;
    constexpr double maxSampleRate = 768000.0;

    bool named (const char* id, const char* name)
    {
        return std::memcmp (id, name, 4) == 0;
    }

    juce::String idText (const char* id)
    {
        juce::String text;
        for (int i = 0; i < 4; ++i)
            text += (id[i] >= 0x20 && id[i] < 0x7f) ? juce::String::charToString (id[i]) : juce::String ("?");
        return text.trimEnd();
    }

    juce::uint32 le32 (const juce::uint8* p)
    {
        return static_cast<juce::uint32> (p[0]) | (static_cast<juce::uint32> (p[1]) << 8) | (static_cast<juce::uint32> (p[2]) << 16)
               | (static_cast<juce::uint32> (p[3]) << 24);
    }

    juce::uint64 le64 (const juce::uint8* p)
    {
        return static_cast<juce::uint64> (le32 (p)) | (static_cast<juce::uint64> (le32 (p + 4)) << 32);
    }

    juce::uint32 le16 (const juce::uint8* p)
    {
        return static_cast<juce::uint32> (p[0]) | (static_cast<juce::uint32> (p[1]) << 8);
    }

    juce::uint32 be32 (const juce::uint8* p)
    {
        return (static_cast<juce::uint32> (p[0]) << 24) | (static_cast<juce::uint32> (p[1]) << 16) | (static_cast<juce::uint32> (p[2]) << 8)
               | static_cast<juce::uint32> (p[3]);
    }

    juce::uint32 be16 (const juce::uint8* p)
    {
        return (static_cast<juce::uint32> (p[0]) << 8) | static_cast<juce::uint32> (p[1]);
    }

    bool isText (const juce::uint8* p, size_t size)
    {
        return chunkText::isUtf8 (p, size);
    }

    struct Body
    {
        const juce::uint8* bytes;
        size_t size;
    };

    /** What the walk makes of one chunk. */
    enum class Verdict
    {
        sound,
        rewritten, // sound once rewritten (text that is not UTF-8, tags read past): shown rewritten
        unreadFormat, // sound, but its samples are a kind no framework reader decodes
        refused
    };

    struct Check
    {
        Verdict verdict = Verdict::sound;
        juce::String why;
    };

    Check refuse (const juce::String& why) { return { Verdict::refused, why }; }

    /** A chunk's text, once its layout is known sound: broken or not. */
    Check textCheck (bool whole) { return whole ? Check {} : Check { Verdict::rewritten, {} }; }

    Check checkBextText (Body body)
    {
        // The text fields of a broadcast extension: description, originator, its reference,
        // date and time, and the coding history after the fixed part.
        constexpr size_t fields[][2] = { { 0, 256 }, { 256, 32 }, { 288, 32 }, { 320, 10 }, { 330, 8 } };
        auto whole = true;
        for (const auto& field : fields)
            if (field[0] < body.size && ! isText (body.bytes + field[0], std::min (field[1], body.size - field[0])))
                whole = false;
        if (body.size > 602 && ! isText (body.bytes + 602, body.size - 602))
            whole = false;
        return textCheck (whole);
    }

    Check checkList (Body body)
    {
        if (body.size < 4)
            return refuse ("its LIST chunk is too short");
        const auto* type = reinterpret_cast<const char*> (body.bytes);
        const auto info = named (type, "INFO") || named (type, "info");
        const auto adtl = named (type, "adtl");
        if (! info && ! adtl)
            return {};
        auto whole = true;
        size_t pos = 4;
        while (pos + 8 <= body.size)
        {
            const auto* id = reinterpret_cast<const char*> (body.bytes + pos);
            const auto size = static_cast<size_t> (le32 (body.bytes + pos + 4));
            const auto start = pos + 8;
            if (size > body.size - start)
                return refuse ("an entry of its LIST chunk claims more bytes than the chunk holds");
            size_t textFrom = 0;
            if (adtl && (named (id, "labl") || named (id, "note")))
                textFrom = 4;
            else if (adtl && named (id, "ltxt"))
                textFrom = 20;
            if (textFrom > size)
                return refuse ("an entry of its LIST chunk is too short");
            if ((info || textFrom > 0) && ! isText (body.bytes + start + textFrom, size - textFrom))
                whole = false;
            pos = start + size + (size & 1);
        }
        // The reader reads an entry header from what is left, running into the next chunk: only
        // zeros there name no entry it parses.
        for (; adtl && pos < body.size; ++pos)
            if (body.bytes[pos] != 0)
                return refuse ("its LIST chunk ends inside an entry");
        return textCheck (whole);
    }

    /** The sub-format of an extensible fmt chunk is a GUID whose first two bytes are the plain
        format tag: 1 PCM, 3 IEEE float. */
    juce::uint32 plainTag (Body body)
    {
        const auto tag = le16 (body.bytes);
        return tag == 0xfffe ? le16 (body.bytes + 24) : tag;
    }

    Check checkWavFormat (Body body)
    {
        if (body.size < 16)
            return refuse ("its fmt chunk is too short");
        const auto tag = le16 (body.bytes);
        const auto channels = le16 (body.bytes + 2);
        const auto blockAlign = le16 (body.bytes + 12);
        const auto bits = le16 (body.bytes + 14);
        if (channels < 1 || channels > static_cast<juce::uint32> (maxChannels))
            return refuse ("it claims " + juce::String (channels) + " channels");
        if (tag != 1 && tag != 3 && tag != 0xfffe)
            return {}; // Not a framework format: no reader will read its samples.
        if (tag == 0xfffe && body.size < 40)
            return refuse ("its extensible fmt chunk is too short");
        const auto frameMatches = blockAlign == channels * bits / 8;
        // 64-bit float is sound audio that the framework's reader does not decode.
        if (plainTag (body) == 3 && bits == 64 && frameMatches)
            return { Verdict::unreadFormat, "its samples are 64-bit floating point" };
        const auto pcmBits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
        if ((tag == 3 && bits != 32) || ! pcmBits)
            return refuse ("it claims " + juce::String (bits) + " bits per sample");
        if (! frameMatches)
            return refuse ("its frame size does not match its channels and bits");
        return {};
    }

    Check checkWavChunk (const char* id, Body body)
    {
        if (named (id, "fmt "))
            return checkWavFormat (body);
        if (named (id, "smpl"))
        {
            if (body.size < 36)
                return refuse ("its smpl chunk is too short");
            if (36 + static_cast<juce::uint64> (le32 (body.bytes + 28)) * 24 > body.size)
                return refuse ("its smpl chunk claims more loops than it holds");
        }
        else if (named (id, "cue "))
        {
            if (body.size < 4)
                return refuse ("its cue chunk is too short");
            if (4 + static_cast<juce::uint64> (le32 (body.bytes)) * 24 > body.size)
                return refuse ("its cue chunk claims more cues than it holds");
        }
        else if (named (id, "bext"))
            return checkBextText (body);
        else if (named (id, "axml") || named (id, "iXML") || named (id, "Trkn"))
            return textCheck (isText (body.bytes, body.size));
        else if (named (id, "LIST"))
            return checkList (body);
        else if (named (id, "ds64") && body.size < 28)
            return refuse ("its ds64 chunk is too short");
        return {};
    }

    bool parsedByWavReader (const char* id)
    {
        for (const auto* name : { "fmt ", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn", "ds64" })
            if (named (id, name))
                return true;
        return false;
    }

    Check checkPascalStrings (Body body, bool marks)
    {
        const juce::String chunk = marks ? "MARK" : "COMT";
        if (body.size < 2)
            return refuse ("its " + chunk + " chunk is too short");
        const auto count = be16 (body.bytes);
        auto whole = true;
        size_t pos = 2;
        for (juce::uint32 i = 0; i < count; ++i)
        {
            // A marker: id, position, a counted name padded to even; a comment: time, marker,
            // a 16-bit count and text padded to even.
            const size_t head = marks ? 7 : 8;
            if (pos + head > body.size)
                return refuse ("its " + chunk + " chunk claims more entries than it holds");
            const size_t length = marks ? body.bytes[pos + 6] : be16 (body.bytes + pos + 6);
            const auto padded = marks ? length + ((length & 1) == 0 ? 1 : 0) : length + (length & 1);
            if (pos + head + length > body.size)
                return refuse ("its " + chunk + " chunk claims more text than it holds");
            if (! isText (body.bytes + pos + head, length))
                whole = false;
            pos += head + padded;
        }
        return textCheck (whole);
    }

    /** The sample kinds the framework's AIFF reader decodes; it reads no sample of any other. */
    bool readByFramework (const char* compression)
    {
        for (const auto* name : { "NONE", "twos", "sowt", "fl32", "FL32" })
            if (named (compression, name))
                return true;
        return false;
    }

    Check checkAiffChunk (const char* id, Body body, bool aifc)
    {
        if (named (id, "COMM"))
        {
            if (body.size < 18)
                return refuse ("its COMM chunk is too short");
            const auto channels = be16 (body.bytes);
            const auto bits = be16 (body.bytes + 6);
            if (channels < 1 || channels > static_cast<juce::uint32> (maxChannels))
                return refuse ("it claims " + juce::String (channels) + " channels");
            if (aifc && body.size >= 22)
            {
                const auto* compression = reinterpret_cast<const char*> (body.bytes + 18);
                if (! readByFramework (compression))
                    return { Verdict::unreadFormat, "its samples are " + idText (compression) };
                if ((named (compression, "fl32") || named (compression, "FL32")) && bits != 32)
                    return refuse ("it claims " + juce::String (bits) + " bits per float sample");
            }
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                return refuse ("it claims " + juce::String (bits) + " bits per sample");
        }
        else if (named (id, "MARK"))
            return checkPascalStrings (body, true);
        else if (named (id, "COMT"))
            return checkPascalStrings (body, false);
        else if (named (id, "cate"))
        {
            // The reader takes four bytes off the front as a count it skips (reading the rest
            // of the file for a shorter chunk), then looks three bytes into each tag whatever
            // is left: the chunk is shown to it with zeros after its tags.
            if (body.size < 4)
                return refuse ("its cate chunk is too short");
            return { Verdict::rewritten, {} };
        }
        return {};
    }

    bool parsedByAiffReader (const char* id)
    {
        for (const auto* name : { "FVER", "COMM", "MARK", "COMT", "INST", "basc", "cate" })
            if (named (id, name))
                return true;
        return false;
    }

    enum class Container
    {
        riff,
        rf64, // RF64 and BW64: 64-bit sizes in a ds64 chunk
        aiff,
        aifc
    };

    /** A chunk a reader is shown rewritten: where it lies and what it holds. */
    struct RewrittenChunk
    {
        juce::int64 offset = 0;
        juce::int64 length = 0; // header, body and padding
        char id[4] {};
        juce::MemoryBlock body;
    };

    struct Findings
    {
        juce::String refusal;
        juce::String unreadFormat;
        std::vector<RewrittenChunk> rewrites;
    };

    /** Where the chunk after the one at `pos` begins: AIFF pads to an even address, RIFF to
        an even size. */
    juce::int64 nextChunk (juce::int64 pos, juce::int64 size, bool aiff)
    {
        const auto chunkEnd = pos + 8 + size;
        return aiff ? chunkEnd + (chunkEnd & 1) : chunkEnd + (size & 1);
    }

    /** Walks every chunk the framework's reader for the container will parse, exactly as it
        steps: up to the end the outer chunk claims (the ds64 chunk's for RF64) or the bytes'
        end, an RF64 data chunk by the 64-bit size its ds64 chunk gives it. */
    Findings walk (juce::InputStream& stream, Container container)
    {
        Findings found;
        const auto aiff = container == Container::aiff || container == Container::aifc;
        const auto total = stream.getTotalLength();

        juce::uint8 head[36] {};
        const auto headBytes = stream.setPosition (0) ? stream.read (head, sizeof (head)) : 0;
        if (headBytes < 12)
            return found;

        juce::uint64 end = 0;
        juce::int64 rf64DataSize = 0;
        switch (container)
        {
            case Container::riff:
                end = static_cast<juce::uint64> (le32 (head + 4)) + 8;
                break;
            case Container::aiff:
            case Container::aifc:
                // The reader takes the FORM size as signed.
                end = static_cast<juce::uint64> (std::max<juce::int64> (0, 8 + static_cast<juce::int32> (be32 (head + 4))));
                break;
            case Container::rf64:
                // Without a ds64 chunk first, the reader parses nothing.
                if (headBytes < 36 || ! named (reinterpret_cast<const char*> (head + 12), "ds64"))
                    return found;
                end = le64 (head + 20) + 8;
                rf64DataSize = static_cast<juce::int64> (le64 (head + 28));
                break;
        }
        const auto limit = static_cast<juce::int64> (std::min<juce::uint64> (end, static_cast<juce::uint64> (std::max<juce::int64> (total, 0))));

        juce::int64 pos = 12;
        for (int chunk = 0; pos < limit; ++chunk)
        {
            if (chunk == maxChunks)
            {
                found.refusal = "it holds more than " + juce::String (maxChunks) + " chunks";
                return found;
            }
            // A header cut short by the end reads as zeros, which no reader parses.
            juce::uint8 header[8] {};
            if (pos + 8 > total || ! stream.setPosition (pos) || stream.read (header, 8) != 8)
                break;
            const auto* id = reinterpret_cast<const char*> (header);
            auto size = static_cast<juce::int64> (aiff ? be32 (header + 4) : le32 (header + 4));
            if (container == Container::rf64 && named (id, "data") && rf64DataSize > 0)
                size = rf64DataSize;
            const auto body = pos + 8;
            const auto present = total - body;
            const auto parsed = aiff ? parsedByAiffReader (id) : parsedByWavReader (id);

            if (parsed)
            {
                if (size > present)
                {
                    found.refusal = "its " + idText (id) + " chunk claims more bytes than the file holds";
                    return found;
                }
                if (size > maxMetadataBytes)
                {
                    found.refusal = "its " + idText (id) + " chunk is too large";
                    return found;
                }
                juce::MemoryBlock bytes;
                if (stream.readIntoMemoryBlock (bytes, static_cast<ssize_t> (size)) != static_cast<size_t> (size))
                {
                    found.refusal = "its " + idText (id) + " chunk cannot be read";
                    return found;
                }
                const Body view { static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize() };
                const auto check = aiff ? checkAiffChunk (id, view, container == Container::aifc) : checkWavChunk (id, view);
                switch (check.verdict)
                {
                    case Verdict::sound:
                        break;
                    case Verdict::refused:
                        found.refusal = check.why;
                        return found;
                    case Verdict::unreadFormat:
                        found.unreadFormat = check.why;
                        break;
                    case Verdict::rewritten:
                    {
                        RewrittenChunk text;
                        text.offset = pos;
                        text.length = std::min (nextChunk (pos, size, aiff), total) - pos;
                        std::memcpy (text.id, id, 4);
                        text.body = std::move (bytes);
                        found.rewrites.push_back (std::move (text));
                        break;
                    }
                }
            }
            else if (size > present)
            {
                break; // Sample data cut short, or trailing bytes: the reader seeks past the end and stops.
            }
            pos = nextChunk (pos, size, aiff);
        }
        return found;
    }

    std::optional<Container> containerOf (const char* header)
    {
        if ((named (header, "RIFF")) && named (header + 8, "WAVE"))
            return Container::riff;
        if ((named (header, "RF64") || named (header, "BW64")) && named (header + 8, "WAVE"))
            return Container::rf64;
        if (named (header, "FORM") && named (header + 8, "AIFF"))
            return Container::aiff;
        if (named (header, "FORM") && named (header + 8, "AIFC"))
            return Container::aifc;
        return std::nullopt;
    }

    Findings inspect (juce::InputStream& stream)
    {
        const auto start = stream.getPosition();
        Findings found;
        char header[12] {};
        if (stream.setPosition (0) && stream.read (header, 12) == 12)
            if (const auto container = containerOf (header))
                found = walk (stream, *container);
        stream.setPosition (start);
        return found;
    }

    void putBigEndian32 (juce::uint8* p, juce::uint32 value)
    {
        p[0] = static_cast<juce::uint8> (value >> 24);
        p[1] = static_cast<juce::uint8> (value >> 16);
        p[2] = static_cast<juce::uint8> (value >> 8);
        p[3] = static_cast<juce::uint8> (value);
    }

    void putLittleEndian (juce::uint8* p, juce::uint64 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            p[i] = static_cast<juce::uint8> (value >> (8 * i));
    }

    /** The stream with every chunk that needs it rewritten (text as UTF-8; a chunk whose
        layout cannot be kept is renamed JUNK, which a reader skips), and the outer size grown
        by what the rewrites added, so the reader still walks to the same chunks. */
    std::unique_ptr<juce::InputStream> withChunksRewritten (std::unique_ptr<juce::InputStream> stream, Findings& found, bool aiff)
    {
        std::vector<SplicedInputStream::Splice> splices;
        juce::int64 grown = 0;
        for (auto& text : found.rewrites)
        {
            auto body = chunkText::repairedBody (text.id, static_cast<const juce::uint8*> (text.body.getData()), text.body.getSize(), aiff);
            juce::MemoryOutputStream chunk;
            chunk.write (body.has_value() ? text.id : "JUNK", 4);
            const auto& kept = body.has_value() ? *body : text.body;
            if (aiff)
                chunk.writeIntBigEndian (static_cast<int> (kept.getSize()));
            else
                chunk.writeInt (static_cast<int> (kept.getSize()));
            chunk.write (kept.getData(), kept.getSize());
            const auto keptSize = static_cast<juce::int64> (kept.getSize());
            while (static_cast<juce::int64> (chunk.getDataSize()) < nextChunk (text.offset, keptSize, aiff) - text.offset)
                chunk.writeByte (0);
            grown += static_cast<juce::int64> (chunk.getDataSize()) - text.length;
            splices.push_back ({ text.offset, text.length, chunk.getMemoryBlock() });
        }

        juce::uint8 head[36] {};
        const auto headBytes = stream->setPosition (0) ? stream->read (head, sizeof (head)) : 0;
        if (grown != 0 && headBytes >= 12)
        {
            // The outer size grows with the chunks inside it, so that a reader walks to the
            // same chunks as before.
            const auto rf64 = named (reinterpret_cast<const char*> (head), "RF64") || named (reinterpret_cast<const char*> (head), "BW64");
            if (rf64 && headBytes >= 36)
            {
                putLittleEndian (head + 20, le64 (head + 20) + static_cast<juce::uint64> (grown), 8);
                splices.push_back ({ 20, 8, juce::MemoryBlock (head + 20, 8) });
            }
            else if (! rf64)
            {
                // The AIFF reader takes its FORM size as signed.
                const auto size = aiff ? be32 (head + 4) : le32 (head + 4);
                const auto grownSize = static_cast<juce::uint32> (
                    juce::jlimit<juce::int64> (0, aiff ? 0x7fffffffll : 0xffffffffll, static_cast<juce::int64> (size) + grown));
                if (aiff)
                    putBigEndian32 (head + 4, grownSize);
                else
                    putLittleEndian (head + 4, grownSize, 4);
                splices.push_back ({ 4, 4, juce::MemoryBlock (head + 4, 4) });
            }
        }
        stream->setPosition (0);
        return std::make_unique<SplicedInputStream> (std::move (stream), std::move (splices));
    }
} // namespace

Inspection inspectChunks (juce::InputStream& stream)
{
    const auto found = inspect (stream);
    Inspection inspection;
    inspection.refusal = found.refusal;
    inspection.unreadFormat = found.unreadFormat;
    inspection.chunksRewritten = static_cast<int> (found.rewrites.size());
    return inspection;
}

bool isUncompressed (const juce::AudioFormat& format)
{
    return format.getFormatName() == "WAV file" || format.getFormatName() == "AIFF file";
}

std::unique_ptr<juce::AudioFormatReader> createReader (std::unique_ptr<juce::InputStream>& stream, const std::vector<juce::AudioFormat*>& formats,
                                                       juce::String* why)
{
    if (why != nullptr)
        why->clear();
    if (stream == nullptr)
        return nullptr;
    auto found = inspect (*stream);
    if (found.refusal.isNotEmpty())
    {
        if (why != nullptr)
            *why = found.refusal;
        return nullptr;
    }
    // Sound bytes whose samples no framework reader decodes are left to another decoder.
    if (found.unreadFormat.isNotEmpty())
        return nullptr;

    if (! found.rewrites.empty())
    {
        char header[12] {};
        const auto aiff = stream->setPosition (0) && stream->read (header, 12) == 12 && named (header, "FORM");
        stream = withChunksRewritten (std::move (stream), found, aiff);
    }

    for (auto* format : formats)
    {
        if (format == nullptr || ! isUncompressed (*format))
            continue;
        if (! stream->setPosition (0))
            return nullptr;
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.get(), false));
        if (reader == nullptr)
            continue;
        // From here the reader owns the stream, believable or not.
        stream.release();
        if (reader->sampleRate > 0.0 && reader->sampleRate <= maxSampleRate && reader->numChannels >= 1
            && reader->numChannels <= static_cast<unsigned int> (maxChannels))
            return reader;
        if (why != nullptr)
            *why = "its header claims an impossible rate or channel count";
        return nullptr;
    }
    return nullptr;
}
} // namespace tulo::guardedAudio
