#pragma once

#include "engine/LoadResult.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

namespace tulo
{
class IPadManager;
class ISampleLoader;
class ISampleLoadUI;

namespace machine
{
    /** The count of one drop's loads, shared by their completions; the last one frees it. */
    struct LoadProgress
    {
        int total = 0;
        int completed = 0;
        int succeeded = 0;
        juce::String lastError;
        juce::String lastNotice; // what the last success that said something said of its file
    };

    /** The one text a finished drop shows: success, partial success or the last failure, and
        after a success the last word a load said of its file (cut short, samples silenced). */
    juce::String describeDropOutcome (const LoadProgress& progress, int startPad);

    /** Loads the first URL onto the start pad and each further one onto the next empty pad
        after it (up to pad 31, across banks, never wrapping); URLs left without a pad are
        dropped. Returns the assignments started, in pad order, as soon as every load is under
        way. Each completion calls `onEach` with its pad and result; once the last one is in,
        `ui` (when given and still there) shows one summary. Nothing happens for a start pad outside 0..31 or
        no URLs. Message thread, and so are the loader's completions. */
    std::vector<std::pair<int, juce::URL>> authorDropOntoPads (int startPad, const std::vector<juce::URL>& urls, ISampleLoader& loader,
                                                               IPadManager& pads, ISampleLoadUI* ui,
                                                               std::function<void (int, const LoadResult&)> onEach);
} // namespace machine
} // namespace tulo
