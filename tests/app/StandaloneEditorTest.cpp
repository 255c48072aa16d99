#include "WindowFixture.h"

#include "app/PluginEditor.h"
#include "state/Identifiers.h"
#include "ui/machine/MachineView.h"

#include <gtest/gtest.h>

namespace
{
/** The program's editor factory, installed as both entry points install it. */
struct EditorFactoryScope
{
    EditorFactoryScope()
    {
        PluginProcessor::setEditorFactory ([] (PluginProcessor& owner) -> juce::AudioProcessorEditor*
                                           { return new PluginEditor (owner); });
    }
    ~EditorFactoryScope() { PluginProcessor::setEditorFactory ({}); }
};

TEST (StandaloneEditor, WithoutAFactoryAHostGetsTheParameterList)
{
    tulo::test::ProcessorFixture f;
    std::unique_ptr<juce::AudioProcessorEditor> editor (f.p().createEditor());
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
}

TEST (StandaloneEditor, TheWindowShowsTheMachineEditorAndInstallsItsFlows)
{
    EditorFactoryScope factory;
    tulo::test::WindowFixture f;
    auto* editor = dynamic_cast<PluginEditor*> (f.window->getContentComponent());
    ASSERT_NE (editor, nullptr);

    auto& view = editor->getMachineView();
    EXPECT_TRUE (static_cast<bool> (view.getHostFlows().hostSaveOverride));
    EXPECT_TRUE (static_cast<bool> (view.getHostFlows().hostNewProjectOverride));
    EXPECT_TRUE (static_cast<bool> (view.getHostFlows().hostOpenProjectOverride));
    EXPECT_TRUE (static_cast<bool> (view.getHostFlows().hostImportDiskOverride));
    EXPECT_TRUE (static_cast<bool> (view.getHostFlows().openProjectHook));

    // The Help menu's manual goes through the editor's opener.
    juce::StringArray opened;
    editor->openUrl = [&opened] (const juce::String& address)
    { opened.add (address); };
    f.p().getSettingsStore().set (tulo::ids::serviceBaseAddress, "https://example.test");
    f.window->userManualRequested();
    EXPECT_EQ (opened, juce::StringArray ("https://example.test/en/manuals/tulo/"));

    // The Help menu's store and news open the editor's panels.
    f.window->getMenuModel().menuItemSelected (AppMenuBarModel::storeId, 0);
    EXPECT_TRUE (editor->getStorePanel().isVisible());
    editor->closeStorePanel (false);

    // The machine's save goes through the window's flow: the window's chooser asks for a name.
    view.handleSaveShortcut (false);
    ASSERT_EQ (f.prompts.choosers.size(), 1u);
    f.prompts.choose ({});
}
} // namespace
