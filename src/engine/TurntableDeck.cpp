/*
 * Moves a platter speed by motor or by hand and mixes the deck's voice with the main bus through
 * equalisers, upfaders and a crossfader. Controls arrive through atomics that the render side
 * reads once per call. The cue step judges movement by the speed the platter step last computed. A
 * gate blends between the plain sum of voice and bus and the full mixer, and once it is silent the
 * mixer is bypassed.
 */
#include "engine/TurntableDeck.h"

#include <cmath>
#include <cstring>

namespace tulo
{
namespace
{
    // The finite test must come first: a NaN fails both comparisons in jlimit and would pass
    // through. The range is symmetric, so negative speeds survive.
    double clampRate (double value) noexcept
    {
        return std::isfinite (value) ? juce::jlimit (-TurntableDeck::maxRate, TurntableDeck::maxRate, value) : 0.0;
    }
} // namespace

TurntableDeck::TurntableDeck() = default;

// A non-finite knob falls back to the middle of its range, whereas a non-finite fader, in level,
// falls back to 0.
float TurntableDeck::knob (float value) noexcept
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.5f;
}

float TurntableDeck::level (float value) noexcept
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

void TurntableDeck::prepare (double sampleRate, int maximumBlock)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    voice.prepare (rate);
    voice.reset();
    samplePeriod = 1.0 / rate;
    motorSpeed = platterRate = 0.0;
    touching = false;
    motorOn.store (false);
    brake.store (false);
    touchWord.store (0);
    movingPublished.store (false);
    voicePad = -1;
    releaseIssued = false;

    // mixVoice works in chunks of this size, so a block longer than maximumBlock is still rendered
    // in full.
    const auto frames = juce::jmax (maximumBlock, 8192);
    for (auto* buffer : { &deckBuffer, &deckEqBuffer, &mainEqBuffer })
    {
        buffer->setSize (2, frames);
        buffer->clear();
    }

    // The gate ramp lasts 12 ms, 529 samples at 44100 Hz; the lower bound of 1 keeps a very low
    // rate from giving a ramp of no length.
    gateRamp = static_cast<int> (std::floor (rate * 0.012));
    gate.reset (juce::jmax (1, gateRamp));
    gate.setNow (isEngaged() ? 1.0f : 0.0f);

    // Both ends of the gain glide start at the current settings, so the first block does not fade
    // from stale values.
    const auto fades = crossfaderGains (crossfaderPosition.load(), crossfaderCurve.load(), crossfaderHamster.load());
    cellEnd = { level (upfaderDeck.load()), fades.deck, level (upfaderMain.load()), fades.main };
    cellStart = cellEnd;
    mixGrid.reset();
    mixerResting = false;

    deckEq.prepare (rate);
    mainEq.prepare (rate);
    for (int b = 0; b < 3; ++b)
    {
        deckEq.setKnobNow (static_cast<DeckEq::Band> (b), knob (deckEqKnobs[(size_t) b].load()));
        mainEq.setKnobNow (static_cast<DeckEq::Band> (b), knob (mainEqKnobs[(size_t) b].load()));
    }
}

// Position 0 is full deck, 1 full main, swapped by reverse. Curve 0 gives cosine and sine fades,
// 0.707 each at the centre. Curve 1 holds both sides at full level except in the outer 2 percent
// of travel: at position 0.99 the deck gain is 0.01 * 50 = 0.5 and main is 1. Values between blend
// the two shapes.
TurntableDeck::Gains TurntableDeck::crossfaderGains (float position, float curve, bool reverse) noexcept
{
    auto d = std::isfinite (position) ? juce::jlimit (0.0f, 1.0f, position) : 0.0f;
    if (reverse)
        d = 1.0f - d;
    const auto theta = d * juce::MathConstants<float>::halfPi;
    const auto k = std::isfinite (curve) ? juce::jlimit (0.0f, 1.0f, curve) : 0.0f;
    const auto deck = (juce::jlimit (0.0f, 1.0f, (1.0f - d) * 50.0f) - std::cos (theta)) * k + std::cos (theta);
    const auto main = (juce::jlimit (0.0f, 1.0f, d * 50.0f) - std::sin (theta)) * k + std::sin (theta);
    // Rounding can take the cosine slightly below 0 at the end of travel, so the results are
    // clamped again.
    return { level (deck), level (main) };
}

// Packs the speed's bits (low 32) and the touch flag (bit 32) into one atomic word, so the reader
// cannot pair a flag with the speed of another call. The speed is stored unchecked; advancePlatter
// clamps it.
void TurntableDeck::setHand (bool isTouching, float speed) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &speed, sizeof (bits));
    touchWord.store (static_cast<std::uint64_t> (bits) | (isTouching ? std::uint64_t { 1 } << 32 : 0));
}

void TurntableDeck::advancePlatter (int n) noexcept
{
    const auto word = touchWord.load (std::memory_order_relaxed);
    touching = (word >> 32) & 1u;
    if (! touching)
    {
        const auto on = motorOn.load (std::memory_order_relaxed);
        const auto target = on ? 1.0 : 0.0;
        const auto tau = on ? 0.004 : (brake.load (std::memory_order_relaxed) ? 0.12 : 0.9);
        // Exponential approach by elapsed time, so the block size hardly matters. With 512 samples
        // at 48000 Hz, a motor switched on from rest reaches about 0.93, while one switched off at
        // speed 1 drops to about 0.988, or 0.915 with the brake.
        motorSpeed = std::exp (-n * samplePeriod / tau) * (motorSpeed - target) + target;
        // The exponential only nears its target, so the last 0.005 is snapped; a stopped motor
        // thus reaches exactly 0.
        if (std::abs (motorSpeed - target) < 0.005)
            motorSpeed = target;
    }
    else
    {
        float speed = 0.0f;
        const auto bits = static_cast<std::uint32_t> (word & 0xffffffffu);
        std::memcpy (&speed, &bits, sizeof (speed));
        // The hand overwrites the motor's speed, so on letting go the motor carries on from the
        // hand's last speed.
        motorSpeed = clampRate (speed);
    }
    platterRate = clampRate (motorSpeed);
    // Published last, because isMoving reads the touch flag and the rate set above.
    movingPublished.store (isMoving(), std::memory_order_release);
}

bool TurntableDeck::isMoving() const noexcept
{
    const auto on = motorOn.load (std::memory_order_relaxed);
    // With the motor off, the middle test is true exactly when the platter is touched, so a
    // platter held still counts as moving.
    return on || on != touching || std::abs (platterRate) > 0.005;
}

void TurntableDeck::releaseVoice() noexcept
{
    // The flag keeps repeated calls from releasing a voice that is still ringing out; the pad is
    // forgotten either way.
    if (voice.isSounding() && ! releaseIssued)
    {
        voice.release();
        releaseIssued = true;
    }
    voicePad = -1;
}

void TurntableDeck::applyCue() noexcept
{
    // A cue at rest is dropped, not kept for later.
    const auto request = seekRequest.exchange (-1, std::memory_order_acq_rel);
    // The exchange has already put back -1, meaning no request, so a cue is tried once whether or
    // not these conditions hold.
    if (request >= 0 && isMoving() && voice.isSounding() && voice.hasExternalRate())
        voice.seek (request);
}

void TurntableDeck::mixVoice (juce::AudioBuffer<float>& mainBus, int n) noexcept
{
    gate.setTarget (isEngaged() ? 1.0f : 0.0f);
    for (int b = 0; b < 3; ++b)
    {
        deckEq.setKnobTarget (static_cast<DeckEq::Band> (b), knob (deckEqKnobs[(size_t) b].load (std::memory_order_relaxed)));
        mainEq.setKnobTarget (static_cast<DeckEq::Band> (b), knob (mainEqKnobs[(size_t) b].load (std::memory_order_relaxed)));
    }

    const auto fades = crossfaderGains (crossfaderPosition.load (std::memory_order_relaxed), crossfaderCurve.load (std::memory_order_relaxed),
                                        crossfaderHamster.load (std::memory_order_relaxed));
    const Gains4 target { level (upfaderDeck.load (std::memory_order_relaxed)), fades.deck,
                          level (upfaderMain.load (std::memory_order_relaxed)), fades.main };

    const auto running = ! gate.isSilent();
    if (! running)
    {
        // A closed mixer rests, so how the block that closed it was cut leaves no trace.
        if (! mixerResting)
        {
            deckEq.settle();
            mainEq.settle();
            mixerResting = true;
        }
        // While bypassed, the gains follow the controls directly, so reopening starts from the
        // current fader positions. The gate and grid still advance by n to keep their place in the
        // stream.
        cellStart = cellEnd = target;
        gate.process (nullptr, mixGrid.offsetInCell(), n);
        mixGrid.advance (n);
        if (voice.isSounding())
            voice.render (mainBus, 0, n);
        return;
    }
    mixerResting = false;
    cellEnd = target;
    const auto mainChannels = juce::jmin (2, mainBus.getNumChannels());
    const auto capacity = deckBuffer.getNumSamples();

    for (int done = 0; done < n; done += capacity)
    {
        const auto m = juce::jmin (capacity, n - done);
        deckBuffer.clear (0, m);
        voice.render (deckBuffer, 0, m);
        for (int c = 0; c < 2; ++c)
        {
            // The equalisers work on copies, because the dry deck and bus samples are still needed
            // for the blend below. A mono bus feeds both channels of its copy.
            deckEqBuffer.copyFrom (c, 0, deckBuffer, c, 0, m);
            if (mainChannels > 0)
                mainEqBuffer.copyFrom (c, 0, mainBus, juce::jmin (c, mainChannels - 1), done, m);
        }
        deckEq.process (deckEqBuffer, m);
        mainEq.process (mainEqBuffer, m);

        for (int k = 0; k < m; ++k)
        {
            // Gains glide across each 64-sample cell of the stream from where the last cell
            // left them, whatever the block size.
            if (mixGrid.atCellStart())
            {
                cellStart = cellEnd;
                cellEnd = target;
                gate.stepCell();
            }
            // Runs from 0 to 63/64 within a cell; the end value itself is reached as the next
            // cell's start.
            const auto u = static_cast<float> (mixGrid.offsetInCell()) * (1.0f / static_cast<float> (GlideGrid::cell));
            const auto v = gate.gainAt (mixGrid.offsetInCell());
            mixGrid.advance (1);
            const auto ramp = [u, this] (int i)
            { return cellStart[(size_t) i] + (cellEnd[(size_t) i] - cellStart[(size_t) i]) * u; };
            // At gate 0 both gains are 1, leaving the plain sum of voice and bus; at gate 1 the
            // faders apply fully. Halfway, with the upfader at 1 and a crossfade gain of 0.707,
            // the deck gain is 0.354 + 0.5 = 0.854.
            const auto deckGain = ramp (0) * ramp (1) * v + (1.0f - v);
            const auto mainGain = ramp (2) * ramp (3) * v + (1.0f - v);
            for (int c = 0; c < mainChannels; ++c)
            {
                // The reference still holds the dry bus sample while the right-hand side is
                // evaluated, so bus and deck must be combined in this one assignment.
                auto& out = mainBus.getWritePointer (c)[done + k];
                out = ((1.0f - v) * deckBuffer.getSample (c, k) + v * deckEqBuffer.getSample (c, k)) * deckGain
                      + (v * mainEqBuffer.getSample (c, k) + (1.0f - v) * out) * mainGain;
            }
        }
    }
}
} // namespace tulo
