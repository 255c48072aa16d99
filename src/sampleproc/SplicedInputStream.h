#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace tulo
{
/** The bytes of a stream with some of its ranges replaced by other bytes, of any length, as
    one stream: a file with a chunk rewritten reads as the rewritten file without a copy of its
    audio. Positions are those of the spliced bytes. Not thread-safe, as no stream is. */
class SplicedInputStream final : public juce::InputStream
{
public:
    /** One replacement: the `length` source bytes from `offset` read as `bytes`. */
    struct Splice
    {
        juce::int64 offset = 0;
        juce::int64 length = 0;
        juce::MemoryBlock bytes;
    };

    /** `splices` must not overlap; they may come in any order and lie anywhere in the source. */
    SplicedInputStream (std::unique_ptr<juce::InputStream> source, std::vector<Splice> splices);

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destination, int maxBytes) override;

private:
    /** A stretch of the spliced bytes: from the source at `sourceOffset`, or from `bytes`. */
    struct Piece
    {
        juce::int64 start = 0;
        juce::int64 length = 0;
        juce::int64 sourceOffset = -1;
        juce::MemoryBlock bytes;
    };

    std::unique_ptr<juce::InputStream> source;
    std::vector<Piece> pieces;
    juce::int64 total = 0;
    juce::int64 position = 0;
};
} // namespace tulo
