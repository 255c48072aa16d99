#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PluginProcessor;

namespace tulo
{
class ConfirmDialog;
class RenamePadDialog;
class SettingsPrompts;
class SettingsRowModel;
class SettingsStore;
struct SettingsViewHooks;

/** What a tab's page may reach of the settings view that shows it. The view implements it
    and outlives every page. Message thread. */
class SettingsPageHost
{
public:
    virtual ~SettingsPageHost() = default;

    virtual PluginProcessor& processor() = 0;
    virtual SettingsStore& settings() = 0;
    /** The scrolling parent of every tab's components. */
    virtual juce::Component& content() = 0;
    /** The row model the view lays out and refreshes on its tick. */
    virtual SettingsRowModel& rows() = 0;
    virtual const SettingsViewHooks& hooks() const = 0;
    virtual SettingsPrompts& prompts() = 0;
    virtual RenamePadDialog& renameDialog() = 0;
    /** The width a column of the content may take: the viewport's less its scroll bar. */
    virtual int viewportInnerWidth() const = 0;

    /** Asks through the view's confirm dialog and runs `action` on confirmation. */
    virtual void askToConfirm (const juce::String& title, const juce::String& text, const juce::String& confirmText, std::function<void()> action) = 0;
    /** A message in the confirm dialog with one "OK" button. */
    virtual void showNotice (const juce::String& title, const juce::String& message) = 0;
    /** Every row's refresher, then the project-settings flag. */
    virtual void refreshRowValues() = 0;
    /** Lays the view out again, after the page showed or hid some of its parts. */
    virtual void relayout() = 0;
    /** Rebuilds the current tab from the message loop, if the view still exists then. */
    virtual void rebuildLater() = 0;
    /** Stops the tick and hides the view. */
    virtual void close() = 0;
    /** Repaints the window, so that the machine face shows a changed look. */
    virtual void repaintMachine() = 0;
    /** The audio tab's device broadcaster: the view listens to it until the next rebuild, and
        takes its current state once now without rebuilding. */
    virtual void listenToDevices (juce::ChangeBroadcaster& devices) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SettingsPageHost)
};

/** One tab's content: built afresh into the view's content at every rebuild while its tab is
    current, and laid out only by the view's layout pass. The view destroys it when another
    tab is chosen; what it keeps between builds of the same tab survives a rebuild. */
class SettingsPage
{
public:
    virtual ~SettingsPage() = default;

    /** Makes the tab's components and adds them to the content; the content was emptied and
        the row model cleared just before. */
    virtual void build() = 0;
    /** Places the components in the content's area. */
    virtual void layout (juce::Rectangle<int> area) = 0;
    /** The height the content needs, in a viewport `available` high. */
    virtual int contentHeight (int available) const = 0;
    /** Every 125 ms while the view shows, after the rows were refreshed. */
    virtual void tick() {}
};

/** A page that is one panel over the whole content. */
template <typename Panel>
class SettingsPanelPage : public SettingsPage
{
public:
    void layout (juce::Rectangle<int> area) override
    {
        if (panel != nullptr)
            panel->setBounds (area);
    }

    int contentHeight (int available) const override { return available; }
    /** The page's panel, null until it is built. */
    Panel* getPanel() noexcept { return panel.get(); }

protected:
    explicit SettingsPanelPage (SettingsPageHost& pageHost) : host (pageHost) {}

    void showPanel() { host.content().addAndMakeVisible (*panel); }

    SettingsPageHost& host;
    std::unique_ptr<Panel> panel;
};

/** A page made only of rows: the row model stacks and measures it. */
class SettingsRowsPage : public SettingsPage
{
public:
    explicit SettingsRowsPage (SettingsPageHost& pageHost) : host (pageHost) {}

    void layout (juce::Rectangle<int> area) override;
    int contentHeight (int available) const override;

protected:
    SettingsPageHost& host;
};
} // namespace tulo
