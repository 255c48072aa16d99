#pragma once

#include "engine/dsp/GlideGrid.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace tulo
{
/** A linear gain ramp that moves on the stream's 64-sample grid and fades from each cell's
    start value to its end value across the cell, so a fade sounds the same at every block
    size and keeps its length. The owner tells it how far into its cell the stream stands; a
    copy taken at a block's start replays the block's gains.

    Everything here runs on the audio thread, except `reset`, which runs while no render is in
    progress. */
class GridFade
{
public:
    /** Sets the ramp length (floor(rate × seconds) samples) and jumps to the target. */
    void reset (double sampleRate, double rampSeconds) noexcept { reset (static_cast<int> (std::floor (rampSeconds * sampleRate))); }

    /** Sets the ramp length in samples and jumps to the target. */
    void reset (int rampSamples) noexcept
    {
        rampLength = rampSamples;
        setNow (target);
    }

    void setNow (float value) noexcept
    {
        current = target = cellFrom = cellTo = value;
        countdown = 0;
        cellSpan = GlideGrid::cell;
    }

    /** A new target starts a ramp over the ramp length from the current value. */
    void setTarget (float value) noexcept
    {
        if (value == target)
            return;
        if (rampLength <= 0)
        {
            setNow (value);
            return;
        }
        target = value;
        countdown = rampLength;
        step = (target - current) / static_cast<float> (rampLength);
    }

    float getTarget() const noexcept { return target; }
    float getCurrentValue() const noexcept { return current; }

    /** True when the gain stays 0 until a new target comes. */
    bool isSilent() const noexcept { return countdown == 0 && current == 0.0f && cellFrom == 0.0f && cellTo == 0.0f; }

    /** True when the next samples pass unchanged. */
    bool isUnity() const noexcept { return countdown == 0 && cellFrom == 1.0f && cellTo == 1.0f && current == 1.0f; }

    /** Moves n samples on from `offsetInCell`; with a buffer, multiplies its first n samples
        (every channel) by the gain. */
    void process (juce::AudioBuffer<float>* buffer, int offsetInCell, int numSamples) noexcept
    {
        GlideGrid grid;
        grid.advance (offsetInCell);
        const auto n = buffer != nullptr ? juce::jmin (numSamples, buffer->getNumSamples()) : 0;
        for (int done = 0; done < numSamples;)
        {
            const auto m = grid.pieceOf (numSamples - done);
            if (grid.atCellStart())
                stepCell();
            apply (buffer, done, juce::jmin (m, n - done), grid.offsetInCell());
            grid.advance (m);
            done += m;
        }
    }

    /** For an owner that walks the grid itself: at each cell's first sample `stepCell`, then
        `gainAt` each sample's place in the cell. The ramp moves a whole cell on; one that ends
        inside the cell reaches its target at its own sample and holds it for the rest. */
    void stepCell() noexcept
    {
        cellFrom = current;
        cellSpan = countdown > 0 ? juce::jmin (countdown, GlideGrid::cell) : GlideGrid::cell;
        if (countdown <= GlideGrid::cell)
        {
            current = target;
            countdown = 0;
        }
        else
        {
            current += step * static_cast<float> (GlideGrid::cell);
            countdown -= GlideGrid::cell;
        }
        cellTo = current;
    }

    float gainAt (int offsetInCell) const noexcept
    {
        return offsetInCell < cellSpan ? cellFrom + (cellTo - cellFrom) / static_cast<float> (cellSpan) * static_cast<float> (offsetInCell)
                                       : cellTo;
    }

private:
    void apply (juce::AudioBuffer<float>* buffer, int start, int length, int offset) const noexcept
    {
        if (buffer == nullptr || length <= 0 || (cellFrom == 1.0f && cellTo == 1.0f))
            return;

        if (cellFrom == cellTo)
        {
            for (int c = 0; c < buffer->getNumChannels(); ++c)
                buffer->applyGain (c, start, length, cellFrom);
            return;
        }

        // Each sample's gain from its place in the cell alone, so a cut through the cell does
        // not change it.
        const auto slope = (cellTo - cellFrom) / static_cast<float> (cellSpan);
        for (int c = 0; c < buffer->getNumChannels(); ++c)
        {
            auto* samples = buffer->getWritePointer (c, start);
            for (int i = 0; i < length; ++i)
            {
                const auto k = offset + i;
                samples[i] *= k < cellSpan ? cellFrom + slope * static_cast<float> (k) : cellTo;
            }
        }
    }

    float current = 1.0f, target = 1.0f, step = 0.0f;
    int countdown = 0, rampLength = 0;
    float cellFrom = 1.0f, cellTo = 1.0f;
    int cellSpan = GlideGrid::cell;
};
} // namespace tulo
