/*
 * Presents a source stream with some ranges swapped for other bytes, by way of a table of pieces
 * that each name a source offset or hold bytes of their own. The constructor builds the table
 * once, in ascending order and without gaps. Reads find the piece at the current position and walk
 * on from there, moving the source as needed.
 */
#include "sampleproc/SplicedInputStream.h"

#include <algorithm>
#include <cstring>

namespace tulo
{
SplicedInputStream::SplicedInputStream (std::unique_ptr<juce::InputStream> s, std::vector<Splice> splices) : source (std::move (s))
{
    std::sort (splices.begin(), splices.end(), [] (const Splice& a, const Splice& b)
               { return a.offset < b.offset; });
    const auto sourceLength = source->getTotalLength();

    juce::int64 from = 0;
    const auto addSource = [this] (juce::int64 offset, juce::int64 length)
    {
        if (length > 0)
            pieces.push_back ({ total, length, offset, {} });
        total += std::max<juce::int64> (length, 0);
    };
    // With 100 source bytes and the 10 at offset 40 replaced by 25, the pieces are 0 to 40 from
    // the source, 40 to 65 from memory and 65 to 115 from source offset 50.
    for (auto& splice : splices)
    {
        addSource (from, splice.offset - from);
        const auto length = static_cast<juce::int64> (splice.bytes.getSize());
        if (length > 0)
            pieces.push_back ({ total, length, -1, std::move (splice.bytes) });
        total += length;
        from = splice.offset + splice.length;
    }
    addSource (from, sourceLength - from);
}

bool SplicedInputStream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit<juce::int64> (0, total, newPosition);
    return true;
}

int SplicedInputStream::read (void* destination, int maxBytes)
{
    auto* out = static_cast<char*> (destination);
    int done = 0;
    // The piece before the first one that starts past the position is the one holding it. At the
    // end of the stream that piece is skipped and the read returns 0.
    auto piece = std::upper_bound (pieces.begin(), pieces.end(), position, [] (juce::int64 at, const Piece& p)
                                   { return at < p.start; });
    if (piece != pieces.begin())
        --piece;
    for (; done < maxBytes && piece != pieces.end(); ++piece)
    {
        const auto within = position - piece->start;
        if (within < 0 || within >= piece->length)
            continue;
        const auto count = static_cast<int> (std::min<juce::int64> (piece->length - within, maxBytes - done));
        int got = count;
        if (piece->sourceOffset < 0)
        {
            std::memcpy (out + done, static_cast<const char*> (piece->bytes.getData()) + within, static_cast<size_t> (count));
        }
        else
        {
            if (! source->setPosition (piece->sourceOffset + within))
                break;
            got = std::max (0, source->read (out + done, count));
        }
        done += got;
        position += got;
        if (got < count)
            break;
    }
    return done;
}
} // namespace tulo
