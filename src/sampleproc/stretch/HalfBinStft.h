#pragma once

#include "sampleproc/stretch/ComplexFloat.h"
#include "sampleproc/stretch/HalfBinRealFft.h"

#include <vector>

namespace tulo
{
/** Overlapping windowed frames over the half-bin transform, for analysis and overlap-add
    synthesis of C channels.

    Each frame is rotated so that the window's peak is time zero of the transform; samples
    before the peak wrap to the end of the FFT buffer with their sign inverted (the periodicity
    of a half-bin transform). Output is divided sample by sample by the accumulated products
    of the analysis and synthesis windows (the weight ring), so a frame passed through
    unchanged reconstructs its input exactly. The ring is preloaded with a share of the
    steady-state weights so that the first samples of a stream stay bounded.

    `configure` allocates everything; the frame operations allocate nothing. */
class HalfBinStft
{
public:
    /** N for a frame of B samples: N/2 is 2^k, 3·2^k or 5·2^k, and N ≥ B. */
    static int fastFftSize (int frameLength) noexcept;

    /** The Kaiser β that makes a window of frameLength / hop = ratio reconstruct well. */
    static double windowBeta (double ratio) noexcept;

    /** Sizes every buffer, builds the windows for the hop and clears with a preload of 0.1. */
    void configure (int channels, int frameLength, int hop);

    /** Builds both windows and their peaks for this hop (perfect-reconstruction Kaiser). */
    void setHop (int hop);

    /** Empties the rings and spectra and preloads the weights with scale × steady state. */
    void clear (float scale) noexcept;

    /** Writes samples at the write position without moving it. */
    void pushInput (int channel, int count, const float* samples) noexcept;
    void advanceInput (int count) noexcept;

    /** The channel's spectrum from the frame that ends `delay` samples before the write position. */
    void analyseFrame (int channel, int delay) noexcept;

    /** Adds the inverse of the channel's spectrum into the output ring from the read position. */
    void synthesiseFrame (int channel) noexcept;

    /** Normalised output from `offset` samples after the read position, which stays put. */
    void peekOutput (int channel, int offset, int count, float* destination) const noexcept;

    /** Clears `count` samples at the read position and moves it on. */
    void advanceOutput (int count) noexcept;

    /** Replaces the weights from the read position on by their running maximum, so that the
        last samples of a stream, which will get no further frames, are not over-amplified. */
    void holdWeights() noexcept;

    int getFrameLength() const noexcept { return frameLength; }
    int getHop() const noexcept { return hop; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBands() const noexcept { return fftSize / 2; }
    int getAnalysisPeak() const noexcept { return analysisPeak; }
    int getSynthesisPeak() const noexcept { return synthesisPeak; }
    const float* getAnalysisWindow() const noexcept { return analysisWindow.data(); }
    const float* getSynthesisWindow() const noexcept { return synthesisWindow.data(); }

    ComplexFloat* getSpectrum (int channel) noexcept;
    const ComplexFloat* getSpectrum (int channel) const noexcept;

private:
    void accumulateWeights() noexcept;

    int numChannels = 0;
    int frameLength = 0;
    int hop = 0;
    int fftSize = 0;
    int inputLength = 0; // B + H + 1

    std::vector<float> input; // numChannels rows of inputLength
    int writePosition = 0;
    std::vector<float> output; // numChannels rows of frameLength
    int readPosition = 0;
    std::vector<float> weights;

    std::vector<float> analysisWindow, synthesisWindow;
    int analysisPeak = 0;
    int synthesisPeak = 0;

    std::vector<float> frame;
    std::vector<float> linear; // one frame of ring samples, unwrapped
    std::vector<ComplexFloat> spectra; // numChannels rows of N/2
    HalfBinRealFft fft;
};
} // namespace tulo
