#pragma once

#include <atomic>
#include <cstdint>

namespace tulo
{
/** The engine's two render counters: `rendersStarted` is incremented when a block render
    begins, `rendersFinished` when it ends. Anything that hands the audio thread a plain
    pointer compares them to know when no render can still hold an old one. */
struct RenderCounters
{
    std::atomic<std::uint64_t> rendersStarted { 0 };
    std::atomic<std::uint64_t> rendersFinished { 0 };
};
} // namespace tulo
