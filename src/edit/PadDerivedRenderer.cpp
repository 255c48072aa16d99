/*
 * Renders reversed, normalised, gained and time-stretched variants of a pad's sample and assigns
 * them to the pad under a new key. A key is a base followed by tokens for the edits made, so gain
 * and stretch can parse it, start from an earlier sound in the cache and put the later edits back
 * on top. A pad operation runs begin, renders and commits where needed, and reaches finish only
 * when that has succeeded. finish assigns the key, applies the pad updates and records the before
 * and after snapshots as one undo step.
 */
#include "edit/PadDerivedRenderer.h"

#include "edit/EditHistory.h"
#include "edit/PadAddress.h"
#include "edit/PadEditCommand.h"
#include "edit/PadLookup.h"
#include "engine/InputStageSwitches.h"
#include "engine/SampleNames.h"
#include "engine/cache/SampleCache.h"
#include "engine/dsp/AnalogInputStage.h"
#include "engine/interfaces/ISampleCommitter.h"
#include "sampleproc/RenderVariantKey.h"
#include "sampleproc/stretch/StretchKeys.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"

#include <cmath>

namespace tulo
{
namespace
{
    using Buffer = juce::AudioBuffer<float>;
    using Key = RenderVariantKey;
    using Token = RenderVariantKey::Token;

    constexpr float normalisedPeak = 0.95f;
    // A peak this close to the target counts as normalised already, which avoids a new variant for
    // an inaudible change.
    constexpr float peakTolerance = 0.0001f;
    constexpr int maxInputGainDb = 40;

    // Token kinds by their variant index: 0..3 are the edits re-applied on top of a render.
    bool isTrailingEdit (const Token& token) noexcept { return token.index() <= 3; }
    // Index 4 falls in neither group. Both tests rest on the order of the variant's alternatives,
    // so a new or moved token kind means checking them again.
    bool isStructuralEdit (const Token& token) noexcept { return token.index() >= 5; }

    template <typename Kind>
    bool is (const Token& token) noexcept
    {
        return std::holds_alternative<Kind> (token);
    }

    /** The buffer when it holds something to work on: a channel and at least 2 samples. */
    const Buffer* usable (const Buffer* buffer) noexcept
    {
        return buffer != nullptr && buffer->getNumChannels() >= 1 && buffer->getNumSamples() >= 2 ? buffer : nullptr;
    }

    float peakOf (const Buffer& buffer)
    {
        float peak = 0.0f;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            peak = juce::jmax (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
        return peak;
    }

    // Silence is left as it is: its peak of 0 cannot be divided by.
    void scaleToPeak (Buffer& buffer, float target)
    {
        const auto peak = peakOf (buffer);
        if (peak > 0.0f)
            buffer.applyGain (target / peak);
    }

    void reverseAll (Buffer& buffer) { buffer.reverse (0, buffer.getNumSamples()); }

    struct TrailingEdits
    {
        bool normalise = false;
        bool reverse = false; // an odd number of reversals
    };

    // Folds a run of edits into two flags. Normalising twice counts once and two reversals cancel,
    // so reverse, normalise, reverse comes out as normalise alone.
    TrailingEdits trailingEditsOf (const std::vector<Token>& tokens)
    {
        TrailingEdits edits;
        for (const auto& token : tokens)
        {
            edits.normalise = edits.normalise || is<Key::Normalize> (token);
            edits.reverse = edits.reverse != is<Key::Reverse> (token);
        }
        return edits;
    }

    // Runs in the order in which appendTrailing writes the tokens, so the sound matches its key.
    void applyTrailingEdits (Buffer& buffer, const TrailingEdits& edits)
    {
        if (edits.normalise)
            scaleToPeak (buffer, normalisedPeak);
        if (edits.reverse)
            reverseAll (buffer);
    }

    // The make-up mark is written only behind a gain. At 0 dB neither token appears, so the
    // make-up setting does not create separate keys for the same sound.
    void appendGain (std::vector<Token>& tokens, int gainDb, bool noMakeup)
    {
        if (gainDb <= 0)
            return;
        tokens.emplace_back (Key::InputGain { gainDb });
        if (noMakeup)
            tokens.emplace_back (Key::NoMakeup {});
    }

    void appendTrailing (std::vector<Token>& tokens, TrailingEdits edits)
    {
        if (edits.normalise)
            tokens.emplace_back (Key::Normalize {});
        if (edits.reverse)
            tokens.emplace_back (Key::Reverse {});
    }

    /** Where the closing run of normalise, reverse, gain and no-make-up tokens begins. */
    std::size_t closingRunStart (const std::vector<Token>& tokens)
    {
        // Gives the token count when the last token is not such an edit, which makes the run
        // empty, and 0 when all tokens belong to it.
        auto start = tokens.size();
        while (start > 0 && isTrailingEdit (tokens[start - 1]))
            --start;
        return start;
    }

    /** The position of the gain that `lastInputGain` reads, or −1 when it reads none. */
    int lastInputGainIndex (const std::vector<Token>& tokens)
    {
        // The search passes back over normalise, reverse, make-up and stretch tokens; any other
        // kind ends it, so a gain beneath that one is not reported.
        for (auto i = static_cast<int> (tokens.size()) - 1; i >= 0; --i)
        {
            const auto& token = tokens[static_cast<std::size_t> (i)];
            if (is<Key::InputGain> (token))
                return i;
            if (! (is<Key::Normalize> (token) || is<Key::Reverse> (token) || is<Key::NoMakeup> (token) || is<Key::TimeStretch> (token)))
                return -1;
        }
        return -1;
    }

} // namespace

// What one operation carries from begin to finish. The snapshot is moved out in finish, so an Edit
// serves a single operation.
struct PadDerivedRenderer::Edit
{
    int pad = -1;
    PadParameters* parameters = nullptr;
    juce::String key;
    PadEditSnapshot before;
};

PadDerivedRenderer::PadDerivedRenderer (IPadManager& pads) : padManager (pads) {}

// Must run before anything touches the pad, because the snapshot taken here is the state that undo
// restores. It fails without a cache, a committer, a pad that resolves or a sample on it.
bool PadDerivedRenderer::begin (int pad, Edit& edit) const
{
    if (sampleCache == nullptr || sampleCommitter == nullptr)
        return false;

    auto* parameters = PadAddress::ofPad (pad).resolve (&padManager);
    if (parameters == nullptr)
        return false;

    edit.key = parameters->getSampleId();
    if (edit.key.isEmpty())
        return false;

    edit.pad = pad;
    edit.parameters = parameters;
    edit.before = PadEditCommand::captureSnapshot (*parameters);
    return true;
}

void PadDerivedRenderer::finish (Edit& edit, const juce::String& newKey, const juce::String& status, const juce::String& label,
                                 const std::function<void (PadParameters&)>& updates)
{
    if (onStatus)
        onStatus (status + padLabel (edit.pad));

    auto& parameters = *edit.parameters;
    // The key is assigned first, so the updates act on the pad as the assignment leaves it and
    // have the last word.
    samplenames::assignDerivedSample (parameters, newKey);
    if (updates)
        updates (parameters);
    sampleCommitter->cutPadForCommit (edit.pad);

    // Without a history the edit stays in effect but leaves no undo step.
    if (editHistory == nullptr)
        return;

    // Taken once the key and the updates are in place; any earlier and a redo would lose them.
    auto after = PadEditCommand::captureSnapshot (parameters);
    editHistory->perform (new PadEditCommand (&padManager, voiceCutter, edit.pad, std::move (edit.before), std::move (after)), edit.pad,
                          label);
}

bool PadDerivedRenderer::commit (const juce::String& key, Buffer buffer, double rate)
{
    return sampleCommitter->commitSampleToPad (key, std::make_unique<Buffer> (std::move (buffer)), rate).ok;
}

InputStageSwitches PadDerivedRenderer::currentSwitches() const
{
    return sampleCache->getImportProcessing().getSwitches();
}

void PadDerivedRenderer::applyInputGainStage (Buffer& buffer, int gainDb, bool makeupOff, double sourceRate,
                                              const InputStageSwitches& switches)
{
    // At 0 dB the whole stage is bypassed, whatever the switches say, and the buffer stays
    // untouched.
    if (gainDb <= 0)
        return;

    AnalogInputStage stage;
    stage.useExplicitGain = true;
    // Decibels become a linear factor: 20 dB gives 10 and the limit of 40 dB gives 100.
    stage.gain = static_cast<float> (std::pow (10.0, gainDb / 20.0));
    stage.normaliseOutput = ! makeupOff;
    stage.saturationEnabled = switches[InputStageSwitch::saturation];
    stage.slewEnabled = switches[InputStageSwitch::slew];
    stage.preampNoiseEnabled = switches[InputStageSwitch::preampNoise];
    stage.hfDroopEnabled = switches[InputStageSwitch::hfDroop];
    stage.phaseInversionEnabled = switches[InputStageSwitch::phaseInversion];
    // The stage needs a positive rate, so a missing one falls back to 44100. It is built anew for
    // each render, so no state carries over from another sound.
    stage.prepare (sourceRate > 0.0 ? sourceRate : 44100.0);
    stage.reset();
    stage.process (buffer);
}

bool PadDerivedRenderer::replaysExactly (const Token& token) noexcept
{
    // A gain's sound depends on the input stage's switches at the time, which may differ now.
    return is<Key::Normalize> (token) || is<Key::Reverse> (token) || is<Key::TimeStretch> (token);
}

// False means that the stretch failed. A token of a kind without a branch here changes nothing and
// still gives true.
bool PadDerivedRenderer::replayEdit (Buffer& buffer, double rate, const Token& token)
{
    if (is<Key::TimeStretch> (token))
    {
        // The settings are read back from the token's own text, so the replay uses what the key
        // records and not the current options.
        auto options = timeStretch::optionsFromKey (Key::tokenText (token));
        auto stretched = timeStretch::render (buffer, rate, options);
        if (! stretched)
            return false;
        buffer = std::move (*stretched);
    }
    else if (is<Key::Normalize> (token))
    {
        // As the renders leave it: a sound at or above full scale, or already at the peak, stays.
        const auto peak = peakOf (buffer);
        if (peak > 0.0f && peak < 1.0f && std::abs (peak - normalisedPeak) > peakTolerance)
            buffer.applyGain (normalisedPeak / peak);
    }
    else if (is<Key::Reverse> (token))
    {
        reverseAll (buffer);
    }
    return true;
}

//==============================================================================
int PadDerivedRenderer::reversePad (int pad)
{
    // Plain result codes whose meaning differs between the operations: 2 is a failure here, but
    // "nothing to do" in normalizePad.
    constexpr int reversed = 0, backToForward = 1, failed = 2;

    Edit edit;
    if (! begin (pad, edit))
        return failed;

    // Yields the frame count that finish needs for the truncation, or -1 when the source is
    // unusable or the commit fails.
    const auto reverseInto = [this] (const juce::String& from, const juce::String& to)
    {
        const auto* current = usable (sampleCache->find (from));
        if (current == nullptr)
            return -1;
        Buffer copy (*current);
        reverseAll (copy);
        // Read before the commit, which moves the buffer away.
        const auto frames = copy.getNumSamples();
        return commit (to, std::move (copy), sampleCache->sourceRateFor (from)) ? frames : -1;
    };

    int frames = -1;
    int result = reversed;
    juce::String newKey;

    // The length test keeps a key made of the suffix alone from being cut down to an empty one.
    if (edit.key.endsWith ("#rev") && edit.key.length() > 4)
    {
        newKey = edit.key.dropLastCharacters (4);
        result = backToForward;
        // Going back from "kick#rev" to "kick" uses the forward sound if it is still cached;
        // otherwise the reversed one is turned round again and committed under the forward key.
        if (const auto* forward = sampleCache->find (newKey))
            frames = forward->getNumSamples();
        else
            frames = reverseInto (edit.key, newKey);
    }
    else
    {
        newKey = edit.key + "#rev";
        frames = reverseInto (edit.key, newKey);
    }

    if (frames < 0)
        return failed;

    finish (edit, newKey, "Reverse ", "Reverse", [frames] (PadParameters& p)
            { p.mirrorTruncation (frames); });
    return result;
}

int PadDerivedRenderer::normalizePad (int pad)
{
    constexpr int normalised = 0, silent = 1, nothingToDo = 2, failed = 3;

    Edit edit;
    if (! begin (pad, edit))
        return failed;

    const auto* current = usable (sampleCache->find (edit.key));
    if (current == nullptr)
        return failed;

    const auto peak = peakOf (*current);
    // Has to precede the comparisons, where an infinite peak would pass as nothing to do.
    if (! std::isfinite (peak))
        return failed;
    if (peak == 0.0f)
        return silent;
    // A peak of 0.5 is scaled by 0.95 / 0.5 = 1.9. One of 0.95005 lies within the tolerance, and
    // one at or above full scale is not turned down.
    if (peak >= 1.0f || std::abs (peak - normalisedPeak) <= peakTolerance)
        return nothingToDo;

    Buffer copy (*current);
    copy.applyGain (normalisedPeak / peak);
    const auto newKey = edit.key + "#norm";
    if (! commit (newKey, std::move (copy), sampleCache->sourceRateFor (edit.key)))
        return failed;

    finish (edit, newKey, "Normalize ", "Normalize", {});
    return normalised;
}

int PadDerivedRenderer::setInputGain (int pad, int gainDb)
{
    constexpr int rendered = 0, switchedBack = 1, unchanged = 2, failed = 3;

    Edit edit;
    if (! begin (pad, edit))
        return failed;

    // Limited before the comparison and the key, so a request for 55 dB is the same as one for 40
    // dB.
    gainDb = juce::jlimit (0, maxInputGainDb, gainDb);
    const auto makeupOff = ! padManager.isMakeupGainEnabled();
    const auto parsed = Key::parse (edit.key);
    // The make-up setting matters only with a gain in place, so at 0 dB equal gains are enough.
    if (gainDb == parsed.lastInputGain() && (gainDb == 0 || parsed.noMakeupInEffect() == makeupOff))
        return unchanged;

    const auto& tokens = parsed.tokens;
    const auto closing = closingRunStart (tokens);
    const auto trailing = trailingEditsOf ({ tokens.begin() + static_cast<std::ptrdiff_t> (closing), tokens.end() });
    const auto gainIndex = lastInputGainIndex (tokens);
    const auto updates = [gainDb] (PadParameters& p)
    { p.setInputGainDb (gainDb); };

    // A gain under a stretch is replaced where it stands: the sound is rebuilt from the key
    // before that gain and stretched again, so the gain never stacks on a second stage.
    if (gainIndex >= 0 && static_cast<std::size_t> (gainIndex) < closing)
    {
        const auto gainAt = static_cast<std::size_t> (gainIndex);
        std::vector<Token> newTokens (tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t> (gainAt));
        // Joined before the new gain is appended, so that it names the sound beneath the old gain.
        const auto sourceKey = Key::join (parsed.base, newTokens);
        appendGain (newTokens, gainDb, makeupOff);

        auto firstAfter = gainAt + 1;
        if (firstAfter < closing && is<Key::NoMakeup> (tokens[firstAfter]))
            ++firstAfter; // the old gain's own make-up mark
        const std::vector<Token> replayed (tokens.begin() + static_cast<std::ptrdiff_t> (firstAfter),
                                           tokens.begin() + static_cast<std::ptrdiff_t> (closing));
        newTokens.insert (newTokens.end(), replayed.begin(), replayed.end());
        appendTrailing (newTokens, trailing);
        const auto newKey = Key::join (parsed.base, newTokens);

        // When the cache already holds the new key as current, the render is skipped and the pad
        // is just switched over.
        if (! sampleCache->isCurrentGeneration (newKey))
        {
            const auto* source = usable (sampleCache->find (sourceKey));
            if (source == nullptr)
                return failed;

            const auto rate = sampleCache->sourceRateFor (sourceKey);
            Buffer buffer (*source);
            applyInputGainStage (buffer, gainDb, makeupOff, rate, currentSwitches());
            // The replay follows the gain stage and precedes the closing edits, the order in which
            // the new key lists them.
            for (const auto& token : replayed)
                if (! replayEdit (buffer, rate, token))
                    return failed;
            applyTrailingEdits (buffer, trailing);
            if (! commit (newKey, std::move (buffer), rate))
                return failed;
        }

        finish (edit, newKey, "Input Gain ", "SP Input Gain", updates);
        return gainDb == 0 ? switchedBack : rendered;
    }

    // For the tokens gain, reverse the closing run starts at 0: the source is the bare base, and
    // the new key is the base with the new gain and then the reverse.
    std::vector<Token> newTokens (tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t> (closing));
    const auto prefix = Key::join (parsed.base, newTokens);
    appendGain (newTokens, gainDb, makeupOff);
    appendTrailing (newTokens, trailing);
    const auto newKey = Key::join (parsed.base, newTokens);

    // At 0 dB with no closing edits the new key is the prefix itself, so the cached sound is used
    // without a render. With closing edits left, the code below applies them to the prefix again.
    if (newKey == prefix && sampleCache->find (prefix) != nullptr)
    {
        finish (edit, newKey, "Input Gain ", "SP Input Gain", updates);
        return switchedBack;
    }

    const auto* source = usable (sampleCache->find (prefix));
    if (source == nullptr)
        return failed;

    const auto rate = sampleCache->sourceRateFor (prefix);
    Buffer buffer (*source);
    applyInputGainStage (buffer, gainDb, makeupOff, rate, currentSwitches());
    applyTrailingEdits (buffer, trailing);
    if (! commit (newKey, std::move (buffer), rate))
        return failed;

    finish (edit, newKey, "Input Gain ", "SP Input Gain", updates);
    return rendered;
}

int PadDerivedRenderer::timeStretchPad (int pad, TimeStretchEngine::Options& options)
{
    constexpr int stretched = 0, unchanged = 1, failed = 2;

    // The options are changed in place, so the caller sees the values that were really used.
    timeStretch::normaliseOptions (options);

    Edit edit;
    if (! begin (pad, edit))
        return failed;

    const auto parsed = Key::parse (edit.key);
    const auto preKey = parsed.keyBeforeTimeStretch();
    const auto trailingTokens = parsed.tokensAfterLastTimeStretch();
    const auto structural = std::any_of (trailingTokens.begin(), trailingTokens.end(), isStructuralEdit);

    auto renderOptions = options;
    juce::String sourceKey;
    juce::String newKey;
    int gainDb = 0;
    bool noMakeup = false;
    TrailingEdits trailing;

    if (structural || sampleCache->find (preKey) == nullptr)
    {
        // The current sound stretched again by what takes it from its present length to the
        // one asked for; the edits after the stretch are part of that sound.
        const auto current = renderKey::stretchPercentOf (edit.key);
        // From a sound at 200 percent to a requested 150, the step is 150 / 200 * 100 = 75
        // percent.
        const auto relative = static_cast<double> (options.percent) / current * 100.0;
        // The limit applies to the step and not to the total: going from 20 to 200 percent would
        // be a step of 1000 and is refused.
        if (relative < 10.0 || relative > 800.0)
            return failed;

        renderOptions.percent = static_cast<float> (relative);
        timeStretch::normaliseOptions (renderOptions);
        sourceKey = edit.key;
        // A step that changes nothing keeps the key, which ends below as unchanged.
        newKey = renderOptions.isIdentity() ? edit.key : edit.key + timeStretch::variantSuffix (renderOptions);
    }
    else
    {
        // Rendered again from the unstretched sound, with the edits that sat on the old
        // stretch put back on top of the new one.
        const Key after { {}, trailingTokens };
        gainDb = after.lastInputGain();
        noMakeup = after.noMakeupInEffect();
        trailing = trailingEditsOf (trailingTokens);
        sourceKey = preKey;

        auto runStart = parsed.lastTimeStretchIndex();
        if (runStart < 0)
            runStart = static_cast<int> (parsed.tokens.size());
        // Steps back over neighbouring stretch tokens, so the new stretch replaces the whole run
        // instead of stacking on it.
        while (runStart > 0 && is<Key::TimeStretch> (parsed.tokens[static_cast<std::size_t> (runStart - 1)]))
            --runStart;
        std::vector<Token> tokens (parsed.tokens.begin(), parsed.tokens.begin() + runStart);
        // An identity stretch adds no token, so asking for the original length leads back to a key
        // without one.
        if (! renderOptions.isIdentity())
            if (const auto token = Key::parseToken (timeStretch::variantSuffix (renderOptions)))
                tokens.push_back (*token);
        appendGain (tokens, gainDb, noMakeup);
        appendTrailing (tokens, trailing);
        newKey = Key::join (parsed.base, tokens);
    }

    if (newKey == edit.key)
        return unchanged;

    const auto* source = usable (sampleCache->find (sourceKey));
    if (source == nullptr)
        return failed;
    const auto rate = sampleCache->sourceRateFor (sourceKey);

    if (! sampleCache->isCurrentGeneration (newKey))
    {
        Buffer buffer;
        if (renderOptions.isIdentity())
        {
            buffer = *source;
        }
        else if (auto stretchedBuffer = timeStretch::render (*source, rate, renderOptions))
        {
            buffer = std::move (*stretchedBuffer);
        }
        else
        {
            return failed;
        }

        // After a relative stretch the gain is 0 and both trailing flags are off, so these steps
        // do nothing: the source already contains those edits.
        applyInputGainStage (buffer, gainDb, noMakeup, rate, currentSwitches());
        if (trailing.normalise)
        {
            const auto peak = peakOf (buffer);
            // The same rule as in replayEdit: a sound that the stretch or gain has brought to full
            // scale is not turned down.
            if (peak > 0.0f && peak < 1.0f && std::abs (peak - normalisedPeak) > peakTolerance)
                buffer.applyGain (normalisedPeak / peak);
        }
        if (trailing.reverse)
            reverseAll (buffer);
        if (! commit (newKey, std::move (buffer), rate))
            return failed;
    }

    // Taken from the old key, because the tempo below is converted from the old total length to
    // the requested one and not by the relative step.
    const auto oldPercent = renderKey::stretchPercentOf (edit.key);
    const auto requested = static_cast<double> (options.percent);
    finish (edit, newKey, "Stretch ", "Timestretch",
            [before = edit.before, oldPercent, requested] (PadParameters& p)
            {
                // The cues keep their places as fractions of the sample, which a stretch keeps.
                if (! before.cuePoints.empty())
                    p.setCuePoints (before.cuePoints);
                if (before.padBpm > 0.0)
                {
                    // A longer sound is slower: 120 BPM at 100 percent becomes 100 * 120 / 100 /
                    // (200 / 100) = 60 at 200 percent.
                    p.setPadBpm (oldPercent * before.padBpm / 100.0 / (requested / 100.0));
                    p.setPadBpmManual (before.padBpmManual);
                }
                if (before.padKey.isNotEmpty())
                {
                    p.setPadKey (before.padKey);
                    p.setPadKeyManual (before.padKeyManual);
                }
            });
    return stretched;
}
} // namespace tulo
