/*
 * Renders a block of input into an output block of another length by spectral frames placed one
 * output hop apart. process maps the start of a frame to an input position, feeds the input ring
 * up to it and calls processFrame, which analyses, lets processSpectrumStep rebuild the phases and
 * synthesises. Magnitudes come from the current input, while phases continue from the last output,
 * so the band records carry state from frame to frame and block to block. preRoll may supply
 * earlier input before the first process, and drain renders the end of a stream and clears for the
 * next.
 */
#include "sampleproc/stretch/SpectralStretcher.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    // Compared with the squares summed over the whole block and its channels, not with the level
    // of a sample.
    constexpr float silenceThreshold = 1.0e-15f;
    constexpr float energyFloor = 1.0e-15f;
    constexpr float minStretchFactor = 0.5f;
    // Beyond this stretch factor the vertical prediction draws its band distances at random.
    constexpr float jitterThreshold = 2.0f;

    // The phase of `phase` with the magnitude that the prediction's energy asks for.
    ComplexFloat shapeToEnergy (ComplexFloat phase, const SpectralStretcher::Prediction& prediction) noexcept
    {
        // Scales by the root of the wanted energy over the present one: 3 + 4i has 25, so an
        // energy of 100 doubles it to 6 + 8i. When the predictions have cancelled to almost
        // nothing, the input's own phase is taken instead.
        auto n = norm (phase);
        if (n <= energyFloor)
        {
            phase = prediction.current;
            // The floor makes a silent band come out as 0 and not as 0 / 0.
            n = norm (prediction.current) + energyFloor;
        }
        return phase * std::sqrt (prediction.energy / n);
    }

    // The current spectrum at a fractional band, 0 outside it. floor() by truncation and a
    // correction, which is exact and much cheaper than the library call on plain SSE2.
    forcedinline ComplexFloat interpolateBands (const SpectralStretcher::Band* channelBands, int numBands, float position) noexcept
    {
        // Only positions from −1 up to the last band reach a band; this also rejects non-numbers.
        if (! (position >= -1.0f && position < static_cast<float> (numBands)))
            return {};
        // The range test above also keeps this cast in bounds. For −0.25 truncation gives 0, the
        // correction −1, and t = 0.75, so the result is three quarters of band 0.
        auto i = static_cast<int> (position);
        if (static_cast<float> (i) > position)
            --i;
        const auto t = position - static_cast<float> (i);
        const auto lo = i >= 0 ? channelBands[i].current : ComplexFloat {};
        const auto hi = i + 1 < numBands ? channelBands[i + 1].current : ComplexFloat {};
        return lo + (hi - lo) * t;
    }
} // namespace

SpectralStretcher::SpectralStretcher() = default;

void SpectralStretcher::configure (int channels, int frameLength, int hop)
{
    numChannels = std::max (1, channels);
    // The band count, the scratch length and the turns below are read back from the transform, so
    // it is configured first.
    stft.configure (numChannels, frameLength, hop);
    numBands = stft.getNumBands();

    const auto records = static_cast<size_t> (numChannels) * static_cast<size_t> (numBands);
    bands.assign (records, {});
    predictions.assign (records, {});

    // The largest count exceeds the hop, so a frame starts with the first output sample.
    samplesSinceFrame = std::numeric_limits<std::uint64_t>::max();
    freshSpectrum = false;
    refreshPrevious = false;
    stretchFactor = 0.0f;
    scratch.assign (static_cast<size_t> (stft.getFrameLength() + stft.getHop()), 0.0f);

    // Each band turns by one hop of its own centre frequency, 2π(b + ½)H/N, built by the same
    // float recurrence for every frame, so it is built once.
    const auto twoPi = juce::MathConstants<float>::twoPi;
    const auto n = static_cast<float> (stft.getFftSize());
    const auto h = static_cast<float> (stft.getHop());
    // Band 0 turns by theta and each next band by delta more. With N = 1024 and a hop of 256 these
    // are π/4 and π/2.
    const auto theta = twoPi * 0.5f * h / n;
    const auto delta = twoPi * h * (1.5f / n - 0.5f / n);
    const ComplexFloat step { std::cos (delta), std::sin (delta) };
    ComplexFloat rot { std::cos (theta), std::sin (theta) };
    hopTurn.resize (static_cast<size_t> (numBands));
    for (auto& turn : hopTurn)
    {
        turn = rot;
        rot = rot * step;
    }
}

// Fills the input ring with the last frame and hop of earlier input, enough for the current frame
// and the one a hop before it. Shorter input is set at the end behind zeros: with a span of 1280
// and 500 samples, they start at 780.
void SpectralStretcher::preRoll (const float* const* inputs, int length, double speed)
{
    const auto span = stft.getFrameLength() + stft.getHop();
    std::fill (scratch.begin(), scratch.end(), 0.0f);
    const auto first = std::max (0, length - span);
    const auto count = length - first;

    float energy = 0.0f;
    for (int c = 0; c < numChannels; ++c)
    {
        auto* dest = scratch.data() + (span - count);
        for (int i = 0; i < count; ++i)
        {
            const auto x = inputs[c][first + i];
            dest[i] = x;
            energy += x * x;
        }
        stft.pushInput (c, span, scratch.data());
    }
    stft.advanceInput (span);

    if (energy >= silenceThreshold)
    {
        silentRun = 0;
        silenceStart = true;
    }

    // Makes the next frame analyse both its own spectrum and the one a hop earlier, whatever the
    // step in position.
    preRolled = true;
    const auto hop = static_cast<double> (stft.getHop());
    // Matches the factor process takes from a step of at least one sample: with a hop of 256, a
    // speed of 0.5 gives 2, and a speed of 0 gives 256 without dividing by it.
    preRollFactor = static_cast<float> (hop * speed > 1.0 ? 1.0 / speed : hop);
}

void SpectralStretcher::copyInput (const float* const* inputs, int upTo)
{
    const auto length = std::min (upTo - copied, stft.getFrameLength() + stft.getHop());
    if (length > 0)
    {
        // Samples more than a frame and a hop before upTo would be overwritten unread.
        for (int c = 0; c < numChannels; ++c)
            stft.pushInput (c, length, inputs[c] + (upTo - length));
        stft.advanceInput (length);
    }
    // An upTo behind what is already copied pushes nothing and must not move the mark back, or
    // samples would be written twice.
    copied = std::max (copied, upTo);
}

void SpectralStretcher::process (const float* const* inputs, int inputLength, float* const* outputs, int outputLength)
{
    copied = 0;
    const auto hop = stft.getHop();

    float energy = 0.0f;
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < inputLength; ++i)
            energy += inputs[c][i] * inputs[c][i];

    if (energy < silenceThreshold)
    {
        // Silent input still goes through the frames for two frame lengths, so that what is in the
        // rings can sound out. After that the block is passed on directly, repeated if the output
        // is longer.
        if (silentRun >= 2u * static_cast<std::uint64_t> (stft.getFrameLength()))
        {
            if (silenceStart)
            {
                // Done once per silence: forgets the old phases and makes the first frame after it
                // start at once.
                silenceStart = false;
                samplesSinceFrame = std::numeric_limits<std::uint64_t>::max();
                freshSpectrum = false;
                refreshPrevious = false;
                stretchFactor = 0.0f;
                std::fill (bands.begin(), bands.end(), Band {});
            }
            for (int c = 0; c < numChannels; ++c)
                for (int j = 0; j < outputLength; ++j)
                    outputs[c][j] = inputLength > 0 ? inputs[c][j % inputLength] : 0.0f;
            // The ring is fed even now, so the first frame after the silence sees what came before
            // it.
            copyInput (inputs, inputLength);
            return;
        }
        silentRun += static_cast<std::uint64_t> (std::max (0, inputLength));
    }
    else
    {
        silentRun = 0;
        silenceStart = true;
    }

    int j = 0;
    while (j < outputLength)
    {
        if (samplesSinceFrame >= static_cast<std::uint64_t> (hop))
        {
            samplesSinceFrame = 0;
            // With 240 samples in and 480 out, the frame at j = 256 ends at input position 128.
            const auto position = static_cast<int> (std::round (static_cast<float> (j) * static_cast<float> (inputLength)
                                                                / static_cast<float> (outputLength)));
            // lastInputPos counts from this block's start and may be negative: a frame at 90 in a
            // block of 100 becomes −10, so one at 30 in the next block is a step of 40.
            const auto step = position - lastInputPos;
            lastInputPos = position;
            copyInput (inputs, position);
            // Without new input the last spectrum is kept and its phases are carried on.
            freshSpectrum = preRolled || step > 0;
            // A step within one sample of the hop lets the last frame's spectrum serve as the
            // previous one. Otherwise, as with a step of 128 at a hop of 256, the spectrum a hop
            // back is analysed anew.
            if (freshSpectrum)
                refreshPrevious = preRolled || std::abs (step - hop) > 1;
            stretchFactor = preRolled ? preRollFactor : static_cast<float> (hop) / static_cast<float> (std::max (1, step));
            // Cleared after the three decisions above, which all depend on it.
            preRolled = false;
            processFrame();
        }

        // No frame starts until the hop is complete, so the run can be read in one go.
        const auto run = static_cast<int> (std::min (static_cast<std::uint64_t> (outputLength - j),
                                                     static_cast<std::uint64_t> (hop) - samplesSinceFrame));
        // samplesSinceFrame is below the hop here, so the run is at least one sample and the loop
        // moves on. The channels are read before the shared position advances.
        for (int c = 0; c < numChannels; ++c)
            stft.peekOutput (c, 0, run, outputs[c] + j);
        stft.advanceOutput (run);
        samplesSinceFrame += static_cast<std::uint64_t> (run);
        j += run;
    }

    // Input after the last frame's position is stored as well, since frames of the next block
    // reach back into it.
    copyInput (inputs, inputLength);
    lastInputPos -= inputLength;
}

void SpectralStretcher::processFrame()
{
    const auto numBandsSize = static_cast<size_t> (numBands);
    if (freshSpectrum)
    {
        if (refreshPrevious)
            for (int c = 0; c < numChannels; ++c)
            {
                // The transform has one spectrum row per channel, so this result is copied out
                // before the current frame replaces it.
                stft.analyseFrame (c, stft.getHop());
                const auto* spectrum = stft.getSpectrum (c);
                auto* channelBands = bandsOf (c);
                for (size_t b = 0; b < numBandsSize; ++b)
                    channelBands[b].previous = spectrum[b];
            }
        for (int c = 0; c < numChannels; ++c)
        {
            stft.analyseFrame (c, 0);
            const auto* spectrum = stft.getSpectrum (c);
            auto* channelBands = bandsOf (c);
            for (size_t b = 0; b < numBandsSize; ++b)
                channelBands[b].current = spectrum[b];
        }
    }

    // Needs the current spectra of the channels together, because it picks the loudest one band by
    // band.
    processSpectrumStep();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* spectrum = stft.getSpectrum (c);
        const auto* channelBands = bandsOf (c);
        // The row that held the analysis now takes the output, which synthesiseFrame transforms in
        // turn.
        for (size_t b = 0; b < numBandsSize; ++b)
            spectrum[b] = channelBands[b].output;
        stft.synthesiseFrame (c);
    }
}

float SpectralStretcher::nextJitter (float factor, float low) noexcept
{
    // The factor is 2^−24: a 32-bit draw shifted by eight fits a float exactly and gives u from 0
    // to just below 1.
    const auto u = static_cast<float> (generator() >> 8) * (1.0f / 16777216.0f);
    return low + u * (factor - low);
}

// Works in two passes. The first carries the phase of each band forward in time; the second goes
// up the bands and corrects these predictions from their neighbours. The first must finish for a
// channel's whole spectrum, because the second reads outputs above the band it is at.
void SpectralStretcher::processSpectrumStep()
{
    const auto factor = std::max (minStretchFactor, stretchFactor);
    const auto jitter = factor > jitterThreshold;
    // Centres the random distances on 2: a factor of 3 draws from 1 to 3, a factor of 6 from −2 to
    // 6.
    const auto low = 4.0f - factor;
    const auto fftSize = stft.getFftSize();
    const auto hop = stft.getHop();
    // Distance of the second neighbour in bands, 4 for N = 1024 and a hop of 256. It is at least
    // 1, as the hop is no longer than the frame.
    const auto far = static_cast<int> (std::round (static_cast<float> (fftSize) / static_cast<float> (hop)));
    const auto farF = static_cast<float> (far);
    const auto count = numBands;

    const auto* turn = hopTurn.data();
    const auto fresh = freshSpectrum;
    for (int c = 0; c < numChannels; ++c)
    {
        auto* channelBands = bandsOf (c);
        auto* channelPredictions = predictionsOf (c);
        for (int b = 0; b < count; ++b)
        {
            auto& band = channelBands[b];
            if (fresh)
            {
                // Both values take the same turn, which cancels in the product below because
                // mulConj conjugates previous. Turning just one would shift the phase by the hop
                // turn.
                band.output = band.output * turn[b];
                band.previous = band.previous * turn[b];
            }

            auto& prediction = channelPredictions[b];
            band.energy = norm (band.current);

            // Horizontal prediction: the input's own phase advance over the hop.
            const auto previousEnergy = prediction.energy;
            prediction.energy = band.energy;
            prediction.current = band.current;
            const auto advanced = band.output * mulConj (band.current, band.previous);
            // Keeps the size of a steady band: magnitudes of 2 throughout give 8 / 4 = 2. A jump
            // in the input from 2 to 10 gives 40 / 100 = 0.4, so a sudden onset weighs little in
            // the sums that follow.
            const auto denominator = std::max (previousEnergy, prediction.energy) + energyFloor;
            band.output = { advanced.re / denominator, advanced.im / denominator };
        }
    }

    // Vertical propagation, in ascending band order: bands below b are final when b is
    // reached, bands above still hold their horizontal prediction. Only the loudest channel's
    // phase is rebuilt; the others follow it with their own inter-channel phase.
    for (int b = 0; b < count; ++b)
    {
        // Which channel is loudest changes from band to band without a pattern, so it is
        // chosen without branches: a mispredicted branch here stalls the whole band chain.
        int loudest = 0;
        // On a tie the lower channel stays, as the comparison is strict.
        auto loudestEnergy = predictionsOf (0)[b].energy;
        for (int c = 1; c < numChannels; ++c)
        {
            const auto energy = predictionsOf (c)[b].energy;
            const auto louder = energy > loudestEnergy;
            loudest = louder ? c : loudest;
            loudestEnergy = louder ? energy : loudestEnergy;
        }

        const auto* p = predictionsOf (loudest);
        auto* o = bandsOf (loudest);
        const auto bf = static_cast<float> (b);
        ComplexFloat sum;

        if (b > 0)
        {
            // One band of output corresponds to f bands of input, so that phase slopes across
            // frequency grow with the stretch. At b = 10 a factor of 2 compares input band 10 with
            // 8, and a factor of 1.5 with the midpoint of 8 and 9.
            const auto f = jitter ? nextJitter (factor, low) : factor;
            sum = sum + o[b - 1].output * mulConj (p[b].current, interpolateBands (o, count, bf - f));
            // The distance is scaled along with the neighbour: far = 4 and f = 2 look 8 bands
            // down. Where that falls below the spectrum, interpolateBands returns 0 and the term
            // adds nothing.
            if (b >= far)
                sum = sum + o[b - far].output * mulConj (p[b].current, interpolateBands (o, count, bf - farF * f));
        }
        if (b < count - 1)
        {
            const auto f = jitter ? nextJitter (factor, low) : factor;
            // The same relation seen from the band above; the conjugate turns the step upwards
            // into one downwards.
            sum = sum + o[b + 1].output * conj (mulConj (p[b + 1].current, interpolateBands (o, count, static_cast<float> (b + 1) - f)));
            if (b < count - far)
                sum = sum + o[b + far].output * conj (mulConj (p[b + far].current, interpolateBands (o, count, static_cast<float> (b + far) - farF * f)));
        }

        // Must be final before the other channels follow it and before the next band reads it.
        o[b].output = shapeToEnergy (sum, p[b]);

        for (int k = 0; k + 1 < numChannels; ++k)
        {
            // Skips the loudest: with three channels and loudest = 1, k = 0 and 1 give channels 0
            // and 2.
            const auto c = k + (k >= loudest ? 1 : 0);
            const auto& own = predictionsOf (c)[b];
            // The other channels need a final output too, since the next band may find one of them
            // loudest and continue from it.
            bandsOf (c)[b].output = shapeToEnergy (o[b].output * mulConj (own.current, p[b].current), own);
        }
    }

    // Without a fresh spectrum, current has not changed, so there is nothing new to keep.
    if (freshSpectrum)
        for (auto& band : bands)
            band.previous = band.current;
}

void SpectralStretcher::drain (float* const* outputs, int count, double speed)
{
    const auto hop = stft.getHop();
    // Everything but the last hop is rendered from silent input: with a hop of 256, a count of
    // 1000 gives 744 here and a tail of 256.
    const auto plain = std::max (0, count - hop);
    if (plain > 0)
    {
        const auto inputLength = static_cast<int> (plain * speed);
        // Holds at least one zero, so the pointer stays valid when the speed leaves no input
        // samples.
        zeros.assign (static_cast<size_t> (std::max (1, inputLength)), 0.0f);
        std::vector<const float*> inputs (static_cast<size_t> (numChannels), zeros.data());
        process (inputs.data(), inputLength, outputs, plain);
    }

    const auto tail = count - plain;
    // No frame follows, so the weights are held before the tail is divided by them.
    stft.holdWeights();
    std::vector<float> folded (static_cast<size_t> (std::max (1, tail)), 0.0f);
    for (int c = 0; c < numChannels; ++c)
    {
        stft.peekOutput (c, 0, tail, outputs[c] + plain);
        // The tail that would follow is folded back with inverted sign.
        stft.peekOutput (c, tail, tail, folded.data());
        // Runs backwards from the end: the first folded sample comes off the last output sample,
        // the last one off the first of the tail.
        for (int k = 0; k < tail; ++k)
            outputs[c][count - 1 - k] -= folded[static_cast<size_t> (k)];
    }

    stft.clear (0.1f);
    // No phase may carry over from this stream into the next one.
    for (auto& band : bands)
    {
        band.previous = {};
        band.output = {};
    }
}
} // namespace tulo
