#pragma once

#include "ui/settings/MacroTargetPickerModel.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class PluginProcessor;

namespace tulo
{
/** The 64 host macro slots as display rows, and the macros page's verbs. Every change goes
    through the processor as one undoable step; the rows only mirror what the processor holds.
    Message thread. */
class HostSlotsViewModel
{
public:
    static constexpr int numSlots = 64;

    struct Row
    {
        enum class Status : int
        {
            unmapped = 0,
            mapped = 1,
            missing = 2
        };

        int slot = 0;
        juce::String label;
        juce::String targetPath;
        Status status = Status::unmapped;
        bool isDefault = false;

        bool operator== (const Row&) const = default;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void hostSlotsChanged() = 0;
    };

    explicit HostSlotsViewModel (PluginProcessor& processor);

    /** Called after `learnSlot` armed a slot. */
    std::function<void()> onLearnStarted;

    /** Rebuilds the rows; listeners hear of it only when a row changed. */
    void refresh();
    static juce::String targetText (const Row& row);

    bool assignSlot (int slot, const juce::String& instanceId, const juce::String& paramKey);
    bool clearSlot (int slot);
    bool resetSlotToDefault (int slot);
    bool resetAllToDefaults();
    /** Arms the next touched on-screen control to be mapped to the slot. */
    bool learnSlot (int slot);

    std::vector<MacroTargetPickerModel::Candidate> pickerCandidates() const;
    MacroTargetPickerModel buildPickerModel (const std::vector<MacroTargetPickerModel::Candidate>& candidates, const juce::String& query) const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    std::vector<Row> rows;

private:
    std::vector<Row> buildRows() const;

    PluginProcessor& processor;
    std::vector<Listener*> listeners;
};
} // namespace tulo
