/*
 * Runs the same input through each sample-rate converter behind a common interface, and reports
 * speed and sound quality side by side. Converter hides who decides how much input is used: the
 * libraries are offered 512 frames and say what they took, while Tulo asks for an exact count. For
 * each row, compare gets the quality figures from measureQuality, which measures a kind once and
 * keeps the result, then times the conversion of noise. The medium libsamplerate row also leaves
 * its figures in mediumReference for later rows with the same channel count, so the order of
 * registration matters.
 */
#include "RealTime.h"

#include "engine/convert/SampleRateConverter.h"
#include "support/ToneFit.h"

#include <juce_dsp/juce_dsp.h>
#include <samplerate.h>
#include <soxr.h>

#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>

// The machine's converters beside the libraries a user would reach for (libsamplerate's three
// sinc qualities and soxr's low and high quality), on the same 26,040 → 48,000 Hz stream in
// output blocks of 128. Each benchmark prints its share of real time and what comes out: the
// level of the images (an FFT of a swept sine's output above the engine's Nyquist frequency,
// relative to the sweep), the THD+N of a 1 kHz tone and the passband (the gain of tones at
// 11 and 12.5 kHz). The columns ending in "_vs_src_medium" give each as a ratio to
// libsamplerate's medium quality, measured in the same run (its benchmarks run first for each
// channel count). The windowed sinc's row says in its label whether it meets its aims.
namespace
{
constexpr double engineRate = 26040.0;
constexpr double deviceRate = 48000.0;
constexpr int outputBlock = 128;
constexpr double secondsPerIteration = 2.0;

enum class Kind
{
    srcFastest,
    srcMedium,
    srcBest,
    soxrLow,
    soxrHigh,
    tuloWindowedSinc,
    tuloLagrange,
    tuloBandLimitedHold,
    juceWindowedSinc
};

// Produces exactly `outputBlock` frames per call from a continuous planar input stream.
class Converter
{
public:
    virtual ~Converter() = default;
    // The caller owns readPosition and passes it back unchanged: each call moves it on by the
    // input frames used, or returns it to 0 when too little of the source is left.
    virtual void process (const juce::AudioBuffer<float>& source, int& readPosition, juce::AudioBuffer<float>& out) = 0;
};

// The libraries take interleaved frames: the interleaving is done once, outside the timing.
class InterleavedConverter : public Converter
{
public:
    explicit InterleavedConverter (int channelCount) : channels (channelCount), outputFrames ((size_t) (channelCount * outputBlock)) {}

    void process (const juce::AudioBuffer<float>& source, int& readPosition, juce::AudioBuffer<float>& out) override
    {
        // The interleaved copy is rebuilt only when the size differs, so one converter must stay
        // with one source whose samples do not change.
        if ((int) interleaved.size() != source.getNumSamples() * channels)
        {
            interleaved.resize ((size_t) (source.getNumSamples() * channels));
            for (int i = 0; i < source.getNumSamples(); ++i)
                for (int c = 0; c < channels; ++c)
                    interleaved[(size_t) (i * channels + c)] = source.getSample (c, i);
        }

        int produced = 0;
        // A call may give fewer frames than asked for, so the output is gathered until the block
        // is full. 128 output frames span about 69.4 input frames, and the next call starts after
        // those reported as used, not after the 512 offered.
        while (produced < outputBlock)
        {
            if (readPosition + 512 > source.getNumSamples())
                readPosition = 0; // wrap round the (long) source; the seam is inaudible noise anyway
            const auto* in = interleaved.data() + (size_t) readPosition * (size_t) channels;
            int used = 0, made = 0;
            convert (in, 512, used, outputFrames.data() + (size_t) (produced * channels), outputBlock - produced, made);
            readPosition += used;
            produced += made;
            // Without this, a converter that neither takes nor gives a frame would keep the loop
            // running for ever.
            if (used == 0 && made == 0)
                break;
        }
        for (int c = 0; c < channels; ++c)
        {
            auto* o = out.getWritePointer (c);
            for (int i = 0; i < outputBlock; ++i)
                o[i] = outputFrames[(size_t) (i * channels + c)];
        }
    }

protected:
    virtual void convert (const float* in, int inFrames, int& used, float* out, int outFrames, int& made) = 0;
    int channels;

private:
    std::vector<float> interleaved;
    std::vector<float> outputFrames;
};

class LibSampleRate final : public InterleavedConverter
{
public:
    LibSampleRate (int converterType, int channelCount) : InterleavedConverter (channelCount)
    {
        int error = 0;
        state = src_new (converterType, channelCount, &error);
    }
    ~LibSampleRate() override { src_delete (state); }

private:
    void convert (const float* in, int inFrames, int& used, float* out, int outFrames, int& made) override
    {
        // The zeroed struct leaves end_of_input at 0, so the library treats each call as part of a
        // continuing stream.
        SRC_DATA data {};
        data.data_in = in;
        data.input_frames = inFrames;
        data.data_out = out;
        data.output_frames = outFrames;
        // Output rate over input rate, about 1.843; JUCE's interpolator takes the inverse, 0.5425.
        data.src_ratio = deviceRate / engineRate;
        src_process (state, &data);
        used = (int) data.input_frames_used;
        made = (int) data.output_frames_gen;
    }

    SRC_STATE* state = nullptr;
};

class Soxr final : public InterleavedConverter
{
public:
    Soxr (unsigned long recipe, int channelCount) : InterleavedConverter (channelCount)
    {
        const auto io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const auto quality = soxr_quality_spec (recipe, 0);
        // One thread, so soxr does not spread its work over several cores beside converters that
        // run on the calling thread.
        const auto runtime = soxr_runtime_spec (1);
        soxr_error_t error = nullptr;
        state = soxr_create (engineRate, deviceRate, (unsigned) channelCount, &error, &io, &quality, &runtime);
    }
    ~Soxr() override { soxr_delete (state); }

private:
    void convert (const float* in, int inFrames, int& used, float* out, int outFrames, int& made) override
    {
        size_t done = 0, written = 0;
        soxr_process (state, in, (size_t) inFrames, &done, out, (size_t) outFrames, &written);
        used = (int) done;
        made = (int) written;
    }

    soxr_t state = nullptr;
};

class Tulo final : public Converter
{
public:
    // The feed holds 512 frames, and the input needed for one output block must fit in it.
    Tulo (tulo::SampleRateConverter::Mode mode, int channelCount) : feed (channelCount, 512)
    {
        converter.setMode (mode);
        converter.prepare (engineRate, deviceRate, channelCount, outputBlock);
    }

    void process (const juce::AudioBuffer<float>& source, int& readPosition, juce::AudioBuffer<float>& out) override
    {
        // Asked before every block, since 69.4 frames a block is not a whole number and the count
        // has to vary to keep the stream in step.
        const auto needed = converter.getInputNeeded (outputBlock);
        if (readPosition + needed > source.getNumSamples())
            readPosition = 0;
        for (int c = 0; c < feed.getNumChannels(); ++c)
            feed.copyFrom (c, 0, source, c, readPosition, needed);
        readPosition += needed;
        converter.process (feed, needed, out, outputBlock, ~std::uint64_t { 0 });
    }

private:
    tulo::SampleRateConverter converter;
    juce::AudioBuffer<float> feed;
};

// What the windowed-sinc mode ran before it became a polyphase filter: JUCE's interpolator,
// one per channel, one output sample at a time.
class JuceSinc final : public Converter
{
public:
    explicit JuceSinc (int channelCount) : interpolators ((size_t) channelCount) {}

    void process (const juce::AudioBuffer<float>& source, int& readPosition, juce::AudioBuffer<float>& out) override
    {
        if (readPosition + 512 > source.getNumSamples())
            readPosition = 0;
        int used = 0;
        // Each channel has its own filter state but the same ratio and block length, so all use
        // the same number of input frames and the last channel's count serves for the shared
        // position.
        for (size_t c = 0; c < interpolators.size(); ++c)
            used = interpolators[c].process (engineRate / deviceRate, source.getReadPointer ((int) c) + readPosition,
                                             out.getWritePointer ((int) c), outputBlock);
        readPosition += used;
    }

private:
    std::vector<juce::WindowedSincInterpolator> interpolators;
};

std::unique_ptr<Converter> make (Kind kind, int channels)
{
    using Mode = tulo::SampleRateConverter::Mode;
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added.
    switch (kind)
    {
        case Kind::srcFastest: return std::make_unique<LibSampleRate> (SRC_SINC_FASTEST, channels);
        case Kind::srcMedium: return std::make_unique<LibSampleRate> (SRC_SINC_MEDIUM_QUALITY, channels);
        case Kind::srcBest: return std::make_unique<LibSampleRate> (SRC_SINC_BEST_QUALITY, channels);
        case Kind::soxrLow: return std::make_unique<Soxr> (SOXR_LQ, channels);
        case Kind::soxrHigh: return std::make_unique<Soxr> (SOXR_HQ, channels);
        case Kind::tuloWindowedSinc: return std::make_unique<Tulo> (Mode::windowedSinc, channels);
        case Kind::tuloLagrange: return std::make_unique<Tulo> (Mode::lagrange, channels);
        case Kind::tuloBandLimitedHold: return std::make_unique<Tulo> (Mode::bandLimitedHold, channels);
        case Kind::juceWindowedSinc: return std::make_unique<JuceSinc> (channels);
    }
    return {};
}

// Runs a mono signal (copied to two channels) through a converter: the output of channel 0.
std::vector<float> convertSignal (Kind kind, const std::vector<float>& signal, int numOutput)
{
    // The silence after the signal lets a converter read ahead of its output without the position
    // wrapping to the start, which would put a jump into the measured sound.
    juce::AudioBuffer<float> source (2, (int) signal.size() + 4096);
    source.clear();
    for (int c = 0; c < 2; ++c)
        source.copyFrom (c, 0, signal.data(), (int) signal.size());

    auto converter = make (kind, 2);
    juce::AudioBuffer<float> block (2, outputBlock);
    std::vector<float> result;
    int read = 0;
    while ((int) result.size() < numOutput)
    {
        converter->process (source, read, block);
        result.insert (result.end(), block.getReadPointer (0), block.getReadPointer (0) + outputBlock);
    }
    // Blocks are whole, so the last may overshoot: 120,000 samples take 938 blocks, or 120,064
    // samples, and 64 are cut off.
    result.resize ((size_t) numOutput);
    return result;
}

// Power in the bins above `splitHz` relative to the power below it (Hann-windowed frames of
// 8,192, averaged), in dB.
double imageLevelDb (const std::vector<float>& output, double splitHz)
{
    constexpr int order = 13;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    // JUCE's frequency-only transform works in place and needs room for twice the FFT size.
    std::vector<float> frame ((size_t) size * 2);
    std::vector<double> power ((size_t) size / 2 + 1, 0.0);
    // Frames overlap by half, and a last partial frame is left out. An output shorter than 8,192
    // samples yields no frame at all, and the result is then 0 dB.
    for (size_t start = 0; start + size <= output.size(); start += size / 2)
    {
        // Clears the magnitudes the previous transform left behind; the loop below refills only
        // the first half.
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = output[start + (size_t) i] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / size));
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (size_t b = 0; b < power.size(); ++b)
            power[b] += (double) frame[b] * frame[b];
    }
    // Bins are 48000 / 8192 = 5.86 Hz apart, so with a split at 13,020 Hz bin 2222 (13,019.5 Hz)
    // counts as below and bin 2223 (13,025.4 Hz) as above. Bin 0, the constant offset, is left
    // out.
    double below = 0.0, above = 0.0;
    for (size_t b = 1; b < power.size(); ++b)
        (b * deviceRate / size > splitHz ? above : below) += power[b];
    // The tiny terms keep the logarithm finite when either side is silent.
    return 10.0 * std::log10 ((above + 1.0e-30) / (below + 1.0e-30));
}

// The amplitude of 0.5 is also what gainDb in measureQuality divides by, so the two must change
// together.
std::vector<float> engineTone (double hz, double seconds)
{
    std::vector<float> tone ((size_t) (seconds * engineRate));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / engineRate));
    return tone;
}

// measureQuality fills this by position, so the order of the fields matters.
struct Quality
{
    double imagesDb = 0.0;
    double thdnDb = 0.0;
    double pass11kDb = 0.0;
    double pass12k5Db = 0.0;
};

// What the windowed sinc has to reach: images and THD+N below these, the passband within
// 0.1 dB at 11 kHz, in no more time than libsamplerate's medium quality.
constexpr double sincImagesAimDb = -125.0;
constexpr double sincThdnAimDb = -135.0;
constexpr double sincPassbandAimDb = 0.1;
constexpr double sincTimeAim = 1.0;

Quality measureQuality (Kind kind)
{
    // Kept by kind because the benchmark library may call a benchmark several times while it
    // settles the iteration count, and the 2 and 64 channel rows share the figures. The
    // measurement itself runs on two channels whatever the row.
    static std::map<Kind, Quality> measured;
    if (auto found = measured.find (kind); found != measured.end())
        return found->second;

    // A logarithmic sweep from 20 Hz to 12 kHz over 4 s, below the engine's Nyquist frequency.
    const auto sweepLength = (int) (4.0 * engineRate);
    std::vector<float> sweep ((size_t) sweepLength);
    const auto k = std::log (12000.0 / 20.0);
    for (int i = 0; i < sweepLength; ++i)
    {
        const auto t = i / engineRate;
        // The integral of 2 pi times a frequency that rises as 20 * exp (t / 4 * k): 20 Hz at the
        // start, about 490 Hz after 2 s and 12 kHz after 4 s. Putting the changing frequency
        // straight into sin (2 pi f t) would sweep too fast.
        const auto phase = juce::MathConstants<double>::twoPi * 20.0 * 4.0 / k * (std::exp (t / 4.0 * k) - 1.0);
        sweep[(size_t) i] = (float) (0.5 * std::sin (phase));
    }
    const auto sweepOut = convertSignal (kind, sweep, (int) (4.0 * deviceRate));

    // The tone lasts longer than the output taken from it, 3 s for 2.5 s, so its end stays out of
    // the fit.
    const auto toneOut = convertSignal (kind, engineTone (1000.0, 3.0), (int) (2.5 * deviceRate));
    const auto gainDb = [kind] (double hz)
    {
        const auto out = convertSignal (kind, engineTone (hz, 1.2), (int) (1.0 * deviceRate));
        // Unity gain gives 0 dB, and an output amplitude of 0.25 gives about -6 dB.
        return 20.0 * std::log10 (tulo::test::fitTone (out, deviceRate, hz, 8192).amplitude / 0.5);
    };

    Quality q { imageLevelDb (sweepOut, engineRate / 2.0), tulo::test::fitTone (toneOut, deviceRate, 1000.0, 8192).residualDb, gainDb (11000.0), gainDb (12500.0) };
    measured[kind] = q;
    return q;
}

// Holds the processor time of one iteration, which is 2 s of audio, with the quality measured for
// the same kind.
struct Reference
{
    double secondsPerIteration = 0.0;
    Quality quality;
};

// "aims met", or each aim missed and by how much.
std::string sincAimsVerdict (const Quality& quality, double timeRatio)
{
    std::string missed;
    const auto add = [&missed] (const char* what, double value, double aim, const char* unit)
    { missed += std::string (missed.empty() ? "" : "; ") + what + " " + juce::String (value, 2).toStdString() + unit
                + " misses " + juce::String (aim, 2).toStdString() + unit; };

    // Images and THD+N have to be strictly below their aims, so exactly -125 dB counts as missed,
    // while the passband and the time may equal theirs.
    if (quality.imagesDb >= sincImagesAimDb)
        add ("images", quality.imagesDb, sincImagesAimDb, " dB");
    if (quality.thdnDb >= sincThdnAimDb)
        add ("THD+N", quality.thdnDb, sincThdnAimDb, " dB");
    if (std::abs (quality.pass11kDb) > sincPassbandAimDb)
        add ("11 kHz gain", quality.pass11kDb, -sincPassbandAimDb, " dB");
    if (timeRatio > sincTimeAim)
        add ("time", timeRatio, sincTimeAim, "x medium");

    if (! missed.empty())
        return "aims missed: " + missed;
    // A negative ratio stands for no reference: it passes the time check above, so it has to be
    // told apart here.
    return timeRatio < 0.0 ? "quality aims met; time unmeasured (run libsamplerateMedium too)" : "aims met";
}

// Keyed by channel count, so a 64-channel row is compared with the medium quality at 64 channels.
std::map<int, Reference>& mediumReference()
{
    static std::map<int, Reference> reference;
    return reference;
}

void compare (benchmark::State& state, Kind kind, int channels)
{
    // Taken before the timed loop, so the sweeps and tones do not count towards the conversion
    // time.
    const auto quality = measureQuality (kind);

    juce::AudioBuffer<float> source (channels, (int) (engineRate * 3.0));
    // The fixed seed gives every kind the same noise at a given channel count.
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (c, i, noise (generator));

    auto converter = make (kind, channels);
    juce::AudioBuffer<float> block (channels, outputBlock);
    // The read position and the converter's state carry on from one iteration to the next, so the
    // stream is not restarted for each.
    int read = 0;
    // 96,000 output frames in blocks of 128 make 750 blocks an iteration.
    const auto blocks = (int) (deviceRate * secondsPerIteration) / outputBlock;

    double elapsed = 0.0;
    for (auto _ : state)
    {
        // Processor time, as realtime_fraction counts it: other work on a busy machine stays out.
        const auto start = std::clock();
        for (int b = 0; b < blocks; ++b)
            converter->process (source, read, block);
        benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
        elapsed += static_cast<double> (std::clock() - start) / CLOCKS_PER_SEC;
    }
    const auto perIteration = elapsed / (double) state.iterations();
    tulo::bench::reportRealTimeFraction (state, blocks * outputBlock, deviceRate);

    state.counters["images_dB"] = quality.imagesDb;
    state.counters["thdn_dB"] = quality.thdnDb;
    state.counters["pass11k_dB"] = quality.pass11kDb;
    state.counters["pass12k5_dB"] = quality.pass12k5Db;
    auto& references = mediumReference();
    // Stored before the lookup below, so the medium row finds itself and shows ratios of 1.
    if (kind == Kind::srcMedium)
        references[channels] = { perIteration, quality };
    double timeRatio = -1.0;
    if (auto found = references.find (channels); found != references.end())
    {
        const auto& reference = found->second;
        timeRatio = perIteration / reference.secondsPerIteration;
        state.counters["time_vs_src_medium"] = timeRatio;
        // The difference in dB becomes an amplitude ratio: images 20 dB lower than the reference
        // give 0.1, so smaller is better.
        state.counters["images_vs_src_medium"] = std::pow (10.0, (quality.imagesDb - reference.quality.imagesDb) / 20.0);
        state.counters["thdn_vs_src_medium"] = std::pow (10.0, (quality.thdnDb - reference.quality.thdnDb) / 20.0);
    }
    if (kind == Kind::tuloWindowedSinc)
        state.SetLabel (sincAimsVerdict (quality, timeRatio));
}

// The constant exists for its initialiser, which registers the benchmarks during static
// initialisation, before main runs them.
const bool registered = []
{
    // The medium quality stays first, since a row that runs before it finds no reference and shows
    // no ratios.
    const std::pair<Kind, const char*> kinds[] {
        { Kind::srcMedium, "libsamplerateMedium" },
        { Kind::srcFastest, "libsamplerateFastest" },
        { Kind::srcBest, "libsamplerateBest" },
        { Kind::soxrLow, "soxrLowQuality" },
        { Kind::soxrHigh, "soxrHighQuality" },
        { Kind::tuloWindowedSinc, "tuloWindowedSinc" },
        { Kind::juceWindowedSinc, "juceWindowedSincInterpolator" },
        { Kind::tuloLagrange, "tuloLagrange" },
        { Kind::tuloBandLimitedHold, "tuloBandLimitedHold" },
    };
    // The benchmarks run after these loops have ended, so each lambda holds copies of its kind and
    // channel count.
    for (const int channels : { 2, 64 })
        for (const auto& [kind, name] : kinds)
            benchmark::RegisterBenchmark ((std::string ("convertBeside/") + name + "/" + std::to_string (channels) + "ch").c_str(),
                                          [kind = kind, channels] (benchmark::State& state)
                                          { compare (state, kind, channels); })
                ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
