/*
 * Rewrites the body of a metadata chunk so that its text is UTF-8. `repairedBody` picks a routine
 * by chunk id; that routine walks the chunk's layout, copies the binary parts and passes each text
 * through `decode` and then `fitted`. Text can change its byte length on the way, so counts and
 * padding are written from the new text, while the read position moves by the old lengths. The
 * routines themselves do not check for the first bytes they read: `repairedBody` tests the minimum
 * size of lists, markers and comments before calling them.
 */
#include "sampleproc/ChunkText.h"

#include <cstring>
#include <vector>

namespace tulo::chunkText
{
namespace
{
    // Compares exactly four bytes, so the id needs no terminator but must have four readable
    // bytes.
    bool named (const juce::uint8* id, const char* name)
    {
        return std::memcmp (id, name, 4) == 0;
    }

    juce::uint32 le32 (const juce::uint8* p)
    {
        return static_cast<juce::uint32> (p[0]) | (static_cast<juce::uint32> (p[1]) << 8) | (static_cast<juce::uint32> (p[2]) << 16)
               | (static_cast<juce::uint32> (p[3]) << 24);
    }

    juce::uint32 be16 (const juce::uint8* p)
    {
        return (static_cast<juce::uint32> (p[0]) << 8) | static_cast<juce::uint32> (p[1]);
    }

    // Adds the zero that the UTF-32 pointer needs to find its end, so the caller's vector is
    // changed.
    juce::String fromCodePoints (std::vector<juce::juce_wchar>& points)
    {
        points.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (points.data()));
    }

    juce::String fromUtf16 (const juce::uint8* p, size_t size, bool bigEndian)
    {
        std::vector<juce::juce_wchar> points;
        points.reserve (size / 2);
        const auto unitAt = [p, bigEndian] (size_t i)
        {
            return bigEndian ? (static_cast<juce::uint32> (p[i]) << 8) | p[i + 1] : (static_cast<juce::uint32> (p[i + 1]) << 8) | p[i];
        };
        // Steps by whole two-byte units; an odd last byte is ignored.
        for (size_t i = 0; i + 1 < size; i += 2)
        {
            const auto unit = unitAt (i);
            if (unit == 0)
                break;
            if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < size)
            {
                const auto low = unitAt (i + 2);
                if (low >= 0xdc00 && low < 0xe000)
                {
                    // Each half of the pair carries ten bits: d83d and de00 give 0x10000 + 0xf400
                    // + 0x200 = 0x1f600.
                    points.push_back (static_cast<juce::juce_wchar> (0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00)));
                    // Together with the loop's own step this passes both halves.
                    i += 2;
                    continue;
                }
            }
            // A half of a pair on its own stands for nothing: it shows as the replacement mark.
            points.push_back (unit >= 0xd800 && unit < 0xe000 ? 0xfffd : static_cast<juce::juce_wchar> (unit));
        }
        return fromCodePoints (points);
    }

    /** The text's UTF-8 bytes, cut back to a whole character when they would not fit `room`. */
    std::string fitted (const juce::String& text, size_t room)
    {
        std::string bytes (text.toRawUTF8());
        if (bytes.size() <= room)
            return bytes;
        auto cut = room;
        // `bytes[cut]` is the first byte to be dropped. While it is a continuation byte, its
        // character began earlier and must go as a whole: c3 a9 c3 a9 with room for 3 is cut to 2,
        // leaving one complete character.
        while (cut > 0 && (static_cast<juce::uint8> (bytes[cut]) & 0xc0) == 0x80)
            --cut;
        bytes.resize (cut);
        return bytes;
    }

    void writeText (juce::MemoryOutputStream& out, const std::string& bytes)
    {
        out.write (bytes.data(), bytes.size());
        out.writeByte (0);
    }

    void writeEntry (juce::MemoryOutputStream& out, const juce::uint8* id, const juce::MemoryBlock& entry)
    {
        out.write (id, 4);
        // The size leaves out the padding byte written below, unlike in `infoList`, where the
        // padding is counted.
        out.writeInt (static_cast<int> (entry.getSize()));
        out.write (entry.getData(), entry.getSize());
        if ((entry.getSize() & 1) != 0)
            out.writeByte (0);
    }

    /** An INFO list: each value becomes UTF-8 ended by a NUL and padded to an even size that
        its length counts, as the framework's reader (which skips no padding) expects. */
    juce::MemoryBlock infoList (const juce::uint8* body, size_t size)
    {
        juce::MemoryOutputStream out;
        out.write (body, 4);
        for (size_t pos = 4; pos + 8 <= size;)
        {
            const auto* id = body + pos;
            const auto length = static_cast<size_t> (le32 (body + pos + 4));
            const auto start = pos + 8;
            // Compared by subtraction, which cannot wrap because the loop condition keeps `start`
            // within `size`. An entry running past the end stops the walk, and the entries before
            // it are kept.
            if (length > size - start)
                break;
            auto value = fitted (decode (body + start, length), 0xfffffff0);
            value.push_back ('\0');
            // A single Latin-1 e9 becomes c3 a9, the NUL makes three bytes, and a second NUL
            // brings the counted size to 4.
            if ((value.size() & 1) != 0)
                value.push_back ('\0');
            out.write (id, 4);
            out.writeInt (static_cast<int> (value.size()));
            out.write (value.data(), value.size());
            // Moves by the length in the source, with its own padding byte, not by the length just
            // written.
            pos = start + length + (length & 1);
        }
        return out.getMemoryBlock();
    }

    /** An adtl list: the text of each label, note and labelled region after its fixed part. */
    juce::MemoryBlock adtlList (const juce::uint8* body, size_t size)
    {
        juce::MemoryOutputStream out;
        out.write (body, 4);
        for (size_t pos = 4; pos + 8 <= size;)
        {
            const auto* id = body + pos;
            const auto length = static_cast<size_t> (le32 (body + pos + 4));
            const auto start = pos + 8;
            if (length > size - start)
                break;
            // The bytes before the text are binary and are copied as they are. Zero marks an entry
            // with no known text.
            size_t fixed = 0;
            if (named (id, "labl") || named (id, "note"))
                fixed = 4;
            else if (named (id, "ltxt"))
                fixed = 20;

            // Built apart because the entry's size goes out ahead of it and is known only once the
            // text is converted.
            juce::MemoryOutputStream entry;
            if (fixed > 0 && length >= fixed)
            {
                entry.write (body + start, fixed);
                writeText (entry, fitted (decode (body + start + fixed, length - fixed), 0xfffffff0));
            }
            else
            {
                // Entries of other kinds, or too short for their fixed part, pass through byte for
                // byte.
                entry.write (body + start, length);
            }
            writeEntry (out, id, entry.getMemoryBlock());
            pos = start + length + (length & 1);
        }
        return out.getMemoryBlock();
    }

    /** A broadcast extension: its fixed text fields stay their size (a text cut back to a whole
        character where UTF-8 needs more bytes), the coding history after them grows. */
    juce::MemoryBlock bext (const juce::uint8* body, size_t size)
    {
        // Each pair is the offset and size of a text field.
        constexpr size_t fields[][2] = { { 0, 256 }, { 256, 32 }, { 288, 32 }, { 320, 10 }, { 330, 8 } };
        constexpr size_t historyStart = 602;

        // Starts from a copy so that the bytes from 338 up to the history, which no field covers,
        // stay unchanged.
        juce::MemoryBlock repaired (body, std::min (size, historyStart));
        auto* bytes = static_cast<juce::uint8*> (repaired.getData());
        for (const auto& field : fields)
        {
            if (field[0] >= size)
                continue;
            // A short body can end inside a field: with 300 bytes, the field at 288 has room for
            // 12.
            const auto room = std::min (field[1], size - field[0]);
            const auto text = fitted (decode (body + field[0], room), room);
            // Zeroed first so that no old bytes remain behind a shorter text. A text that fills
            // its field has no NUL after it.
            std::memset (bytes + field[0], 0, room);
            std::memcpy (bytes + field[0], text.data(), text.size());
        }
        if (size > historyStart)
        {
            const auto history = fitted (decode (body + historyStart, size - historyStart), 0xfffffff0);
            repaired.append (history.data(), history.size());
            repaired.append ("", 1);
        }
        return repaired;
    }

    /** MARK: each marker's counted name, at most 255 bytes, padded so that count and name
        together are even. COMT: each comment's text after its 16-bit count, padded to even. */
    juce::MemoryBlock countedNames (const juce::uint8* body, size_t size, bool marks)
    {
        juce::MemoryOutputStream out;
        const auto count = be16 (body);
        out.write (body, 2);
        size_t pos = 2;
        // The bytes in front of each text, its count included: six and a one-byte count for a
        // marker, six and a two-byte count for a comment.
        const size_t head = marks ? 7 : 8;
        for (juce::uint32 i = 0; i < count && pos + head <= size; ++i)
        {
            const size_t length = marks ? body[pos + 6] : be16 (body + pos + 6);
            if (pos + head + length > size)
                break;
            // The limits are the largest values that the one-byte and two-byte counts can hold.
            const auto text = fitted (decode (body + pos + head, length), marks ? 255 : 65535);
            out.write (body + pos, head - (marks ? 1 : 2));
            if (marks)
                out.writeByte (static_cast<char> (text.size()));
            else
                out.writeShortBigEndian (static_cast<short> (text.size()));
            out.write (text.data(), text.size());
            // A marker's count byte is part of the even total, so an even text needs the padding:
            // 1 + 2 bytes are padded to 4. A comment's count is already even, so there an odd text
            // needs it.
            if (marks ? (text.size() & 1) == 0 : (text.size() & 1) != 0)
                out.writeByte (0);
            // The padding to skip follows from the old length, whose parity may differ from that
            // of the new text.
            pos += head + length + (marks ? ((length & 1) == 0 ? 1 : 0) : (length & 1));
        }
        return out.getMemoryBlock();
    }
} // namespace

bool isUtf8 (const juce::uint8* p, size_t size)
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

juce::String decode (const juce::uint8* p, size_t size)
{
    // Tested before the search for a NUL, because plain ASCII letters in UTF-16 have a zero in
    // every second byte and would end the text at once.
    if (size >= 2 && ((p[0] == 0xff && p[1] == 0xfe) || (p[0] == 0xfe && p[1] == 0xff)))
        return fromUtf16 (p + 2, size - 2, p[0] == 0xfe);

    size_t length = 0;
    while (length < size && p[length] != 0)
        ++length;
    size_t start = 0;
    if (length >= 3 && p[0] == 0xef && p[1] == 0xbb && p[2] == 0xbf)
        start = 3;
    if (isUtf8 (p + start, length - start))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (p + start), static_cast<int> (length - start));

    // Latin-1 byte values equal their code points, so each byte widens directly and no input is
    // refused.
    std::vector<juce::juce_wchar> points (p, p + length);
    return fromCodePoints (points);
}

std::optional<juce::MemoryBlock> repairedBody (const char* id, const juce::uint8* body, size_t size, bool aiff)
{
    const auto* name = reinterpret_cast<const juce::uint8*> (id);
    if (aiff)
    {
        if ((named (name, "MARK") || named (name, "COMT")) && size >= 2)
            return countedNames (body, size, named (name, "MARK"));
        if (named (name, "cate"))
        {
            // Its tags sit at fixed offsets, so their bytes stay; the zeros after them end
            // every tag the reader looks three bytes into.
            juce::MemoryBlock padded (body, size);
            padded.append ("\0\0\0\0", 4);
            return padded;
        }
        // No value means that the chunk is not rewritten, which differs from a rewritten body.
        return std::nullopt;
    }

    // Four bytes must be there before the list type at the start of the body is read.
    if (named (name, "LIST") && size >= 4)
    {
        if (named (body, "INFO") || named (body, "info"))
            return infoList (body, size);
        if (named (body, "adtl"))
            return adtlList (body, size);
        return std::nullopt;
    }
    if (named (name, "bext"))
        return bext (body, size);
    if (named (name, "axml") || named (name, "iXML") || named (name, "Trkn"))
    {
        // The whole body is one text, so nothing after its first NUL is kept. The closing NUL
        // counts towards the new size, and an empty body becomes a single zero byte.
        const auto text = fitted (decode (body, size), 0xfffffff0);
        juce::MemoryBlock whole (text.data(), text.size());
        whole.append ("", 1);
        return whole;
    }
    return std::nullopt;
}
} // namespace tulo::chunkText
