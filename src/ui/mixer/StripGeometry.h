#pragma once

#include "state/ChannelStripSettings.h"

#include <array>

/* Where a mixer strip's parts sit, as fractions of the strip's width and height: the strip
   component places its controls and regions here, and the strip pictures are drawn to the
   same fractions, so the two cannot drift apart. Looks: 0 pad, 1 group, 2 master. */
namespace tulo::stripGeometry
{
/** A rectangle by origin and size, fractions of the strip. */
struct Box
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;

    constexpr float right() const noexcept { return x + w; }
    constexpr float bottom() const noexcept { return y + h; }
    constexpr bool isEmpty() const noexcept { return w <= 0.0f || h <= 0.0f; }
};

constexpr Box corners (float x1, float y1, float x2, float y2) noexcept { return { x1, y1, x2 - x1, y2 - y1 }; }

/** A knob's centre and radius: cx, r of the width, cy of the height. */
struct KnobPlace
{
    StripField field;
    float cx, cy, r;
};

/** The fader's centre line and the ends its cap's centre travels between (top is value 1). */
struct FaderPlace
{
    float x, top, bottom;
};

/** The LED segments of a meter, as fractions of the meter's own rectangle. */
struct MeterSegments
{
    int count;
    float leftFrom, leftTo, rightFrom, rightTo, firstTop, segmentHeight, pitch;
};

inline constexpr int padLook = 0;
inline constexpr int groupLook = 1;
inline constexpr int masterLook = 2;

// Knob centres and radii, in the order the row is built.
inline constexpr std::array<KnobPlace, 6> channelKnobs { { { StripField::gain, 0.398658f, 0.079063f, 0.105705f },
                                                           { StripField::comp, 0.397987f, 0.166963f, 0.105705f },
                                                           { StripField::eqHi, 0.397651f, 0.257948f, 0.105705f },
                                                           { StripField::eqHiMid, 0.397651f, 0.319751f, 0.105705f },
                                                           { StripField::eqLoMid, 0.398322f, 0.381198f, 0.105705f },
                                                           { StripField::eqLow, 0.396644f, 0.442408f, 0.105705f } } };
inline constexpr std::array<KnobPlace, 2> masterKnobsLight { { { StripField::gain, 0.508117f, 0.175326f, 0.103896f },
                                                               { StripField::comp, 0.50487f, 0.276691f, 0.103896f } } };
inline constexpr std::array<KnobPlace, 2> masterKnobsDark { { { StripField::gain, 0.508117f, 0.177106f, 0.103896f },
                                                              { StripField::comp, 0.508117f, 0.279062f, 0.103896f } } };
inline constexpr float masterKnobSpacing = 0.101365f;

inline constexpr FaderPlace padFader { 0.627517f, 0.612989f, 0.821471f };
inline constexpr FaderPlace groupFader { 0.627517f, 0.554448f, 0.817082f };
inline constexpr FaderPlace masterFaderLight { 0.603896f, 0.560973f, 0.823606f };
inline constexpr FaderPlace masterFaderDark { 0.608766f, 0.563167f, 0.828944f };
/** The cap's height, of the strip's height; its width is 58 units of the picture's width
    (308 on the master, 298 otherwise), or 0.453125 of its height when that is wider. */
inline constexpr float capHeight = 0.0569395f;
inline constexpr float capArtWidth = 58.0f;
constexpr float artWidth (int look) noexcept { return look == masterLook ? 308.0f : 298.0f; }

inline constexpr Box numberRect { 0.667785f, 0.019573f, 0.265101f, 0.024911f };
inline constexpr Box groupTextRect { 0.144295f, 0.505338f, 0.728188f, 0.029063f };
inline constexpr Box muteLedRect { 0.288591f, 0.893238f, 0.080537f, 0.014235f };
inline constexpr Box soloLedRect { 0.627517f, 0.893238f, 0.080537f, 0.014235f };
inline constexpr Box masterChainLight = corners (0.159091f, 0.362989f, 0.863636f, 0.392645f);
inline constexpr Box masterChainDark = corners (0.152597f, 0.366548f, 0.866883f, 0.396797f);

// The clickable regions.
inline constexpr Box channelFx = corners (0.671141f, 0.058126f, 0.936242f, 0.107355f);
inline constexpr Box masterFx = corners (0.097403f, 0.352313f, 0.925325f, 0.404508f);
inline constexpr Box padMeter = corners (0.144295f, 0.597865f, 0.352349f, 0.83452f);
inline constexpr Box groupMeter = corners (0.127517f, 0.524318f, 0.369128f, 0.835706f);
inline constexpr Box masterMeter = corners (0.11039f, 0.532622f, 0.344156f, 0.844009f);
inline constexpr Box groupMinus { 0.09396f, 0.553381f, 0.157718f, 0.027283f };
inline constexpr Box groupPlus { 0.765101f, 0.553381f, 0.157718f, 0.027283f };
inline constexpr Box groupDisplay { 0.080537f, 0.494069f, 0.855705f, 0.052194f };
inline constexpr Box namePlate { 0.077181f, 0.909846f, 0.838926f, 0.051601f };
inline constexpr Box mute { 0.201342f, 0.852313f, 0.251678f, 0.040925f };
inline constexpr Box solo { 0.543624f, 0.852313f, 0.258389f, 0.040925f };

/** The master's run/stop button, a square of `runStopSide` of the height centred across the
    strip, with its LED over it, centred in the band from `runStopBandTop` to
    `runStopBandBottom` (all of the height). */
inline constexpr float runStopSide = 0.04745f;
inline constexpr float runStopLedSide = 0.010676f;
inline constexpr float runStopLedGap = 0.003559f;
inline constexpr float runStopBandTop = 0.844009f;
inline constexpr float runStopBandBottom = 0.925267f;

/** The button's square for a strip of aspect h / w (fractions of the width across, of the
    height down). */
constexpr Box runStopButton (float heightOverWidth) noexcept
{
    const auto room = runStopBandBottom - runStopBandTop - (runStopLedGap + runStopLedSide + runStopSide);
    const auto y = runStopBandTop + runStopLedSide + runStopLedGap + (room > 0.0f ? room / 2.0f : 0.0f);
    const auto across = runStopSide * heightOverWidth;
    return { 0.5f - across / 2.0f, y, across, runStopSide };
}

/** The LED over the run/stop button. */
constexpr Box runStopLed (float heightOverWidth) noexcept
{
    const auto button = runStopButton (heightOverWidth);
    const auto across = runStopLedSide * heightOverWidth;
    return { 0.5f - across / 2.0f, button.y - runStopLedGap - runStopLedSide, across, runStopLedSide };
}

inline constexpr MeterSegments padMeterSegments { 21, 0.225807f, 0.435483f, 0.596773f, 0.806454f, 0.065163f, 0.027568f, 0.042357f };
inline constexpr MeterSegments groupMeterSegments { 27, 0.249997f, 0.430556f, 0.597220f, 0.777775f, 0.080000f, 0.020951f, 0.031941f };
inline constexpr MeterSegments masterMeterSegments { 27, 0.249998f, 0.430555f, 0.597221f, 0.777778f, 0.080000f, 0.020951f, 0.031941f };

constexpr const MeterSegments& meterSegmentsFor (int look) noexcept
{
    return look == padLook ? padMeterSegments : look == groupLook ? groupMeterSegments
                                                                  : masterMeterSegments;
}

constexpr Box meterFor (int look) noexcept
{
    return look == padLook ? padMeter : look == groupLook ? groupMeter
                                                          : masterMeter;
}

constexpr const FaderPlace& faderFor (int look, bool dark) noexcept
{
    return look == padLook ? padFader : look == groupLook ? groupFader
                                    : dark                ? masterFaderDark
                                                          : masterFaderLight;
}
} // namespace tulo::stripGeometry
