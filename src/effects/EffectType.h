#pragma once

namespace tulo
{
/** The effect type numbers. They are stable and what the program passes around; the project
    tree stores each type by its key (see effectCatalogue). */
enum class EffectType : int
{
    none = 0,
    gain = 1,
    monoMaker = 2,
    stereoWidth = 3,
    saturation = 4,
    bitCrush = 5,
    sampleRateReduce = 6,
    graphicEq = 7,
    qvx160Compressor = 8,
    limiter = 9,
    gate = 10,
    ducker = 11,
    chorus = 12,
    flanger = 13,
    phaser = 14,
    autoWah = 15,
    tremolo = 16,
    delay = 17,
    stutter = 18,
    reverb = 19,
    vinyl = 20,
    tapeWobble = 21,
    hostedPlugin = 22,
    qv560Eq = 23,
    filter = 24,
    overCompensator = 25,
    trenShaper = 26,
    blockbusta = 27,
    thicc = 28
};

inline constexpr int numEffectTypes = 28;
} // namespace tulo
