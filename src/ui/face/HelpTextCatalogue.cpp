#include "ui/face/HelpTextCatalogue.h"

namespace tulo::help
{
namespace
{
    bool isAllDigits (const juce::String& text)
    {
        return text.isNotEmpty() && text.containsOnly ("0123456789");
    }

    TopicRegistry buildRegistry()
    {
        TopicRegistry registry;
        for (const auto table : { headerTopics(), faceTopics(), waveformTopics(), sequenceEditorTopics(), mixerTurntableTopics(),
                                  effectsTopics(), libraryAndSettingsTopics() })
        {
            for (const auto& entry : table)
            {
                auto& list = registry.byId[juce::String::fromUTF8 (entry.id)];
                if (list.empty())
                    registry.idsInOrder.push_back (juce::String::fromUTF8 (entry.id));
                list.push_back (&entry);
            }
        }
        return registry;
    }
} // namespace

const TopicRegistry& topicRegistry()
{
    static const TopicRegistry registry = buildRegistry();
    return registry;
}

std::pair<juce::String, int> normaliseHelpKey (const juce::String& id)
{
    if (topicRegistry().byId.count (id) > 0)
        return { id, -1 };

    if (const int hash = id.lastIndexOfChar ('#'); hash > 0)
    {
        const auto number = id.substring (hash + 1);
        return { id.substring (0, hash), isAllDigits (number) ? number.getIntValue() : -1 };
    }

    if (id.startsWith ("pad_"))
    {
        juce::StringArray parts;
        parts.addTokens (id.substring (4), "_", "");
        if (parts.size() == 2 && isAllDigits (parts[0]) && isAllDigits (parts[1]))
            return { "pad", parts[0].getIntValue() + 1 };
    }

    if (const int dash = id.lastIndexOfChar ('-'); dash > 0)
        if (const auto number = id.substring (dash + 1); isAllDigits (number))
            return { id.substring (0, dash), number.getIntValue() };

    return { id, -1 };
}

std::optional<std::pair<juce::String, juce::String>> lookupHelpText (const juce::String& id, const HelpContext& context)
{
    if (id.isEmpty())
        return std::nullopt;

    const auto [key, number] = normaliseHelpKey (id);
    const auto& byId = topicRegistry().byId;
    const auto found = byId.find (key);
    if (found == byId.end())
        return std::nullopt;

    for (const auto* entry : found->second)
    {
        if (entry->condition != nullptr && ! entry->condition (context))
            continue;

        const auto filled = number >= 0 ? juce::String (number) : juce::String();
        auto title = juce::String::fromUTF8 (entry->title).replace ("{n}", filled).trim();
        auto text = juce::String::fromUTF8 (entry->text).replace ("{n}", filled).trim();
        if (title.isEmpty() || text.isEmpty())
            return std::nullopt;
        return std::pair { std::move (title), std::move (text) };
    }
    return std::nullopt;
}

bool hasHelpText (const juce::String& id)
{
    return topicRegistry().byId.count (normaliseHelpKey (id).first) > 0;
}
} // namespace tulo::help
