#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tulo
{
/** What a lookup finds: the buffer (none when the key is not cached) and its rate. */
struct CachedSample
{
    const juce::AudioBuffer<float>* buffer = nullptr;
    double rate = 0.0;
};

/** An immutable index from sample key bytes (UTF-8) to a cached buffer and its rate.

    The sample cache builds a new table on the message thread whenever an entry changes and
    publishes it whole; the audio thread looks keys up in the published table by their raw
    bytes, without building a string, taking a lock or allocating. A table is never changed
    after it is built. */
class SampleTable
{
public:
    struct Row
    {
        std::uint64_t hash = 0;
        std::string key;
        const juce::AudioBuffer<float>* buffer = nullptr;
        double rate = 0.0;
    };

    /** 64-bit FNV-1a of the bytes. Any thread. */
    static std::uint64_t hashKey (std::string_view key) noexcept;

    SampleTable() = default;

    /** Takes the rows in any order; their hashes are filled in here. */
    explicit SampleTable (std::vector<Row> rows);

    /** Any thread, the audio thread included. */
    CachedSample find (std::string_view key) const noexcept;

    int size() const noexcept { return static_cast<int> (rows.size()); }

private:
    std::vector<Row> rows; // sorted by hash, then key

    JUCE_DECLARE_NON_COPYABLE (SampleTable)
};
} // namespace tulo
