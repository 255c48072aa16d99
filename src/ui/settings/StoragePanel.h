#pragma once

#include "ui/settings/StorageListModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

namespace tulo
{
/** The Storage tab: the shared sample store's entries, one 34 px row each, ticked by clicks and
    deleted after a confirmation the owner shows. Refreshes only through its own actions. */
class StoragePanel : public juce::Component
{
public:
    using RequestConfirmation = std::function<void (const juce::String& message, std::function<void()> onConfirm)>;

    static constexpr int rowHeight = 34;

    StoragePanel (PluginProcessor& processor, RequestConfirmation requestConfirmation);
    ~StoragePanel() override;

    void refresh();
    void updateSummary();
    void selectOld();
    void requestDelete();

    StorageListModel& getModel() noexcept { return model; }
    juce::Label& getSummaryLabel() noexcept { return summaryLabel; }
    juce::TextButton& getSelectOldButton() noexcept { return selectOldButton; }
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TextButton& getRefreshButton() noexcept { return refreshButton; }
    juce::Component& getList() noexcept { return list; }

    void resized() override;

private:
    class List : public juce::Component
    {
    public:
        explicit List (StoragePanel& owner) : panel (&owner) {}
        void mouseDown (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

    private:
        StoragePanel* panel;
    };

    StorageListModel model;
    RequestConfirmation requestConfirmation;
    juce::Label summaryLabel;
    juce::TextButton selectOldButton { "Select old (30d)" };
    juce::TextButton deleteButton { "Delete" };
    juce::TextButton refreshButton { "Refresh" };
    juce::Viewport viewport;
    List list { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StoragePanel)
};

/** "now", or the whole minutes, hours or days in `elapsedMs` ("1m", "36h" reads "1d"). */
juce::String storageElapsedText (juce::int64 elapsedMs);
} // namespace tulo
