#pragma once

#include "app/PluginEditor.h"

#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "services/news/NewsFeedClient.h"
#include "services/update/UpdateNoticeState.h"
#include "state/Identifiers.h"
#include "ui/face/HeaderComponent.h"
#include "ui/machine/MachineView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>

namespace tulo::test
{
/** Makes the next processor a standalone program's, for the scope's life. */
struct WrapperKindScope
{
    explicit WrapperKindScope (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    ~WrapperKindScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

/** A plug-in editor over a fresh processor, with a news client that fetches nothing and a
    recorder in place of the browser. */
struct EditorFixture : ProcessorFixture
{
    explicit EditorFixture (bool withNews = true)
    {
        if (withNews)
        {
            auto client = std::make_unique<vyr::news::NewsFeedClient>();
            news = client.get();
            p().setNewsFeedClient (std::move (client));
        }
        open();
    }

    ~EditorFixture() { editor = nullptr; }

    /** Closes the editor, if open, and opens a new one, as a host does. */
    void open()
    {
        editor = nullptr;
        editor = std::make_unique<PluginEditor> (p());
        editor->openUrl = [this] (const juce::String& address)
        { opened.add (address); };
    }

    SettingsStore& settings() { return p().getSettingsStore(); }
    MachineView& view() { return editor->getMachineView(); }

    /** The process's update check has found a newer version (whichever publication came
        first in this process stays); returns the version offered. */
    static juce::String publishUpdate()
    {
        vyr::update::publishNoticeState (true, "9.9.9", "https://example.test/tulo/9.9.9");
        return juce::String::fromUTF8 (vyr::update::currentNoticeState().version.c_str());
    }

    static vyr::news::NewsItem item (const juce::String& id, const juce::String& link = {})
    {
        return { id, "2026-12-01", "Title " + id, "Summary " + id, "Body", link };
    }

    static bool hasDisplay() { return std::getenv ("DISPLAY") != nullptr; }

    vyr::news::NewsFeedClient* news = nullptr;
    juce::StringArray opened;
    std::unique_ptr<PluginEditor> editor;
};
} // namespace tulo::test
