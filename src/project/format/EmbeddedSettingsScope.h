#pragma once

#include "project/format/EngineSettingsTarget.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>

namespace tulo::project
{
/** While a project with its own settings is open, its engine values override the machine's
    in the running engine; the scope remembers, key by key, what it overrode and puts exactly
    those values back. It never writes the machine settings store. Runs on the thread that
    applies projects, and from its owner's destructor. */
class EmbeddedSettingsScope
{
public:
    /** The settings keys the scope applies, in the order it visits them. */
    static constexpr int numKeys = 30;

    EmbeddedSettingsScope() = default;
    ~EmbeddedSettingsScope();

    /** Restores any earlier override, then overrides the keys present in the node's `engine`
        and `metronome` children. */
    void apply (const juce::ValueTree& settings, EngineSettingsTarget& engine);
    /** Puts back every overridden key and forgets the engine. */
    void restore();

    bool isActive() const noexcept { return active; }
    bool isOverridden (const juce::Identifier& key) const;
    /** The machine's value that the project overrode, or none when the key is not overridden. */
    std::optional<juce::var> savedValue (const juce::Identifier& key) const;

private:
    struct Saved
    {
        bool overridden = false;
        bool flag = false;
        int number = 0;
        float gain = 0.0f;
        juce::String text;
    };

    bool applyKey (int row, const juce::var& value);
    void writeBack (int row);

    EngineSettingsTarget* engine = nullptr;
    bool active = false;
    std::array<Saved, numKeys> saved {};

    JUCE_DECLARE_NON_COPYABLE (EmbeddedSettingsScope)
};
} // namespace tulo::project
