#pragma once

#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/settings/SettingsPrompts.h"
#include "ui/settings/SettingsView.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace tulo::test
{
/** Choosers answered from a script, warnings recorded. */
struct ScriptedSettingsPrompts final : SettingsPrompts
{
    struct Shared
    {
        std::vector<Chooser> choosers;
        std::deque<juce::File> chosenFiles;
        std::vector<std::pair<juce::String, juce::String>> warnings;
    };

    explicit ScriptedSettingsPrompts (std::shared_ptr<Shared> s) : shared (std::move (s)) {}

    void chooseFileToOpen (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) override
    {
        shared->choosers.push_back (chooser);
        juce::File chosen;
        if (! shared->chosenFiles.empty())
        {
            chosen = shared->chosenFiles.front();
            shared->chosenFiles.pop_front();
        }
        onChosen (chosen);
    }

    void chooseFolder (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) override { chooseFileToOpen (chooser, std::move (onChosen)); }

    void showWarning (const juce::String& title, const juce::String& message) override { shared->warnings.push_back ({ title, message }); }

    std::shared_ptr<Shared> shared;
};

/** The panel of the view's current tab, or null while another tab shows. */
template <typename Page>
auto* panelOf (SettingsView& view)
{
    auto* page = view.currentPage<Page>();
    return page != nullptr ? page->getPanel() : nullptr;
}

/** A mouse event on the component as the framework delivers it. */
inline juce::MouseEvent settingsMouseEvent (juce::Component& component, juce::Point<int> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position.toFloat(), now, 1, false);
}

/** A press and a release on the component's centre, as a user's click. */
inline void clickOn (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre();
    component.mouseDown (settingsMouseEvent (component, centre));
    component.mouseUp (settingsMouseEvent (component, centre));
}

/** A settings view over a real processor whose settings file lies under a temporary HOME,
    with scripted prompts, at 800 x 600. */
struct SettingsViewFixture : ::testing::Test, ProcessorFixture
{
    SettingsViewFixture()
    {
        store().set (ids::loadStockSamplesOnStartup, false);
        view = std::make_unique<SettingsView> (p());
        view->setPrompts (std::make_unique<ScriptedSettingsPrompts> (prompts));
        view->setSize (800, 600);
    }

    ~SettingsViewFixture() override { view.reset(); }

    SettingsStore& store() { return p().getSettingsStore(); }

    /** The key's value as the settings file holds it now. */
    juce::var stored (const juce::Identifier& key)
    {
        juce::PropertiesFile file (SettingsStore::makeOptions());
        return SettingsStore::parseSettingsXml (file.getValue (SettingsStore::machineSettingsKey)).getProperty (key);
    }

    juce::Component* rowControl (const juce::Identifier& key)
    {
        for (auto* child : view->getContent().getChildren())
            if (child->getComponentID() == SettingsView::settingHelpId (key) && dynamic_cast<juce::Label*> (child) == nullptr)
                return child;
        return nullptr;
    }

    juce::Label* rowCaption (const juce::Identifier& key)
    {
        for (auto* child : view->getContent().getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && child->getComponentID() == SettingsView::settingHelpId (key))
                return label;
        return nullptr;
    }

    template <typename Control>
    Control* control (const juce::Identifier& key)
    {
        return dynamic_cast<Control*> (rowControl (key));
    }

    /** The content's direct children of a type, in child order. */
    template <typename Type>
    std::vector<Type*> contentChildren()
    {
        std::vector<Type*> found;
        for (auto* child : view->getContent().getChildren())
            if (auto* typed = dynamic_cast<Type*> (child))
                found.push_back (typed);
        return found;
    }

    void selectTab (SettingsView::Tab tab) { view->selectTab (tab); }

    /** The current tab's page, or null while another tab shows. */
    template <typename Page>
    Page* page()
    {
        return view->currentPage<Page>();
    }

    std::shared_ptr<ScriptedSettingsPrompts::Shared> prompts = std::make_shared<ScriptedSettingsPrompts::Shared>();
    std::unique_ptr<SettingsView> view;
};
} // namespace tulo::test
