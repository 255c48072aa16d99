#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"
#include "ui/dialogs/ChooserKeyboard.h"
#include "ui/dialogs/FileChoice.h"

#include <gtest/gtest.h>

#include <optional>

// The program's file choices on the display, where the framework's own dialog opens when the
// desktop has none: it opens with the keyboard on the part a user types into at once.
namespace
{
using tulo::FileChoice;
using tulo::test::pumpUntil;

class FileChoiceDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the desktop's own dialog (zenity or kdialog) opens instead of the framework's";
        folder = tulo::test::createUniqueTemporaryFolder ("file-choice");
        ASSERT_TRUE (folder.getChildFile ("Older.tulo").replaceWithText ("x"));
        // The window a user typed into when the dialog opened, which the dialog blocks.
        machine.setBounds (40, 40, 300, 200);
        machine.setWantsKeyboardFocus (true);
        machine.addToDesktop (0);
        machine.setVisible (true);
        machine.grabKeyboardFocus();
        pumpUntil ([this]
                   { return machine.hasKeyboardFocus (false); });
    }

    void TearDown() override
    {
        choice = nullptr;
        machine.removeFromDesktop();
        tulo::test::pumpFor (50);
        folder.deleteRecursively();
    }

    /** Launches the choice and waits for its dialog to show; null when none did. */
    juce::FileChooserDialogBox* launch (int flags, const juce::File& initial)
    {
        choice = std::make_unique<FileChoice>();
        choice->launch ({ "Save Project", initial, "*.tulo", flags }, [this] (const juce::File& file)
                        { chosen = file; });
        juce::FileChooserDialogBox* dialog = nullptr;
        pumpUntil ([&]
                   {
                       dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
                       return dialog != nullptr && dialog->isShowing(); });
        return dialog;
    }

    /** Types the keys as the window that had the keyboard gets them. */
    static void type (juce::Component& window, const juce::String& text)
    {
        for (const auto character : text)
            window.getPeer()->handleKeyPress (juce::KeyPress (static_cast<int> (character), {}, character));
    }

    juce::File folder;
    juce::Component machine;
    std::unique_ptr<FileChoice> choice;
    std::optional<juce::File> chosen;
};

// Typed at once, the name replaces the stem and keeps the extension, whether the keys find the
// name field holding the keyboard or reach the window that had it before the dialog's window
// got the X focus; Return saves under the name typed, and the keyboard goes back to that window.
TEST_F (FileChoiceDisplay, ASaveDialogOpensWithItsNameFieldHoldingTheKeyboardAndTheStemSelected)
{
    for (const auto keyboardInTheDialog : { true, false })
    {
        SCOPED_TRACE (keyboardInTheDialog ? "the name field has the keyboard" : "the keys reach the window the dialog blocks");
        chosen.reset();
        auto* dialog = launch (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                               folder.getChildFile ("Untitled.tulo"));
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (pumpUntil ([&]
                                { return dialog->getPeer() != nullptr && dialog->getPeer()->isFocused(); }));
        auto* name = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        ASSERT_NE (name, nullptr) << "a text field has the keyboard";
        EXPECT_TRUE (dialog->isParentOf (name));
        EXPECT_EQ (name->getText(), "Untitled.tulo");
        EXPECT_EQ (name->getHighlightedRegion(), juce::Range<int> (0, 8));

        if (! keyboardInTheDialog)
            juce::Component::unfocusAllComponents();
        type (keyboardInTheDialog ? static_cast<juce::Component&> (*dialog) : machine, "BeatName");
        EXPECT_EQ (name->getText(), "BeatName.tulo");
        machine.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpUntil ([&]
                                { return chosen.has_value(); }));
        EXPECT_EQ (*chosen, folder.getChildFile ("BeatName.tulo"));
        EXPECT_FALSE (choice->isOpen());
        EXPECT_TRUE (pumpUntil ([this]
                                { return machine.hasKeyboardFocus (false); }))
            << "the keyboard is back where it was when the dialog opened";
    }
}

// A name typed before the folder is listed stays when the listing comes in, also where a file of
// the name the dialog opened with is there: the framework's dialog would select that file then
// and write its name over the field.
TEST_F (FileChoiceDisplay, ANameTypedBeforeTheFolderIsListedStaysOverAFileOfTheNameItOpenedWith)
{
    ASSERT_TRUE (folder.getChildFile ("Untitled.tulo").replaceWithText ("x"));
    choice = std::make_unique<FileChoice>();
    choice->launch ({ "Save Project", folder.getChildFile ("Untitled.tulo"), "*.tulo", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles },
                    [this] (const juce::File& file)
                    { chosen = file; });
    // No message has been dispatched yet, so the listing cannot have come in.
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    auto* name = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (name, nullptr) << "the name field has the keyboard";
    for (const auto character : juce::String ("BeatName"))
        name->keyPressed (juce::KeyPress (static_cast<int> (character), {}, character));
    ASSERT_EQ (name->getText(), "BeatName.tulo");

    auto* browser = dynamic_cast<juce::FileBrowserComponent*> (name->getParentComponent());
    ASSERT_NE (browser, nullptr);
    auto* list = dynamic_cast<juce::FileListComponent*> (browser->getDisplayComponent());
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (pumpUntil ([list]
                            { return list->getModel()->getNumRows() == 2; }))
        << "the folder's two projects are listed";
    tulo::test::pumpFor (100);
    EXPECT_EQ (name->getText(), "BeatName.tulo");
    dialog->exitModalState (0);
    tulo::test::pumpFor (50);
}

// An open dialog, for a file or a folder, gives its file list the keyboard: the arrow keys and
// Return choose there.
TEST_F (FileChoiceDisplay, AnOpenDialogGivesItsFileListTheKeyboard)
{
    for (const auto selects : { juce::FileBrowserComponent::canSelectFiles, juce::FileBrowserComponent::canSelectDirectories })
    {
        SCOPED_TRACE (selects == juce::FileBrowserComponent::canSelectFiles ? "a file" : "a folder");
        auto* dialog = launch (juce::FileBrowserComponent::openMode | selects, folder);
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (pumpUntil ([&]
                                { return dynamic_cast<juce::FileListComponent*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr; }))
            << "the file list has the keyboard";
        EXPECT_TRUE (dialog->isParentOf (juce::Component::getCurrentlyFocusedComponent()));
        dialog->exitModalState (0);
        tulo::test::pumpFor (50);
    }
}

// The part of a name that typing replaces.
TEST (ChooserKeyboard, TheStemIsTheNameUpToItsLastDot)
{
    struct Case
    {
        const char* name;
        int end;
    };
    for (const auto& c : { Case { "Untitled.tulo", 8 }, Case { "Beat.v2.tulo", 7 }, Case { "Beat", 4 }, Case { ".tulo", 5 }, Case { "", 0 } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (tulo::ChooserKeyboard::stemOf (c.name), juce::Range<int> (0, c.end));
    }
}
} // namespace
