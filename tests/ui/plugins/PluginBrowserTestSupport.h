/*
 * Builds the surroundings a browser panel test needs: a processor over a temporary home, a plug-in
 * list to fill, and a panel whose rows can be found, clicked and painted. Tests add descriptions,
 * call makePanel, and then use the helpers, since the lookup and paint helpers reach through the
 * panel pointer. The free click functions call a component's handlers directly and so need no
 * window.
 */
#pragma once

#include "hosting/PluginListStore.h"
#include "hosting/ScanController.h"
#include "processor/PluginProcessor.h"
#include "processor/TemporaryHome.h"
#include "support/MessagePump.h"
#include "ui/plugins/PluginBrowserComponent.h"

#include <gtest/gtest.h>
#include <memory>

namespace tulo::test
{
/** The processor for the next panel: the standalone program or a plug-in host. */
struct WrapperScope
{
    // JUCE reads this setting while a processor is being constructed, so the scope has to enclose
    // the construction. Its end restores the undefined type for processors created later.
    explicit WrapperScope (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    ~WrapperScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

inline juce::PluginDescription pluginDescription (const juce::String& name, const juce::String& maker, const juce::String& format, const juce::String& file, bool instrument = false)
{
    juce::PluginDescription description;
    description.name = name;
    description.manufacturerName = maker;
    description.pluginFormatName = format;
    description.fileOrIdentifier = file;
    description.isInstrument = instrument;
    // Setting the lowest bit keeps the id from being 0: a hash of 6 becomes 7, and a hash of 0
    // becomes 1.
    description.uniqueId = file.hashCode() | 1;
    return description;
}

/** A processor of the given wrapper over a temporary HOME, and a 300 x 600 panel over it. */
struct BrowserFixture
{
    // Declared before the processor, so the temporary home is in place when the processor is
    // constructed and is still there when it is destroyed.
    TemporaryHome home;

    // The lambda runs on the spot, so the wrapper type is set for this one construction and reset
    // before the constructor body starts.
    explicit BrowserFixture (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
        : processor ([type]
                     {
                         const WrapperScope scope (type);
                         return std::make_unique<PluginProcessor>(); }())
    {
    }

    PluginListStore& store() { return processor->getPluginListStore(); }

    void add (const juce::PluginDescription& description) { store().knownList.addType (description); }

    PluginBrowserComponent& makePanel (int width = 300, int height = 600)
    {
        // A second call replaces the panel, and references returned earlier then dangle.
        panel = std::make_unique<PluginBrowserComponent> (*processor);
        panel->setSize (width, height);
        panel->show();
        return *panel;
    }

    juce::Component* child (const juce::String& id) { return panel->findChildWithID (id); }
    juce::String status() { return dynamic_cast<juce::Label*> (child ("plugins.status"))->getText(); }

    juce::StringArray rowTexts() const
    {
        juce::StringArray texts;
        for (const auto& row : panel->getRows())
            texts.add (row.text);
        return texts;
    }

    // Returns the first match in display order, or -1. A negative section matches rows of any
    // section.
    int rowIndex (int kind, const juce::String& text, int section = -1) const
    {
        const auto& rows = panel->getRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == kind && rows[i].text == text && (section < 0 || rows[i].section == section))
                return static_cast<int> (i);
        return -1;
    }

    const PluginBrowserComponent::DisplayRow& row (int kind, const juce::String& text, int section = -1) const
    {
        // A missing row gives -1, which turns into a huge index, so at() throws instead of reading
        // outside the vector. The reference belongs to the panel's own rows; copy the row if the
        // panel may change.
        return panel->getRows().at ((size_t) rowIndex (kind, text, section));
    }

    /** Types into the filter box and waits for its change message. */
    void typeFilter (const juce::String& text)
    {
        auto* box = dynamic_cast<juce::TextEditor*> (child ("plugins.filter"));
        box->setText (text, true);
        pumpFor (20);
    }

    /** The row list painted as it is, one pixel per point. */
    juce::Image paintRows() const { return panel->getRowList().createComponentSnapshot (panel->getRowList().getLocalBounds(), false, 1.0f); }
    juce::Image paintPanel() const { return panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f); }

    // The panel is constructed from the processor, so it is declared after it and destroyed before
    // it.
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginBrowserComponent> panel;
};

/** A mouse event as the framework would deliver it to the component. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position, juce::Point<int> downPosition, bool dragged = false)
{
    // One time stamp serves as both event time and press time, so the event looks like a press of
    // zero length.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                             downPosition.toFloat(), now, 1, dragged);
}

/** A press and a release at the point. */
inline void click (juce::Component& component, juce::Point<int> position)
{
    // Press and release share one point, so the component sees no movement between them.
    component.mouseDown (mouseEventAt (component, position, position));
    component.mouseUp (mouseEventAt (component, position, position));
}
} // namespace tulo::test
