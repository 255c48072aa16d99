#pragma once

#include "sampleproc/stretch/ComplexFloat.h"
#include "sampleproc/stretch/HalfBinStft.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace tulo
{
/** A phase vocoder over the half-bin STFT that changes a stream's length without changing its
    pitch. Output comes at a fixed hop; each frame reads the input at the output position times
    the input/output length ratio.

    Each band's output phase is first advanced by the input's own phase advance (horizontal
    prediction), then rebuilt in ascending band order from its neighbours at distance 1 and L
    (vertical propagation), which keeps transients and partials coherent. Only the loudest
    channel of a band is propagated; the others keep their input phase difference to it, so the
    stereo image survives. Beyond a factor of 2 the vertical steps are jittered from a
    fixed-seed MT19937, so a render is the same on every run and every machine.

    Calling order: configure, preRoll, process (one or more calls), drain. `configure`
    allocates; `process` allocates nothing; `drain` allocates its zero input. One thread at a
    time. */
class SpectralStretcher
{
public:
    struct Band
    {
        ComplexFloat current; // spectrum at the current input position
        ComplexFloat previous; // spectrum one hop earlier in the input
        ComplexFloat output; // synthesis spectrum, carried from frame to frame
        float energy = 0.0f; // |current|²
    };

    struct Prediction
    {
        float energy = 0.0f;
        ComplexFloat current;
    };

    static constexpr double frameSeconds = 0.12;
    static constexpr double hopSeconds = 0.03;
    static constexpr std::uint32_t jitterSeed = 1398035011u;

    SpectralStretcher();

    void configure (int channels, int frameLength, int hop);

    int inputDelay() const noexcept { return stft.getFrameLength() - stft.getAnalysisPeak(); }
    int outputDelay() const noexcept { return stft.getSynthesisPeak(); }

    /** Loads `length` samples of history per channel without producing output; `speed` is
        input samples per output sample, which sets the first frame's stretch factor. */
    void preRoll (const float* const* inputs, int length, double speed);

    void process (const float* const* inputs, int inputLength, float* const* outputs, int outputLength);

    /** Writes the last `count` samples of the stream, then restarts it. */
    void drain (float* const* outputs, int count, double speed);

private:
    void copyInput (const float* const* inputs, int upTo);
    void processFrame();
    void processSpectrumStep();
    float nextJitter (float factor, float low) noexcept;
    Band* bandsOf (int channel) noexcept { return bands.data() + static_cast<size_t> (channel) * static_cast<size_t> (numBands); }
    Prediction* predictionsOf (int channel) noexcept
    {
        return predictions.data() + static_cast<size_t> (channel) * static_cast<size_t> (numBands);
    }

    int numChannels = 0;
    int numBands = 0;
    HalfBinStft stft;
    std::vector<Band> bands;
    std::vector<Prediction> predictions;
    std::vector<ComplexFloat> hopTurn;

    std::uint64_t samplesSinceFrame = std::numeric_limits<std::uint64_t>::max();
    bool freshSpectrum = false;
    bool refreshPrevious = false;
    float stretchFactor = 0.0f;

    std::uint64_t silentRun = 0;
    bool silenceStart = true;

    int lastInputPos = -1;
    bool preRolled = false;
    float preRollFactor = 1.0f;

    std::mt19937 generator { jitterSeed };
    std::vector<float> scratch;
    std::vector<float> zeros;
    int copied = 0;
};

namespace timeStretch
{
    /** The clean stretch of a whole buffer by `factor` (0.1..8, not 1): a new buffer of the
        source's channel count and max (1, round (n × factor)) samples, every sample finite
        and within ±4. Each hit's rise is copied unstretched at its stretched place and the
        pieces between hits go through the vocoder on their own, each at the source's mean
        level. Depends only on the source, the rate and the factor. Runs on the calling
        thread; a fresh engine per piece. A factor outside 0.1..8 is limited to it; a rate
        that is not positive gives silence. */
    juce::AudioBuffer<float> renderClean (const juce::AudioBuffer<float>& source, double sampleRate, double factor);
} // namespace timeStretch
} // namespace tulo
