#pragma once

namespace tulo::compressorGain
{
/** The QVX160's static curve and time constants for one block. */
struct GainLaw
{
    float thresholdDb, kneeDb, slope, outputDb;
    bool manual;
    float manualAttack, manualRelease, memoryRise, memoryFall, rate;
};

/** The most samples one call takes. */
constexpr int mostSamples = 128;

/** The gain's recursion over `m` (at most `mostSamples`) levels in dB: the gain changes and the
    gains in dB (with the output level) out, the change and the auto release's memory carried
    in `gainChangeDb` and `releaseMemory`. The curve and the auto time constants, which do not
    wait on the recursion, are worked out in passes of their own before it, so that they
    vectorise and only the change's own arithmetic stays in the loop that waits on itself.
    Audio thread; allocates nothing. */
void follow (const GainLaw& law, const float* levels, float& gainChangeDb, float& releaseMemory, float* changes, float* gains, int m) noexcept;

/** How many compressors share a register in `followLanes`. */
constexpr int lanesPerRegister = 8;

/** `follow` for `lanes` compressors of one mode (all manual or all auto) at once, eight to a
    register: lane k with `laws[k]` over `levels[k]`, from and back into
    `gainChangeDb[k]` and `releaseMemory[k]`, its changes and gains into `changes[k]` and
    `gains[k]`, each with the bits `follow` gives it. Audio thread; allocates nothing. */
void followLanes (const GainLaw* laws, const float* const* levels, float* gainChangeDb, float* releaseMemory, float* const* changes,
                  float* const* gains, int lanes, int m) noexcept;
} // namespace tulo::compressorGain
