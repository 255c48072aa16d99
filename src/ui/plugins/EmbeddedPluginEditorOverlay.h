#pragma once

#include "hosting/IEditableHostedPlugin.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpToggleButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
/** A hosted plug-in's editor shown inside the machine's own window: a dark full-area overlay
    with a header (name and latency, help, "Done") above a scrolling area in which the editor
    sits centred. The owner keeps it hidden as a child, opens it for a pad's instrument or an
    effect slot and closes it when another view takes the screen; it closes itself at once
    when the instance it shows is released, and at its next check when the plug-in is gone,
    unready or reloaded.

    Message thread only. */
class EmbeddedPluginEditorOverlay : public juce::Component, public help::HelpTargetProvider, private juce::Timer, private IEditableHostedPlugin::ReleaseListener
{
public:
    using PluginProvider = std::function<IEditableHostedPlugin*()>;
    using SampleRateProvider = std::function<double()>;

    static constexpr int headerHeight = 44;
    static constexpr int checkIntervalMs = 66;

    /** Holds the editor inside the viewport; tells the overlay when the editor resizes itself. */
    class EditorHolder : public juce::Component
    {
    public:
        std::function<void()> onChildBoundsChanged;

        void childBoundsChanged (juce::Component*) override
        {
            if (onChildBoundsChanged)
                onChildBoundsChanged();
        }
    };

    EmbeddedPluginEditorOverlay();
    ~EmbeddedPluginEditorOverlay() override;

    /** Called when an open overlay closes. */
    std::function<void()> onClosed;

    /** Called with an instance just before the overlay takes its editor, so that a separate
        window showing it closes first (an instance's editor has one owner). */
    std::function<void (juce::AudioProcessor& instance)> onOpeningEditor;

    /** Shows the editor of the plug-in the provider returns, in front, and starts checking it;
        a shown editor closes first. False, with the overlay closed, when the plug-in is absent,
        unready or its editor is owned elsewhere. */
    bool open (PluginProvider provider, SampleRateProvider sampleRate);

    void updateHeader();
    void close();
    /** Closes the overlay when it shows the instance. */
    void closeForInstance (const juce::AudioProcessor& instance);

    /** The help mode the header's toggle shows and switches. */
    void setHelpModeViewModel (help::HelpModeViewModel* model) { helpButton.setHelpModeViewModel (model); }

    bool isOpen() const noexcept { return openFlag; }
    juce::Component* getEditor() const noexcept { return editor.get(); }
    EditorHolder& getEditorHolder() noexcept { return holder; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::String getTitleText() const { return titleLabel.getText(); }

    juce::String latencySuffix (int latencySamples) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

private:
    void timerCallback() override;
    void hostedInstanceAboutToBeReleased (IEditableHostedPlugin& plugin, juce::AudioPluginInstance& instance) override;

    void centreEditor();
    void refreshTitle();
    void detachEditor();
    void forgetPlugin();

    juce::Viewport viewport;
    EditorHolder holder;
    bool openFlag = false;
    PluginProvider pluginProvider;
    juce::String title;
    SampleRateProvider sampleRateProvider;
    std::unique_ptr<juce::Component> editor;
    const juce::AudioProcessor* instance = nullptr;
    juce::WeakReference<IEditableHostedPlugin> listenedPlugin;
    juce::Label titleLabel;
    juce::TextButton doneButton { "Done" };
    help::HelpToggleButton helpButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedPluginEditorOverlay)
};
} // namespace tulo
