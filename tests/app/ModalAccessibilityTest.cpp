/*
 * Plain components take the place of an editor and its children, to check which of them stay
 * accessible under a panel, where the focus goes once it closes, and what an installed sink hears.
 * The modal object keeps state between calls: an update with a panel hides its siblings, and one
 * with null gives back what was hidden.
 */
#include "app/ModalAccessibility.h"
#include "app/Announcements.h"

#include <gtest/gtest.h>

namespace
{
struct EditorLike : ::testing::Test
{
    juce::Component editor, machine, bar, alreadyHidden, panel;
    tulo::ModalAccessibility modal;

    EditorLike()
    {
        // Hidden before the first update, so that giving back only what was hidden differs from
        // making every child accessible.
        alreadyHidden.setAccessible (false);
        for (auto* child : { &machine, &bar, &alreadyHidden, &panel })
            editor.addAndMakeVisible (child);
    }
};
} // namespace

TEST_F (EditorLike, WhileThePanelShowsOnlyItIsAccessibleAndAfterwardsExactlyTheHiddenReturn)
{
    modal.update (editor, &panel);
    EXPECT_TRUE (panel.isAccessible());
    EXPECT_FALSE (machine.isAccessible());
    EXPECT_FALSE (bar.isAccessible());
    EXPECT_FALSE (alreadyHidden.isAccessible());

    modal.update (editor, &panel); // a repeat changes nothing
    modal.update (editor, nullptr);
    EXPECT_TRUE (machine.isAccessible());
    EXPECT_TRUE (bar.isAccessible());
    EXPECT_FALSE (alreadyHidden.isAccessible());
    EXPECT_FALSE (modal.isHiding (machine));
}

TEST_F (EditorLike, ChildrenThatLeaveOrGoAwayMeanwhileAreHandled)
{
    modal.update (editor, &panel);
    editor.removeChildComponent (&bar);
    {
        juce::Component late;
        editor.addAndMakeVisible (late);
        // The panel is the same, yet the children are gone through again, so the newcomer is
        // hidden too.
        modal.update (editor, &panel);
        EXPECT_FALSE (late.isAccessible());
        EXPECT_TRUE (bar.isAccessible()); // no longer the editor's child: given back
    }
    // By now the late child has been destroyed while hidden, and this call has to cope with that.
    modal.update (editor, nullptr);
    EXPECT_TRUE (machine.isAccessible());
}

TEST_F (EditorLike, FocusReturnsToTheOpenerOrTheFallback)
{
    juce::Component insidePanel;
    panel.addAndMakeVisible (insidePanel);
    EXPECT_EQ (tulo::focusTargetAfterPanel (&bar, panel, &machine), &bar);
    EXPECT_EQ (tulo::focusTargetAfterPanel (nullptr, panel, &machine), &machine);
    EXPECT_EQ (tulo::focusTargetAfterPanel (&insidePanel, panel, &machine), &machine);
    EXPECT_EQ (tulo::focusTargetAfterPanel (&panel, panel, &machine), &machine);
}

TEST (Announcements, GoThroughTheSinkOnceEachAndEmptyTextsAreDropped)
{
    juce::StringArray heard;
    tulo::Announcements::setSink ([&heard] (const juce::String& text)
                                  { heard.add (text); });
    tulo::Announcements::post ("Tulo 2.4.0 is available.");
    tulo::Announcements::post ({});
    // The sink holds a reference to a local, so it is removed before the test returns.
    tulo::Announcements::setSink ({});
    EXPECT_EQ (heard, juce::StringArray ("Tulo 2.4.0 is available."));
}
