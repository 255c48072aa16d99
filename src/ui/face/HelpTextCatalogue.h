#pragma once

#include "ui/face/help/HelpTopicEntry.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tulo::help
{
/** Every entry of the seven help tables grouped by id, each id's entries in table order. */
struct TopicRegistry
{
    std::map<juce::String, std::vector<const HelpTopicEntry*>> byId;
    std::vector<juce::String> idsInOrder; ///< of first appearance, table by table
};

/** Built once on first use (any thread) and never changed afterwards. */
const TopicRegistry& topicRegistry();

/** A help id as its table's id and the number it carries (-1 for none): "macros.slot#12" is
    macros.slot 12, "pad_0_3" is pad 1 (pads count from 1 in the bubble), "button-numpad-5" is
    button-numpad 5; an id the tables hold is never split. */
std::pair<juce::String, int> normaliseHelpKey (const juce::String& id);

/** The title and text of the id's first entry that applies in the context, with "{n}" filled
    in and both trimmed; nothing for an empty or unknown id or an empty result. */
std::optional<std::pair<juce::String, juce::String>> lookupHelpText (const juce::String& id, const HelpContext& context);

/** Whether the tables hold the id's key, whatever the context. */
bool hasHelpText (const juce::String& id);

//==============================================================================
// The catalogue under the names its readers use; the same tables and look-up as above.

/** One row of the catalogue. */
using HelpEntry = HelpTopicEntry;

/** A help id as its catalogue id and the number it carries (-1 for none). */
struct HelpIdParts
{
    juce::String base;
    int index = -1;
};

/** The bubble's title and body; both empty when not found. */
struct HelpText
{
    juce::String title;
    juce::String body;
    bool found = false;
};

inline HelpIdParts parseHelpId (const juce::String& id)
{
    auto [base, index] = normaliseHelpKey (id);
    return { std::move (base), index };
}

inline HelpText lookupHelp (const juce::String& id, const HelpContext& context)
{
    if (auto text = lookupHelpText (id, context))
        return { std::move (text->first), std::move (text->second), true };
    return {};
}

inline bool hasHelpFor (const juce::String& id)
{
    return hasHelpText (id);
}
} // namespace tulo::help
