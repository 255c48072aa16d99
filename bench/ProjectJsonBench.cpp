/*
 * Times both directions of the project's JSON path over one synthetic project of 100,000 events:
 * tree to value, value to text, and text back through parsing to a tree. The encoded value is
 * built once, on first use, and shared by the two writer benchmarks, the framework yardstick and
 * the reader, so they all work on the same content. Each benchmark prepares its input before its
 * loop, which keeps the building of the project out of the timings.
 */
#include "project/format/JsonTextGuard.h"
#include "project/format/StateTreeJson.h"
#include "state/Identifiers.h"

#include <benchmark/benchmark.h>

// The project file's text of a large project: 100 segments of 1,000 events each. The writer
// should be at least as fast as the framework's JSON writer on the same value.

namespace
{
namespace ids = tulo::ids;

juce::ValueTree largeProject()
{
    juce::ValueTree root (ids::projectState);
    juce::ValueTree sequencer (ids::sequencer);
    juce::ValueTree segments (ids::segments);

    for (int s = 0; s < 100; ++s)
    {
        juce::ValueTree segment (ids::segment);
        segment.setProperty (ids::index, s + 1, nullptr);
        segment.setProperty (ids::lengthBars, 4, nullptr);
        // Swing runs from 0.5 to 0.599, so the writer has to format fractions as well as whole
        // numbers.
        segment.setProperty (ids::swing, 0.5 + 0.001 * s, nullptr);
        juce::ValueTree events (ids::events);

        for (int e = 0; e < 1000; ++e)
        {
            juce::ValueTree event (ids::event);
            // Ids stay unique across segments: s = 1, e = 5 gives 1005. The cast makes the
            // property a 64-bit integer.
            event.setProperty (ids::eventId, static_cast<juce::int64> (s) * 1000 + e, nullptr);
            event.setProperty (ids::eventPad, e % 32, nullptr);
            event.setProperty (ids::tick, e * 15, nullptr);
            // Velocity cycles through 90 values from 0.1 to 0.99.
            event.setProperty (ids::velocity, 0.1 + (e % 90) / 100.0, nullptr);
            event.setProperty (ids::gateLength, 240 + e % 7, nullptr);
            events.appendChild (event, nullptr);
        }

        segment.appendChild (events, nullptr);
        segments.appendChild (segment, nullptr);
    }

    sequencer.appendChild (segments, nullptr);
    root.appendChild (sequencer, nullptr);
    return root;
}

const juce::var& largeProjectJson()
{
    // A function-local static: the first caller pays for building and encoding, so call this
    // before a timed loop, not inside it.
    static const auto json = tulo::project::encodeTreeToJson (largeProject());
    return json;
}

void BM_ProjectJsonWriteIndented (benchmark::State& state)
{
    const auto& json = largeProjectJson();
    size_t bytes = 0;
    for (auto _ : state)
    {
        const auto text = tulo::project::writeJsonText (json, true);
        // The text dies with the iteration, so its size is taken here. Every iteration writes the
        // same value, so the last size stands for all of them in the total below.
        bytes = text.getNumBytesAsUTF8();
        benchmark::DoNotOptimize (text.getCharPointer().getAddress());
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations() * bytes));
}
BENCHMARK (BM_ProjectJsonWriteIndented)->Unit (benchmark::kMillisecond);

void BM_ProjectJsonWriteCompact (benchmark::State& state)
{
    const auto& json = largeProjectJson();
    for (auto _ : state)
        benchmark::DoNotOptimize (tulo::project::writeJsonText (json, false).getCharPointer().getAddress());
}
BENCHMARK (BM_ProjectJsonWriteCompact)->Unit (benchmark::kMillisecond);

/** The yardstick: the framework's writer, indented, on the same value. */
void BM_FrameworkJsonToString (benchmark::State& state)
{
    const auto& json = largeProjectJson();
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::JSON::toString (json, false).getCharPointer().getAddress());
}
BENCHMARK (BM_FrameworkJsonToString)->Unit (benchmark::kMillisecond);

void BM_ProjectJsonEncodeTree (benchmark::State& state)
{
    // Built outside the loop, so that only the encoding is timed.
    const auto tree = largeProject();
    for (auto _ : state)
        benchmark::DoNotOptimize (tulo::project::encodeTreeToJson (tree).getDynamicObject());
}
BENCHMARK (BM_ProjectJsonEncodeTree)->Unit (benchmark::kMillisecond);

void BM_ProjectJsonReadTree (benchmark::State& state)
{
    const auto text = tulo::project::writeJsonText (largeProjectJson(), true);
    for (auto _ : state)
    {
        // A fresh value each time, so freeing the previous parse is part of the measured cost.
        juce::var parsed;
        const auto result = tulo::project::parseProjectFileJson (text, parsed);
        if (result.failed())
            state.SkipWithError (result.getErrorMessage().toRawUTF8());
        benchmark::DoNotOptimize (tulo::project::decodeTreeFromJson (parsed).getNumChildren());
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations() * text.getNumBytesAsUTF8()));
}
BENCHMARK (BM_ProjectJsonReadTree)->Unit (benchmark::kMillisecond);
} // namespace
