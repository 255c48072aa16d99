/*
 * Writes and reads the texts that identify dragged items, and puts a dropped effect plug-in into a
 * pad's chain. A make function joins prefix and payload, its is function tests the prefix alone,
 * and its parse function also checks the payload where that is a number. Numbers go through one
 * overflow-checked reader, so damaged text yields -1 or a skipped id and never a wrapped value.
 */
#include "ui/face/DragDescriptors.h"

#include "edit/effects/EffectsController.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"

#include <limits>
#include <optional>

namespace dragdrop
{
namespace
{
    const juce::String machinePadPrefix = "machinePad:";
    const juce::String librarySamplePrefix = "librarySample:";
    const juce::String hostedInstrumentPrefix = "hostedInstrument:";
    const juce::String hostedEffectPluginPrefix = "hostedEffectPlugin:";

    /** The value of a non-empty run of decimal digits, or none when it is not one or when it
        does not fit below `limit`: a wrapped value could name a valid pad or sample. */
    std::optional<juce::uint64> digitsValue (juce::String::CharPointerType text, juce::uint64 limit)
    {
        if (text.isEmpty())
            return std::nullopt;

        juce::uint64 value = 0;
        for (; ! text.isEmpty(); ++text)
        {
            const auto c = *text;
            if (c < '0' || c > '9')
                return std::nullopt;
            const auto digit = static_cast<juce::uint64> (c - '0');
            // Tests before multiplying, so value never exceeds limit, which is itself accepted.
            // With limit 2147483647 and value 214748364, a next digit 7 passes, since (limit - 7)
            // / 10 is 214748364; an 8 lowers the bound to 214748363 and is refused. The
            // subtraction needs a limit of at least 9.
            if (value > (limit - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
        return value;
    }

    // The result is empty both without the prefix and with nothing after it; a caller that must
    // tell these apart tests the prefix first.
    juce::String payload (const juce::String& description, const juce::String& prefix)
    {
        return description.startsWith (prefix) ? description.substring (prefix.length()) : juce::String();
    }
} // namespace

juce::String makeMachinePad (int pad) { return machinePadPrefix + juce::String (pad); }

bool isMachinePad (const juce::String& description) { return description.startsWith (machinePadPrefix); }

int parseMachinePad (const juce::String& description)
{
    if (! isMachinePad (description))
        return -1;

    // Blanks around the number are tolerated, a sign is not: " 12 " gives 12, "-3" gives -1.
    const auto digits = payload (description, machinePadPrefix).trim();
    const auto value = digitsValue (digits.getCharPointer(), static_cast<juce::uint64> (std::numeric_limits<int>::max()));
    return value ? static_cast<int> (*value) : -1;
}

juce::String makeLibrarySamples (const std::vector<juce::int64>& ids)
{
    // Ids 3 and 7 become "librarySample:3,7"; an empty list leaves the prefix alone, which still
    // counts as library samples but parses to no ids.
    juce::StringArray tokens;
    for (auto id : ids)
        tokens.add (juce::String (id));
    return librarySamplePrefix + tokens.joinIntoString (",");
}

bool isLibrarySamples (const juce::String& description) { return description.startsWith (librarySamplePrefix); }

std::vector<juce::int64> parseLibrarySamples (const juce::String& description)
{
    std::vector<juce::int64> ids;
    if (! isLibrarySamples (description))
        return ids;

    juce::StringArray tokens;
    tokens.addTokens (payload (description, librarySamplePrefix), ",", {});
    for (const auto& raw : tokens)
    {
        const auto token = raw.trim();
        const bool negative = token.startsWithChar ('-');
        auto digits = token.getCharPointer();
        // Steps over the sign so that only the magnitude is read. A lone "-" leaves nothing and is
        // skipped like other malformed tokens.
        if (negative)
            ++digits;

        // The magnitude of the most negative id is one more than that of the largest.
        constexpr auto largest = static_cast<juce::uint64> (std::numeric_limits<juce::int64>::max());
        const auto magnitude = digitsValue (digits, negative ? largest + 1 : largest);
        if (! magnitude)
            continue;
        // The negation is done unsigned, where it wraps by definition: a magnitude of 2^63 stays
        // 2^63 and converts to the most negative id. Negating it as a signed number would
        // overflow.
        ids.push_back (negative ? static_cast<juce::int64> (0 - *magnitude) : static_cast<juce::int64> (*magnitude));
    }
    return ids;
}

juce::String makeHostedInstrument (const juce::String& identifier) { return hostedInstrumentPrefix + identifier; }

bool isHostedInstrument (const juce::String& description) { return description.startsWith (hostedInstrumentPrefix); }

juce::String parseHostedInstrument (const juce::String& description) { return payload (description, hostedInstrumentPrefix); }

juce::String makeHostedEffectPlugin (const juce::String& identifier) { return hostedEffectPluginPrefix + identifier; }

bool isHostedEffectPlugin (const juce::String& description) { return description.startsWith (hostedEffectPluginPrefix); }

juce::String parseHostedEffectPlugin (const juce::String& description) { return payload (description, hostedEffectPluginPrefix); }

HostedEffectDropResult addHostedEffectToPad (tulo::EffectsController& effects, const juce::KnownPluginList& plugins, int pad,
                                             const juce::String& identifier)
{
    HostedEffectDropResult result;
    if (identifier.isEmpty())
        return result;

    const auto description = plugins.getTypeForIdentifierString (identifier);
    if (description == nullptr)
        return result;

    const auto id = effects.addHostedEffect (tulo::EffectChainTarget::pad, pad, *description, -1);
    // An id of 0 means that the controller added nothing.
    if (id == 0)
        return result;

    result.added = true;
    result.instanceId = id;
    // The controller reports only the id, so the slot is looked up in the chain after the
    // insertion. The pad is limited to the valid range for this lookup.
    result.slotIndex = indexOfInstance (effects.chainTree (tulo::EffectChainTarget::pad, juce::jlimit (0, tulo::numPads - 1, pad)), id);
    return result;
}

int indexOfInstance (const juce::ValueTree& chain, juce::int64 instanceId)
{
    // Answers with the slot number stored in the child, not with the child's position in the tree,
    // so the two need not agree.
    for (const auto& slot : chain)
        if (slot.hasType (tulo::ids::effectSlot) && static_cast<juce::int64> (slot[tulo::ids::effectInstanceId]) == instanceId)
            return static_cast<int> (slot[tulo::ids::slotIndex]);
    return -1;
}
} // namespace dragdrop
