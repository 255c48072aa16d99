/*
 * Turns a state tree into a JSON value and back, and prints JSON values as text. encodeTreeToJson
 * and decodeTreeFromJson recurse node by node; binary properties leave through wrapIfBinary and
 * come back through unwrapIfBase64, so both directions share one wrapper shape. writeJsonText
 * starts writeJsonValue at depth 0, which recurses through arrays and objects and writes into one
 * stream. Numbers go through std::to_chars, so the text does not depend on the locale.
 */
#include "project/format/StateTreeJson.h"

#include "midi/Utf8Reader.h"
#include "project/format/ScopedSubnormals.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace tulo::project
{
namespace
{
    const juce::Identifier typeKey { "type" };
    const juce::Identifier propsKey { "props" };
    const juce::Identifier childrenKey { "children" };
    const juce::Identifier base64Key { "$b64" };

    // The position of a character is its six-bit value. base64Value holds the same mapping in
    // reverse, so the two must change together.
    constexpr const char* base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    bool isTypeNameCharacter (juce::juce_wchar c)
    {
        // The zero test is needed because strchr also finds the terminator of its list and would
        // accept a zero character.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || (c != 0 && std::strchr ("_-:#@$%", static_cast<int> (c)) != nullptr);
    }

    bool isAcceptedTypeName (const juce::String& name)
    {
        if (name.isEmpty())
            return false;

        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
            if (! isTypeNameCharacter (*p))
                return false;

        return true;
    }

    // 'A' gives 0, 'a' gives 26, '0' gives 52. Other characters give -1, including '=', which
    // decodeBase64 has to deal with before it calls this.
    int base64Value (juce::juce_wchar c)
    {
        if (c >= 'A' && c <= 'Z')
            return static_cast<int> (c - 'A');
        if (c >= 'a' && c <= 'z')
            return static_cast<int> (c - 'a') + 26;
        if (c >= '0' && c <= '9')
            return static_cast<int> (c - '0') + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    }

    /** Strict RFC 4648: groups of four, "=" only at the end of the last group. */
    bool decodeBase64 (const juce::String& text, juce::MemoryBlock& out)
    {
        const auto* bytes = text.toRawUTF8();
        const auto length = std::strlen (bytes);
        if (length % 4 != 0)
            return false;

        // Starts the block afresh instead of appending. A failure further down can leave the
        // groups decoded so far in it, so the caller must discard the block when this returns
        // false.
        juce::MemoryOutputStream stream (out, false);

        for (size_t group = 0; group < length; group += 4)
        {
            int values[4];
            int padding = 0;

            for (int i = 0; i < 4; ++i)
            {
                const auto c = static_cast<unsigned char> (bytes[group + static_cast<size_t> (i)]);
                // A '=' in the first two places falls through to base64Value, which rejects it:
                // even one byte needs two characters.
                if (c == '=' && i >= 2)
                {
                    values[i] = 0;
                    ++padding;
                    continue;
                }

                // Nothing but padding may follow padding, and only the last group may pad.
                if (padding > 0)
                    return false;

                values[i] = base64Value (c);
                if (values[i] < 0)
                    return false;
            }

            if (padding > 0 && group + 4 != length)
                return false;

            // Four six-bit values make 24 bits, or three bytes. For "Zg==" the values are 25, 32,
            // 0 and 0, the first byte is 102 ('f'), and the padding of 2 holds back the other two.
            const auto triple = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
            stream.writeByte (static_cast<char> ((triple >> 16) & 0xff));
            if (padding < 2)
                stream.writeByte (static_cast<char> ((triple >> 8) & 0xff));
            if (padding < 1)
                stream.writeByte (static_cast<char> (triple & 0xff));
        }

        stream.flush();
        return true;
    }

    // Takes three bytes at a time and pads the last group, so that decodeBase64 gets a multiple of
    // four characters. The single byte 'f' gives "Zg=="; two bytes end in one '='.
    juce::String encodeBase64 (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const unsigned char*> (block.getData());
        const auto size = block.getSize();

        juce::MemoryOutputStream out ((size + 2) / 3 * 4 + 1);
        for (size_t i = 0; i < size; i += 3)
        {
            const auto remaining = size - i;
            const auto triple = (static_cast<unsigned> (data[i]) << 16)
                                | (remaining > 1 ? static_cast<unsigned> (data[i + 1]) << 8 : 0u)
                                | (remaining > 2 ? static_cast<unsigned> (data[i + 2]) : 0u);

            out.writeByte (base64Alphabet[(triple >> 18) & 63]);
            out.writeByte (base64Alphabet[(triple >> 12) & 63]);
            out.writeByte (remaining > 1 ? base64Alphabet[(triple >> 6) & 63] : '=');
            out.writeByte (remaining > 2 ? base64Alphabet[triple & 63] : '=');
        }

        return out.toString();
    }

    /** The parser reads "-2147483648" as a 64-bit value; the tree keeps 32 bits where they fit. */
    juce::var narrowInteger (juce::var value)
    {
        if (value.isInt64())
        {
            const auto wide = static_cast<juce::int64> (value);
            // Both ends are inclusive: 2147483647 becomes an int, 2147483648 stays 64 bits wide.
            if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
                return static_cast<int> (wide);
        }

        return value;
    }

    void writeRaw (juce::OutputStream& out, const char* text, size_t length)
    {
        out.write (text, length);
    }

    /** A line feed and two spaces a level, in one write for the usual depths. */
    void writeIndent (juce::OutputStream& out, int depth)
    {
        static const std::string lineStart = "\n" + std::string (256, ' ');
        auto remaining = static_cast<size_t> (juce::jmax (0, depth)) * 2;
        auto chunk = juce::jmin (remaining, lineStart.size() - 1);
        writeRaw (out, lineStart.data(), chunk + 1);

        // Only depths above 128 get here. Depth 130 needs 260 spaces: 256 went out with the line
        // feed, and this adds the other 4, starting at data() + 1 to skip the line feed.
        for (remaining -= chunk; remaining > 0; remaining -= chunk)
        {
            chunk = juce::jmin (remaining, lineStart.size() - 1);
            writeRaw (out, lineStart.data() + 1, chunk);
        }
    }

    void writeDouble (juce::OutputStream& out, double value)
    {
        // JSON has no notation for NaN or infinity, so such a value is written as null and cannot
        // be recovered.
        if (! std::isfinite (value))
        {
            writeRaw (out, "null", 4);
            return;
        }

        // to_chars with a precision is printf's "%.17g", without its locale.
        const ScopedSubnormals subnormals;
        // Seventeen significant digits are enough to get the same double back. The three bytes
        // held back from to_chars leave room for the ".0" added below.
        std::array<char, 40> buffer {};
        auto* end = std::to_chars (buffer.data(), buffer.data() + buffer.size() - 3, value, std::chars_format::general, 17).ptr;

        // 120.0 comes out as "120", which a parser would take for an integer; the ".0" keeps it a
        // double. 1e20 comes out as "1e+20" and needs nothing.
        if (std::find_if (buffer.data(), end, [] (char c)
                          { return c == '.' || c == 'e' || c == 'E' || c == 'n'; })
            == end)
        {
            *end++ = '.';
            *end++ = '0';
        }

        writeRaw (out, buffer.data(), static_cast<size_t> (end - buffer.data()));
    }

    // Serves int and int64. The longest value, -9223372036854775808, has 20 characters, so the
    // buffer cannot run out.
    template <typename Integer>
    void writeInteger (juce::OutputStream& out, Integer value)
    {
        std::array<char, 24> buffer {};
        auto* end = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value).ptr;
        writeRaw (out, buffer.data(), static_cast<size_t> (end - buffer.data()));
    }

    void writeStringBytes (juce::OutputStream& out, const char* text)
    {
        static constexpr const char* replacementBytes = "\xef\xbf\xbd";

        out.writeByte ('"');
        // Start of the bytes not yet written. Plain characters only move p, and the whole run goes
        // out in one write when a byte needs other treatment or the text ends.
        const char* run = text;
        auto flushRun = [&] (const char* upTo)
        {
            if (upTo > run)
                writeRaw (out, run, static_cast<size_t> (upTo - run));
        };

        const char* p = text;
        while (*p != 0)
        {
            const auto byte = static_cast<unsigned char> (*p);

            if (byte >= 0x20 && byte != '"' && byte != '\\' && byte < 0x80)
            {
                ++p;
                continue;
            }

            flushRun (p);

            if (byte >= 0x80)
            {
                const auto read = readUtf8CodePoint (p);
                // A malformed sequence is written as U+FFFD, never as the bytes it came in.
                if (read.codePoint == 0xfffd)
                    writeRaw (out, replacementBytes, 3);
                else
                    writeRaw (out, p, static_cast<size_t> (read.length));
                p += read.length;
            }
            else
            {
                switch (byte)
                {
                    case '"': writeRaw (out, "\\\"", 2); break;
                    case '\\': writeRaw (out, "\\\\", 2); break;
                    case '\b': writeRaw (out, "\\b", 2); break;
                    case '\t': writeRaw (out, "\\t", 2); break;
                    case '\n': writeRaw (out, "\\n", 2); break;
                    case '\f': writeRaw (out, "\\f", 2); break;
                    case '\r': writeRaw (out, "\\r", 2); break;
                    default:
                    {
                        static constexpr const char* hex = "0123456789abcdef";
                        const char escape[] = { '\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 15] };
                        writeRaw (out, escape, sizeof (escape));
                        break;
                    }
                }
                ++p;
            }

            // Everything before p is out by now; without this the next flush would write it a
            // second time.
            run = p;
        }

        flushRun (p);
        out.writeByte ('"');
    }
} // namespace

juce::var encodeTreeToJson (const juce::ValueTree& node)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    // DynamicObject keeps its members in insertion order, so the order of these calls is the order
    // in the text. Props and children are present even when empty.
    object->setProperty (typeKey, node.getType().toString());

    auto* props = new juce::DynamicObject();
    juce::var propsValue (props);
    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto name = node.getPropertyName (i);
        props->setProperty (name, wrapIfBinary (node.getProperty (name)));
    }
    object->setProperty (propsKey, propsValue);

    juce::Array<juce::var> children;
    children.ensureStorageAllocated (node.getNumChildren());
    for (const auto& child : node)
        children.add (encodeTreeToJson (child));
    object->setProperty (childrenKey, std::move (children));

    return result;
}

juce::ValueTree decodeTreeFromJson (const juce::var& json)
{
    auto* object = json.getDynamicObject();
    if (object == nullptr)
        return {};

    const auto type = object->getProperty (typeKey).toString();
    if (! isAcceptedTypeName (type))
        return {};

    juce::ValueTree node { juce::Identifier (type) };

    // Props that are missing or no object count as none. Unwrapping comes first; narrowing then
    // changes only 64-bit integers and passes a decoded block through.
    if (auto* props = object->getProperty (propsKey).getDynamicObject())
        for (const auto& property : props->getProperties())
            node.setProperty (property.name, narrowInteger (unwrapIfBase64 (property.value)), nullptr);

    if (auto* children = object->getProperty (childrenKey).getArray())
    {
        for (const auto& element : *children)
        {
            // An invalid child goes with everything below it, while its siblings keep their order.
            auto child = decodeTreeFromJson (element);
            if (child.isValid())
                node.appendChild (child, nullptr);
        }
    }

    return node;
}

juce::String writeJsonText (const juce::var& value, bool indented)
{
    juce::MemoryOutputStream out (4096);
    writeJsonValue (out, value, indented, 0);
    return out.toUTF8();
}

// The depth is that of whatever follows the break: contents pass their own level, a closing
// bracket passes the level of its container. Compact text gets nothing.
void writeJsonBreak (juce::OutputStream& out, bool indented, int depth)
{
    if (indented)
        writeIndent (out, depth);
}

void writeJsonString (juce::OutputStream& out, const juce::String& text)
{
    writeStringBytes (out, text.toRawUTF8());
}

// Picks the form by the value's type; arrays and objects recurse one level deeper. The break
// before a value is written by the caller, so output starts right where the stream stands.
void writeJsonValue (juce::OutputStream& out, const juce::var& value, bool indented, int depth)
{
    if (value.isVoid() || value.isUndefined())
    {
        writeRaw (out, "null", 4);
    }
    else if (value.isBool())
    {
        if (static_cast<bool> (value))
            writeRaw (out, "true", 4);
        else
            writeRaw (out, "false", 5);
    }
    else if (value.isInt())
    {
        writeInteger (out, static_cast<int> (value));
    }
    else if (value.isInt64())
    {
        writeInteger (out, static_cast<juce::int64> (value));
    }
    else if (value.isDouble())
    {
        writeDouble (out, static_cast<double> (value));
    }
    else if (value.isString())
    {
        writeJsonString (out, value.toString());
    }
    else if (value.isBinaryData())
    {
        const auto* block = value.getBinaryData();
        // The wrapper goes through this same function at the same depth. This also covers binary
        // data inside an array or a nested object, which encodeTreeToJson does not wrap.
        writeJsonValue (out, wrapBase64 (block != nullptr ? *block : juce::MemoryBlock()), indented, depth);
    }
    else if (const auto* array = value.getArray())
    {
        out.writeByte ('[');
        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out.writeByte (',');
            writeJsonBreak (out, indented, depth + 1);
            writeJsonValue (out, array->getReference (i), indented, depth + 1);
        }
        // An empty array stays "[]" on one line, in indented text too.
        if (! array->isEmpty())
            writeJsonBreak (out, indented, depth);
        out.writeByte (']');
    }
    else if (auto* object = value.getDynamicObject())
    {
        const auto& properties = object->getProperties();
        out.writeByte ('{');
        for (int i = 0; i < properties.size(); ++i)
        {
            if (i > 0)
                out.writeByte (',');
            writeJsonBreak (out, indented, depth + 1);
            writeStringBytes (out, properties.getName (i).getCharPointer().getAddress());
            if (indented)
                writeRaw (out, ": ", 2);
            else
                out.writeByte (':');
            writeJsonValue (out, *properties.getVarPointerAt (i), indented, depth + 1);
        }
        if (properties.size() > 0)
            writeJsonBreak (out, indented, depth);
        out.writeByte ('}');
    }
    else
    {
        writeRaw (out, "null", 4);
    }
}

// True for an object with exactly one member, named $b64 and holding a string; with a further
// member it is plain data. The size test must come first, since the others read entry 0.
bool isBase64Wrapper (const juce::var& value)
{
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return false;

    const auto& properties = object->getProperties();
    return properties.size() == 1 && properties.getName (0) == base64Key && properties.getValueAt (0).isString();
}

juce::var wrapBase64 (const juce::MemoryBlock& block)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty (base64Key, encodeBase64 (block));
    return result;
}

juce::var unwrapBase64 (const juce::var& value)
{
    juce::MemoryBlock bytes;
    // A failed decode may have left bytes from the groups before the bad one. Clearing them means
    // a caller gets the whole block or an empty one.
    if (isBase64Wrapper (value) && ! decodeBase64 (value.getDynamicObject()->getProperties().getValueAt (0).toString(), bytes))
        bytes.reset();

    return juce::var (std::move (bytes));
}

juce::var wrapIfBinary (const juce::var& value)
{
    if (const auto* block = value.getBinaryData())
        return wrapBase64 (*block);

    return value;
}

juce::var unwrapIfBase64 (const juce::var& value)
{
    // A wrapper whose text does not decode becomes an empty block here, not the wrapper object or
    // its string.
    return isBase64Wrapper (value) ? unwrapBase64 (value) : value;
}
} // namespace tulo::project
