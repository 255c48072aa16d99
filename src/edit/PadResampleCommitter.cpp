/*
 * Takes a rendered pad, finds a sample key nobody uses, builds the pad's state before and after,
 * and hands both with the audio to a ResampleCommand that the history performs. All checks come
 * first, so an early return leaves pad and history untouched. The hooks are optional and are asked
 * before the command runs, while the pad still has its old sample and pitch. Follow-up actions
 * share one transaction with the resample, so one undo takes back both.
 */
#include "edit/PadResampleCommitter.h"

#include "edit/EditHistory.h"
#include "edit/PadAddress.h"
#include "edit/PadLookup.h"
#include "edit/SamplePoint.h"
#include "engine/SampleNames.h"
#include "engine/interfaces/ISampleCommitter.h"
#include "sampleproc/RenderVariantKey.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

#include <variant>

namespace tulo
{
namespace
{
    // More generations than any pad, project or history could ever hold: an engine that
    // claims every key would otherwise keep the search going for ever.
    constexpr int maxKeyProbes = 4096;
} // namespace

int PadResampleCommitter::commit (int pad, juce::AudioBuffer<float> render, double sampleRate, EditHistory& history,
                                  const std::vector<juce::int64>& bakedEffectIds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (engine == nullptr || ! validPad (pad))
        return refused;
    auto* parameters = PadAddress::ofPad (pad).resolve (&padManager);
    if (parameters == nullptr)
        return refused;

    const auto key = parameters->getSampleId();
    if (key.isEmpty())
        return padHasNoSample;
    // Written as a negated comparison so that a NaN rate is turned away as well as zero and
    // negative ones.
    if (render.getNumChannels() < 1 || render.getNumSamples() < 1 || ! (sampleRate > 0.0))
        return emptyRender;

    const auto newKey = freeResampleKey (key);
    if (newKey.isEmpty())
        return refused;

    if (labelHook)
        labelHook ("Resample " + padLabel (pad));

    // The render already holds the pitch: the pad plays it back at 0.
    const auto before = ResampleState::capture (*parameters);
    auto after = ResampleState::forRender (newKey, before);
    // The render names no file: a name read off the old key stays on as the pad's own.
    after.padName = samplenames::shownName (*parameters);
    // Positive when the pad was pitched up: a pad at 3 whose new state is at 0 gives 3.
    const auto pitchDifference = before.pitch - after.pitch;

    if (endHook)
    {
        const auto length = render.getNumSamples();
        const auto end = endHook (pad, sampleRate);
        if (end > 0 && end < length)
        {
            // The point is a fraction of the render: frame 24000 of 48000 gives 0.5. The division
            // is done in double and narrowed last, and the faders are set from the same frame so
            // that they agree with the point.
            after.endPoint = static_cast<float> (static_cast<double> (end) / length);
            const auto [coarse, fine] = samplePoint::endToCoarseFine (end, length);
            after.coarseEndFader = coarse;
            after.fineEndFader = fine;
        }
    }

    const auto state = stateHook ? stateHook (pad) : juce::ValueTree();
    auto command = std::make_unique<ResampleCommand> (&padManager, engine, pad, before, after, std::move (render), sampleRate, state,
                                                      commandHook, bakedEffectIds);

    std::vector<std::unique_ptr<juce::UndoableAction>> followUps;
    // With the pitch unchanged there is nothing to make up for, so the hook is not asked.
    if (followUpHook && pitchDifference != 0.0f)
        followUps = followUpHook (pad, pitchDifference);

    if (followUps.empty())
        return history.perform (command.release(), pad, "Resample") ? committed : refused;

    // Only a transaction opened here is closed here; one that was already open is left for its
    // opener to end.
    const auto opened = ! history.isTransactionOpen();
    history.beginTransaction ("Resample");
    const auto done = history.perform (command.release(), pad, "Resample");
    // Without the resample the follow-ups have nothing to follow; they go unperformed.
    if (done)
        for (auto& action : followUps)
            history.perform (action.release(), pad, "Resample");
    if (opened)
        history.endTransaction();
    return done ? committed : refused;
}

juce::String PadResampleCommitter::resampleKeyFor (const juce::String& key)
{
    const auto parsed = RenderVariantKey::parse (key);
    if (! parsed.tokens.empty() && std::holds_alternative<RenderVariantKey::Resample> (parsed.tokens.back()))
        return parsed.nextResampleKey();
    return parsed.withoutTrailingEdits() + "#rs";
}

juce::String PadResampleCommitter::freeResampleKey (const juce::String& key) const
{
    auto candidate = resampleKeyFor (key);
    // Each probe starts from the last candidate, so with k#rs and k#rs2 taken the search reaches
    // k#rs3. When the limit runs out the empty key makes commit return refused.
    for (int probe = 0; probe < maxKeyProbes; ++probe)
    {
        if (! isKeyInUse (candidate))
            return candidate;
        candidate = resampleKeyFor (candidate);
    }
    return {};
}

bool PadResampleCommitter::isKeyInUse (const juce::String& key) const
{
    if (engine != nullptr && engine->holdsSampleKey (key))
        return true;
    // Pads are searched as well as the engine, because a pad can name a key whose audio the engine
    // does not hold.
    for (int pad = 0; pad < numPads; ++pad)
        if (const auto* parameters = padManager.getPadParametersByIndex (pad))
            if (parameters->getSampleId() == key)
                return true;
    return false;
}
} // namespace tulo
