/*
 * Tells which sample ids can be rebuilt from the built-in kit, and rebuilds them into the sample
 * cache. Both public functions parse an id into a base, which names the kit sound, and the render
 * tokens applied to it in order. The rebuild treats each shorter run of tokens as a cache key of
 * its own: it starts from the longest one cached and stores the result of each further token.
 */
#include "project/format/StockPadAudio.h"

#include "edit/PadDerivedRenderer.h"
#include "engine/StockKit.h"
#include "engine/cache/SampleCache.h"
#include "sampleproc/RenderVariantKey.h"

#include <algorithm>

namespace tulo::project
{
namespace
{
    const stockKit::Entry* kitEntryOf (const RenderVariantKey& parsed)
    {
        if (! stockKit::isStockId (parsed.base))
            return nullptr;
        const auto* entry = stockKit::findEntry (parsed.base.fromFirstOccurrenceOf (":", false, false));
        return entry != nullptr && entry->data != nullptr && entry->size > 0 ? entry : nullptr;
    }

    bool usable (const juce::AudioBuffer<float>* buffer)
    {
        return buffer != nullptr && buffer->getNumChannels() > 0 && buffer->getNumSamples() > 0;
    }
} // namespace

bool storedByStockId (const juce::String& sampleId)
{
    const auto parsed = RenderVariantKey::parse (sampleId);
    // `all_of` holds for an empty list, so a stock id without tokens needs only its kit entry.
    return kitEntryOf (parsed) != nullptr
           && std::all_of (parsed.tokens.begin(), parsed.tokens.end(), [] (const RenderVariantKey::Token& token)
                           { return PadDerivedRenderer::replaysExactly (token); });
}

LoadResult rebuildStockAudio (SampleCache& cache, const juce::String& sampleId)
{
    if (usable (cache.find (sampleId)))
        return LoadResult::success();
    if (! storedByStockId (sampleId))
        return LoadResult::failure ("not a stock sound");

    const auto parsed = RenderVariantKey::parse (sampleId);

    // The longest key on the way that is cached already is where the replay starts.
    auto done = parsed.tokens.size();
    // For tokens a, b, c this tries the keys for a b c, a b, then a. If none is cached, `done`
    // ends at 0 and the base key is looked up below.
    while (done > 0 && ! usable (cache.find (RenderVariantKey::join (parsed.base, { parsed.tokens.begin(), parsed.tokens.begin() + (std::ptrdiff_t) done }))))
        --done;

    const auto startKey = RenderVariantKey::join (parsed.base, { parsed.tokens.begin(), parsed.tokens.begin() + (std::ptrdiff_t) done });
    juce::AudioBuffer<float> sound;
    double rate = 0.0;
    if (const auto* cached = cache.find (startKey); usable (cached))
    {
        sound = *cached;
        rate = cache.sourceRateFor (startKey);
    }
    else
    {
        // `storedByStockId` has already found this id's entry, so the pointer is not null here.
        auto decoded = stockKit::decode (*kitEntryOf (parsed), rate);
        if (decoded == nullptr)
            return LoadResult::failure ("stock sound does not decode");
        // Copied before the move below gives the decoded buffer away.
        sound = *decoded;
        if (const auto stored = cache.store (parsed.base, std::move (decoded), rate); ! stored.ok)
            return LoadResult::failure (stored.message);
    }

    for (auto i = done; i < parsed.tokens.size(); ++i)
    {
        if (! PadDerivedRenderer::replayEdit (sound, rate, parsed.tokens[i]))
            return LoadResult::failure ("stock render failed");
        const auto key = RenderVariantKey::join (parsed.base, { parsed.tokens.begin(), parsed.tokens.begin() + (std::ptrdiff_t) i + 1 });
        // Each key gets its own copy because `sound` goes on into the next edit. With three tokens
        // and `done` at 1, the keys of two and then three tokens are stored.
        if (const auto stored = cache.store (key, std::make_unique<juce::AudioBuffer<float>> (sound), rate); ! stored.ok)
            return LoadResult::failure (stored.message);
    }
    return LoadResult::success();
}
} // namespace tulo::project
