#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
class SettingsPageHost;
struct SettingsKeySpec;

/** Makes the rows of the settings keys: one caption and one control bound to the settings
    store both ways, with the refresher that keeps it current on the view's tick. Rows go into
    the host's row model; the builder keeps nothing and may be dropped once the rows are made.
    Message thread. */
class SettingsRowBuilder
{
public:
    explicit SettingsRowBuilder (SettingsPageHost& pageHost) : host (pageHost) {}

    /** Every row of the key table's section `category`, in table order, stacked plainly. */
    void buildDescriptorTab (int category);
    /** The key's row; returns its index in the row model, or -1 when the key has no row (here
        or in this build). */
    int renderDescriptorRow (const SettingsKeySpec& spec);
    /** A captioned button; its caption and button answer to `helpId`. */
    juce::TextButton& addActionRow (const juce::String& caption, const juce::String& buttonText, const juce::String& helpId, std::function<void()> onClick);

private:
    void addBooleanRow (const SettingsKeySpec& spec, juce::Label& caption);
    void addStockSamplesRow();
    void addIntegerRow (const SettingsKeySpec& spec);
    void addSampleRateRow();
    void addNumberRow (const SettingsKeySpec& spec, bool fraction);
    void addTextRow (const SettingsKeySpec& spec);
    void addSoundRow();

    SettingsPageHost& host;
};
} // namespace tulo
