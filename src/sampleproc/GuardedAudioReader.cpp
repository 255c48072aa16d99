#include "sampleproc/GuardedAudioReader.h"

#include <cstring>

namespace tulo::guardedAudio
{
namespace
{
    // More chunks than any real file carries: a loop bound, not a format rule.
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

    /** Whether the bytes up to the first NUL are whole UTF-8 sequences: the framework's text
        conversion and XML parser read past a sequence cut short by the end. */
    bool isText (const juce::uint8* p, size_t size)
    {
        size_t i = 0;
        while (i < size && p[i] != 0)
        {
            const auto lead = p[i];
            size_t extra = 0;
            if (lead < 0x80)
                extra = 0;
            else if ((lead & 0xe0) == 0xc0 && lead >= 0xc2)
                extra = 1;
            else if ((lead & 0xf0) == 0xe0)
                extra = 2;
            else if ((lead & 0xf8) == 0xf0 && lead <= 0xf4)
                extra = 3;
            else
                return false;
            for (size_t k = 1; k <= extra; ++k)
                if (i + k >= size || (p[i + k] & 0xc0) != 0x80)
                    return false;
            i += extra + 1;
        }
        return true;
    }

    struct Body
    {
        const juce::uint8* bytes;
        size_t size;
    };

    juce::String checkBextText (Body body)
    {
        // The text fields of a broadcast extension: description, originator, its reference,
        // date and time, and the coding history after the fixed part.
        constexpr size_t fields[][2] = { { 0, 256 }, { 256, 32 }, { 288, 32 }, { 320, 10 }, { 330, 8 } };
        for (const auto& field : fields)
            if (field[0] < body.size && ! isText (body.bytes + field[0], std::min (field[1], body.size - field[0])))
                return "its bext chunk holds broken text";
        if (body.size > 602 && ! isText (body.bytes + 602, body.size - 602))
            return "its bext chunk holds broken text";
        return {};
    }

    juce::String checkList (Body body)
    {
        if (body.size < 4)
            return "its LIST chunk is too short";
        const auto* type = reinterpret_cast<const char*> (body.bytes);
        const auto info = named (type, "INFO") || named (type, "info");
        const auto adtl = named (type, "adtl");
        if (! info && ! adtl)
            return {};
        size_t pos = 4;
        while (pos + 8 <= body.size)
        {
            const auto* id = reinterpret_cast<const char*> (body.bytes + pos);
            const auto size = static_cast<size_t> (le32 (body.bytes + pos + 4));
            const auto start = pos + 8;
            if (size > body.size - start)
                return "an entry of its LIST chunk claims more bytes than the chunk holds";
            size_t textFrom = 0;
            if (adtl && (named (id, "labl") || named (id, "note")))
                textFrom = 4;
            else if (adtl && named (id, "ltxt"))
                textFrom = 20;
            if (textFrom > size)
                return "an entry of its LIST chunk is too short";
            if ((info || textFrom > 0) && ! isText (body.bytes + start + textFrom, size - textFrom))
                return "its LIST chunk holds broken text";
            pos = start + size + (size & 1);
        }
        return {};
    }

    juce::String checkWavFormat (Body body)
    {
        if (body.size < 16)
            return "its fmt chunk is too short";
        const auto tag = le16 (body.bytes);
        const auto channels = le16 (body.bytes + 2);
        const auto blockAlign = le16 (body.bytes + 12);
        const auto bits = le16 (body.bytes + 14);
        if (channels < 1 || channels > static_cast<juce::uint32> (maxChannels))
            return "it claims " + juce::String (channels) + " channels";
        if (tag != 1 && tag != 3 && tag != 0xfffe)
            return {}; // Not a framework format: no reader will read its samples.
        if (tag == 0xfffe && body.size < 40)
            return "its extensible fmt chunk is too short";
        const auto pcmBits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
        if ((tag == 3 && bits != 32) || ! pcmBits)
            return "it claims " + juce::String (bits) + " bits per sample";
        if (blockAlign != channels * bits / 8)
            return "its frame size does not match its channels and bits";
        return {};
    }

    juce::String checkWavChunk (const char* id, Body body)
    {
        if (named (id, "fmt "))
            return checkWavFormat (body);
        if (named (id, "smpl"))
        {
            if (body.size < 36)
                return "its smpl chunk is too short";
            if (36 + static_cast<juce::uint64> (le32 (body.bytes + 28)) * 24 > body.size)
                return "its smpl chunk claims more loops than it holds";
        }
        else if (named (id, "cue "))
        {
            if (body.size < 4)
                return "its cue chunk is too short";
            if (4 + static_cast<juce::uint64> (le32 (body.bytes)) * 24 > body.size)
                return "its cue chunk claims more cues than it holds";
        }
        else if (named (id, "bext"))
            return checkBextText (body);
        else if (named (id, "axml") || named (id, "iXML") || named (id, "Trkn"))
        {
            if (! isText (body.bytes, body.size))
                return "its " + idText (id) + " chunk holds broken text";
        }
        else if (named (id, "LIST"))
            return checkList (body);
        else if (named (id, "ds64") && body.size < 28)
            return "its ds64 chunk is too short";
        return {};
    }

    bool parsedByWavReader (const char* id)
    {
        for (const auto* name : { "fmt ", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn", "ds64" })
            if (named (id, name))
                return true;
        return false;
    }

    juce::String checkPascalStrings (Body body, bool marks)
    {
        if (body.size < 2)
            return "its " + juce::String (marks ? "MARK" : "COMT") + " chunk is too short";
        const auto count = be16 (body.bytes);
        size_t pos = 2;
        for (juce::uint32 i = 0; i < count; ++i)
        {
            // A marker: id, position, a counted name padded to even; a comment: time, marker,
            // a 16-bit count and text padded to even.
            const size_t head = marks ? 7 : 8;
            if (pos + head > body.size)
                return "its " + juce::String (marks ? "MARK" : "COMT") + " chunk claims more entries than it holds";
            const size_t length = marks ? body.bytes[pos + 6] : be16 (body.bytes + pos + 6);
            const auto padded = marks ? length + ((length & 1) == 0 ? 1 : 0) : length + (length & 1);
            if (pos + head + length > body.size || ! isText (body.bytes + pos + head, length))
                return "its " + juce::String (marks ? "MARK" : "COMT") + " chunk holds broken text";
            pos += head + padded;
        }
        return {};
    }

    juce::String checkAiffChunk (const char* id, Body body, bool aifc)
    {
        if (named (id, "COMM"))
        {
            if (body.size < 18)
                return "its COMM chunk is too short";
            const auto channels = be16 (body.bytes);
            const auto bits = be16 (body.bytes + 6);
            if (channels < 1 || channels > static_cast<juce::uint32> (maxChannels))
                return "it claims " + juce::String (channels) + " channels";
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                return "it claims " + juce::String (bits) + " bits per sample";
            if (aifc && body.size >= 22)
            {
                const auto* compression = reinterpret_cast<const char*> (body.bytes + 18);
                if ((named (compression, "fl32") || named (compression, "FL32")) && bits != 32)
                    return "it claims " + juce::String (bits) + " bits per float sample";
            }
        }
        else if (named (id, "MARK"))
            return checkPascalStrings (body, true);
        else if (named (id, "COMT"))
            return checkPascalStrings (body, false);
        else if (named (id, "cate") && ! isText (body.bytes, body.size))
            return "its cate chunk holds broken text";
        return {};
    }

    bool parsedByAiffReader (const char* id)
    {
        for (const auto* name : { "FVER", "COMM", "MARK", "COMT", "INST", "basc", "cate" })
            if (named (id, name))
                return true;
        return false;
    }

    /** The ending every refusal of a chunk's text has: such a chunk is skipped, not refused. */
    constexpr const char* brokenText = "holds broken text";

    juce::String walk (juce::InputStream& stream, bool aiff, bool aifc, std::vector<juce::int64>& textToSkip)
    {
        const auto total = stream.getTotalLength();
        juce::int64 pos = 12;
        for (int chunk = 0; chunk < maxChunks && pos + 8 <= total; ++chunk)
        {
            juce::uint8 header[8] {};
            if (! stream.setPosition (pos) || stream.read (header, 8) != 8)
                break;
            const auto* id = reinterpret_cast<const char*> (header);
            const auto size = static_cast<juce::int64> (aiff ? be32 (header + 4) : le32 (header + 4));
            const auto body = pos + 8;
            const auto present = total - body;
            const auto parsed = aiff ? parsedByAiffReader (id) : parsedByWavReader (id);

            if (parsed)
            {
                if (size > present)
                    return "its " + idText (id) + " chunk claims more bytes than the file holds";
                if (size > maxMetadataBytes)
                    return "its " + idText (id) + " chunk is too large";
                juce::MemoryBlock bytes;
                if (stream.readIntoMemoryBlock (bytes, static_cast<ssize_t> (size)) != static_cast<size_t> (size))
                    return "its " + idText (id) + " chunk cannot be read";
                const Body view { static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize() };
                if (auto why = aiff ? checkAiffChunk (id, view, aifc) : checkWavChunk (id, view); why.endsWith (brokenText))
                    textToSkip.push_back (pos);
                else if (why.isNotEmpty())
                    return why;
            }
            else if (size > present)
            {
                break; // Sample data cut short, or trailing bytes: the reader stops here too.
            }

            // AIFF pads to an even address, RIFF to an even size.
            const auto end = body + size;
            pos = aiff ? end + (end & 1) : end + (size & 1);
        }
        return {};
    }

    /** The bytes of a stream with some chunks renamed "JUNK", so that a reader steps over
        them. */
    class ChunksSkipped final : public juce::InputStream
    {
    public:
        ChunksSkipped (std::unique_ptr<juce::InputStream> s, std::vector<juce::int64> ids) : source (std::move (s)), idOffsets (std::move (ids)) {}

        juce::int64 getTotalLength() override { return source->getTotalLength(); }
        bool isExhausted() override { return source->isExhausted(); }
        juce::int64 getPosition() override { return source->getPosition(); }
        bool setPosition (juce::int64 position) override { return source->setPosition (position); }

        int read (void* destination, int maxBytes) override
        {
            const auto start = source->getPosition();
            const auto got = source->read (destination, maxBytes);
            auto* bytes = static_cast<char*> (destination);
            for (const auto offset : idOffsets)
                for (juce::int64 k = 0; k < 4; ++k)
                    if (const auto at = offset + k - start; at >= 0 && at < got)
                        bytes[at] = "JUNK"[k];
            return got;
        }

    private:
        std::unique_ptr<juce::InputStream> source;
        std::vector<juce::int64> idOffsets;
    };
} // namespace

juce::String refusal (juce::InputStream& stream, std::vector<juce::int64>* textToSkip)
{
    const auto start = stream.getPosition();
    juce::String why;

    std::vector<juce::int64> skipped;
    char header[12] {};
    if (stream.setPosition (0) && stream.read (header, 12) == 12)
    {
        const auto riff = named (header, "RIFF") || named (header, "RF64") || named (header, "BW64");
        const auto aiff = named (header, "FORM") && (named (header + 8, "AIFF") || named (header + 8, "AIFC"));
        if (riff && named (header + 8, "WAVE"))
            why = walk (stream, false, false, skipped);
        else if (aiff)
            why = walk (stream, true, named (header + 8, "AIFC"), skipped);
    }
    if (textToSkip != nullptr)
        *textToSkip = std::move (skipped);

    stream.setPosition (start);
    return why;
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
    std::vector<juce::int64> textToSkip;
    if (auto refused = refusal (*stream, &textToSkip); refused.isNotEmpty())
    {
        if (why != nullptr)
            *why = refused;
        return nullptr;
    }
    if (! textToSkip.empty())
        stream = std::make_unique<ChunksSkipped> (std::move (stream), std::move (textToSkip));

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
