#pragma once

namespace tulo
{
/** The transport of one block, as the current transport source fills it. */
struct TransportState
{
    bool playing = false;
    double ppqPosition = 0.0; // quarter notes
    double bpm = 120.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
};

/** The transport view handed to the voice host and to effect chains. */
struct ChainTransport
{
    double bpm = 120.0;
    double ppqPosition = 0.0;
    bool playing = false;

    static ChainTransport from (const TransportState& state) noexcept
    {
        return { state.bpm, state.ppqPosition, state.playing };
    }
};
} // namespace tulo
