/*
 * Declares the macro page, its rows, the watcher on its ancestors and a few helpers that give
 * labels and buttons a common look. The page owns the view-model, and the rows keep references to
 * it. Calls go from the rows into the view-model, and its changes come back to the page as a
 * listener. Slot numbers run from 1 in this interface, with 0 for no slot.
 */
#pragma once

#include "ui/settings/HostSlotsViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginProcessor;

namespace tulo
{
class MacroTargetPickerComponent;
struct ControlAddress;

juce::Font macroFont (float height);
// The caller owns the label and still has to add it to a parent.
std::unique_ptr<juce::Label> makeMacroLabel (const juce::String& text, juce::Colour colour, float height);
void styleMacroButton (juce::TextButton& button);
juce::String macroSlotTitle (int slot);

/** The Macros tab: the 64 host macro slots as rows with Choose, Learn, Clear and Default,
    "Reset All", and the target picker over the page. Mirrors every change of its view-model
    and closes the picker whenever the page stops showing. */
class HostSlotsPanel : public juce::Component, public HostSlotsViewModel::Listener
{
public:
    using RequestConfirmation = std::function<void (const juce::String& message, std::function<void()> onConfirm)>;

    // Leaves 36 for the controls after the margins of 6 above and below.
    static constexpr int rowHeight = 48;

    /** One macro slot's line; acts through the view-model, updated by the page. */
    class SlotRow : public juce::Component
    {
    public:
        SlotRow (HostSlotsViewModel& viewModel, int slot, std::function<void (int)> onChoose);

        void paint (juce::Graphics& g) override;
        void resized() override;

        // Belongs to the page, which must outlive the row.
        HostSlotsViewModel& viewModel;
        const int slot;
        std::function<void (int)> onChoose;
        std::unique_ptr<juce::Label> slotLabel;
        std::unique_ptr<juce::Label> targetLabel;
        std::unique_ptr<juce::Label> detailLabel;
        std::unique_ptr<juce::TextButton> chooseButton;
        std::unique_ptr<juce::TextButton> learnButton;
        std::unique_ptr<juce::TextButton> clearButton;
        std::unique_ptr<juce::TextButton> defaultButton;
    };

    // The confirmation callback may be empty; "Reset All" then acts without asking.
    HostSlotsPanel (PluginProcessor& processor, RequestConfirmation requestConfirmation);
    // Defined in the .cpp, because deleting the picker needs its full type, which is just declared
    // here.
    ~HostSlotsPanel() override;

    /** Called after a row's "Learn" armed a slot. */
    std::function<void()> onLearnStarted;
    // Declared ahead of the rows, so it is destroyed after them.
    HostSlotsViewModel viewModel;

    void resized() override;
    void paint (juce::Graphics&) override {}
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void hostSlotsChanged() override;

    // Slots outside 1 to numSlots are ignored.
    void showPickerForSlot (int slot);
    // Also forgets the slot and the candidates, so a later pick assigns nothing.
    void hidePicker();
    void pickTarget (const ControlAddress& address);
    void resetAllClicked();

    // OwnedArray checks the index, so a slot out of range, such as 0 or 65, gives null.
    SlotRow* getSlotRow (int slot) noexcept { return slotRows[slot - 1]; }
    juce::TextButton& getResetAllButton() noexcept { return *resetAllButton; }
    juce::Label& getIntroLabel() noexcept { return *introLabel; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    juce::Component& getRowsHolder() noexcept { return *rowsHolder; }
    MacroTargetPickerComponent& getPicker() noexcept { return *picker; }
    int getPickerSlot() const noexcept { return pickerSlot; }

private:
    // Follows the components above the page, as a component isn't told when a parent's visibility
    // flag changes.
    class AncestorWatcher : public juce::ComponentListener
    {
    public:
        explicit AncestorWatcher (HostSlotsPanel& owner) : page (owner) {}
        ~AncestorWatcher() override { detach(); }
        void attach();
        void detach();
        void componentVisibilityChanged (juce::Component& component) override;
        void componentParentHierarchyChanged (juce::Component& component) override;

    private:
        HostSlotsPanel& page;
        // Weak, since ancestors may be deleted before the page is.
        std::vector<juce::WeakReference<juce::Component>> watched;
    };

    bool isHiddenInHierarchy() const;
    void hidePickerWhenHidden();

    RequestConfirmation requestConfirmation;
    std::unique_ptr<juce::Label> introLabel;
    std::unique_ptr<juce::TextButton> resetAllButton;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::Component> rowsHolder;
    // Index i holds slot i + 1.
    juce::OwnedArray<SlotRow> slotRows;
    std::unique_ptr<MacroTargetPickerComponent> picker;
    // Filled when the picker opens and emptied when it closes.
    std::vector<MacroTargetPickerModel::Candidate> candidateCache;
    // The slot the open picker chooses for, or 0 while it is closed.
    int pickerSlot = 0;
    std::unique_ptr<AncestorWatcher> ancestorWatcher;

    // Lets resetAllClicked notice that the page has gone before the answer came.
    JUCE_DECLARE_WEAK_REFERENCEABLE (HostSlotsPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostSlotsPanel)
};
} // namespace tulo
