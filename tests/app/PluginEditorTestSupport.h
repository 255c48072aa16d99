#pragma once

#include "app/PluginEditor.h"

#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "services/news/NewsService.h"
#include "services/update/UpdateNoticeState.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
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

/** A plug-in editor over a fresh processor, with a recorder in place of the browser. Its news
    come from `feedBase` (a loopback server's address, say); with none, nothing is fetched. */
struct EditorFixture : ProcessorFixture
{
    explicit EditorFixture (const juce::String& feedBase = {})
    {
        if (feedBase.isNotEmpty())
            restart (feedBase);
        else
            open();
    }

    /** A new processor whose news come from `feedBase`, and an editor on it: the services read
        their bases when the processor is made. */
    void restart (const juce::String& feedBase)
    {
        editor = nullptr;
        settings().set (tulo::ids::serviceFeedBase, feedBase);
        processor.reset();
        processor = std::make_unique<PluginProcessor>();
        open();
    }

    ~EditorFixture() { editor = nullptr; }

    /** Closes the editor, if open, and opens a new one, as a host does: through the
        processor's `createEditor`, which also starts the maker's services once. */
    void open()
    {
        editor = nullptr;
        PluginProcessor::setEditorFactory ([] (PluginProcessor& owner) -> juce::AudioProcessorEditor*
                                           { return new PluginEditor (owner); });
        editor.reset (dynamic_cast<PluginEditor*> (p().createEditor()));
        PluginProcessor::setEditorFactory ({});
        editor->openUrl = [this] (const juce::String& address)
        { opened.add (address); };
    }

    SettingsStore& settings() { return p().getSettingsStore(); }
    vyr::news::NewsService& news() { return p().getNewsService(); }

    /** Pumps messages until the news refresh the first editor started has ended. */
    bool waitForNews()
    {
        return pumpUntil ([this]
                          { return news().finished(); },
                          10000);
    }
    MachineView& view() { return editor->getMachineView(); }

    /** The process's update check has found a newer version, for the returned scope's life
        (whichever publication came first in this process stays); the scope then takes back
        what it published, so that later suites in the process start with no notice. */
    class PublishedUpdate
    {
    public:
        PublishedUpdate() : ours (vyr::update::publishNoticeState (true, "9.9.9", "https://example.test/tulo/9.9.9")),
                            version (juce::String::fromUTF8 (vyr::update::currentNoticeState().version.c_str()))
        {
        }

        ~PublishedUpdate()
        {
            if (ours)
                vyr::update::publishedUpdateCheck().withdraw();
        }

        const juce::String& offered() const noexcept { return version; }

    private:
        const bool ours;
        const juce::String version;

        JUCE_DECLARE_NON_COPYABLE (PublishedUpdate)
    };

    [[nodiscard]] static PublishedUpdate publishUpdate() { return {}; }

    static vyr::news::NewsItem item (const juce::String& id, const juce::String& link = {})
    {
        return { id, "2026-12-01", "Title " + id, "Summary " + id, "Body", link };
    }

    static bool hasDisplay() { return std::getenv ("DISPLAY") != nullptr; }

    juce::StringArray opened;
    std::unique_ptr<PluginEditor> editor;
};
} // namespace tulo::test
