#pragma once

#include "ui/settings/SettingsPage.h"

#include <memory>

namespace juce
{
class AudioDeviceManager;
}

namespace tulo
{
/** The Audio tab: in the standalone program the output, main output, input, sample rate and
    buffer size rows of the window's device manager (the view follows its changes while the
    tab shows); in the plug-in the note that the host controls audio. Under either, the group
    routing list: one output choice per group in use. */
class AudioSettingsTab final : public SettingsPage
{
public:
    explicit AudioSettingsTab (SettingsPageHost& host);
    ~AudioSettingsTab() override;

    void build() override;
    void layout (juce::Rectangle<int> area) override;
    int contentHeight (int available) const override { return available; }

    /** The group routing: one caption and one box per routable group. */
    const juce::OwnedArray<juce::Label>& getRoutingLabels() const noexcept { return routingLabels; }
    const juce::OwnedArray<juce::ComboBox>& getRoutingBoxes() const noexcept { return routingBoxes; }
    juce::Viewport* getRoutingViewport() noexcept { return routingViewport.get(); }
    /** The plug-in's note, else null. */
    juce::Label* getHostNoticeLabel() noexcept { return hostNoticeLabel.get(); }

private:
    void clear();
    void buildAudioDevicePanel (juce::AudioDeviceManager& devices);
    void buildRoutingSection();
    juce::ComboBox& addDeviceRow (const juce::String& caption, const juce::String& helpId);

    SettingsPageHost& host;
    std::unique_ptr<juce::Label> hostNoticeLabel;
    std::unique_ptr<juce::Component> routingHeader;
    std::unique_ptr<juce::Component> routingContent;
    std::unique_ptr<juce::Viewport> routingViewport;
    juce::OwnedArray<juce::Label> routingLabels;
    juce::OwnedArray<juce::ComboBox> routingBoxes;
};
} // namespace tulo
