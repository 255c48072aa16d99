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

TopicId splitTopicId (const juce::String& id)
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

std::optional<HelpTopic> findTopic (const juce::String& id, const HelpContext& context)
{
    if (id.isEmpty())
        return std::nullopt;

    const auto [base, index] = splitTopicId (id);
    const auto& byId = topicRegistry().byId;
    const auto found = byId.find (base);
    if (found == byId.end())
        return std::nullopt;

    for (const auto* entry : found->second)
    {
        if (entry->condition != nullptr && ! entry->condition (context))
            continue;

        const auto number = index >= 0 ? juce::String (index) : juce::String();
        HelpTopic topic { juce::String::fromUTF8 (entry->title).replace ("{n}", number).trim(),
                          juce::String::fromUTF8 (entry->text).replace ("{n}", number).trim() };
        if (topic.title.isEmpty() || topic.text.isEmpty())
            return std::nullopt;
        return topic;
    }
    return std::nullopt;
}

bool hasTopic (const juce::String& id)
{
    return topicRegistry().byId.count (splitTopicId (id).base) > 0;
}

std::optional<std::pair<juce::String, juce::String>> lookupHelpText (const juce::String& id, const HelpContext& context)
{
    if (auto topic = findTopic (id, context))
        return std::pair { topic->title, topic->text };
    return std::nullopt;
}

bool hasHelpText (const juce::String& id)
{
    return hasTopic (id);
}

std::pair<juce::String, int> normaliseHelpKey (const juce::String& id)
{
    const auto split = splitTopicId (id);
    return { split.base, split.index };
}
} // namespace tulo::help
