#pragma once

#include "app/StandaloneWindow.h"

#include "ScriptedPrompts.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>

namespace tulo::test
{
/** A window off the desktop over a real processor, with scripted prompts and a counted
    quit. */
struct WindowFixture : ProcessorFixture
{
    explicit WindowFixture (bool withProcessor = true)
    {
        StandaloneWindow::Services services;
        services.processor = withProcessor ? processor.get() : nullptr;
        services.properties = &properties;
        services.prompts = &prompts;
        services.onDesktop = false;
        services.quitApplication = [this]
        { ++quits; };
        window = std::make_unique<StandaloneWindow> (services);
    }

    ~WindowFixture() { window = nullptr; }

    project::ProjectDocument& doc() { return *p().getProjectDocument(); }

    void makeDirty()
    {
        doc().markExternalEdit();
        ASSERT_TRUE (doc().isModified());
    }

    /** Saves the project under a name through Save As and waits for the save to end. */
    juce::File saveAs (const juce::String& name)
    {
        window->saveProjectAsRequested();
        const auto file = home.getFolder().getChildFile (name + ".tulo");
        prompts.choose (file);
        pumpUntil ([this]
                   { return ! doc().isSaving(); },
                   10000);
        return file;
    }

    juce::PropertiesFile properties { SettingsStore::makeOptions() };
    ScriptedPrompts prompts;
    int quits = 0;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace tulo::test
