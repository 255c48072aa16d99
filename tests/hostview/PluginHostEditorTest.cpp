#include "processor/TemporaryHome.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#ifdef TULO_VST3_BUNDLE

namespace
{
using tulo::test::TemporaryHome;

/** The process's resident memory in bytes. */
long residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf (_SC_PAGESIZE);
}

/** The built plug-in loaded as a host does, with its editor opened in a window of the host's. */
struct HostedEditor
{
    HostedEditor()
    {
        formats.addFormat (new juce::VST3PluginFormat());
        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, juce::File (TULO_VST3_BUNDLE).getFullPathName());
        if (found.size() == 1)
        {
            juce::String error;
            instance = formats.createPluginInstance (*found[0], 48000.0, 256, error);
        }
    }

    /** Opens the editor on the desktop and waits until the plug-in has given it a size. */
    bool open()
    {
        editor.reset (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return false;
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        return tulo::test::pumpUntil ([this]
                                      { return editor->getWidth() > 0 && editor->getHeight() > 0; },
                                      5000);
    }

    void close()
    {
        if (editor == nullptr)
            return;
        instance->editorBeingDeleted (editor.get());
        editor = nullptr;
        tulo::test::pumpFor (10);
    }

    TemporaryHome home; // the plug-in's settings file, with the size it keeps, goes there
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST (PluginHostEditorDisplay, TheEditorOpensFiftyTimesKeepsItsSizeAndDoesNotGrow)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (runs under Xvfb)";

    HostedEditor host;
    ASSERT_NE (host.instance, nullptr);
    ASSERT_TRUE (host.instance->hasEditor());

    // The machine's own editor, not the framework's parameter list, at its opening size.
    ASSERT_TRUE (host.open());
    EXPECT_EQ (host.editor->getWidth(), 894);
    EXPECT_EQ (host.editor->getHeight(), 671);
    host.close();

    // A few rounds first, at both sizes the loop shows, so that caches filled once (the face's
    // pictures drawn at a new scale) do not count as growth.
    for (int round = 0; round < 5; ++round)
    {
        ASSERT_TRUE (host.open());
        if (round == 2)
        {
            host.editor->setSize (1000, 800);
            tulo::test::pumpFor (100);
            host.editor->setSize (894, 671);
        }
        host.close();
    }
    const auto before = residentBytes();

    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (host.open());
        if (round == 10)
        {
            host.editor->setSize (1000, 800);
            tulo::test::pumpFor (100);
        }
        if (round > 10)
        {
            EXPECT_EQ (host.editor->getWidth(), 1000);
            EXPECT_EQ (host.editor->getHeight(), 800);
        }
        host.close();
    }

    const auto grown = residentBytes() - before;
    std::printf ("resident memory after 50 editors: %+ld KiB\n", grown / 1024);
    EXPECT_LT (grown, 4L * 1024 * 1024);

    host.instance = nullptr;
    tulo::test::pumpFor (50);
}
} // namespace

#endif
