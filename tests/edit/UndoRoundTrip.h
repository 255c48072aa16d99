#pragma once

#include "edit/EditHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tulo::test
{
/** Performs a command through the history, then undoes, redoes and undoes it again: after
    every perform or redo `checkPerformed` must hold, after every undo the tree must be as it
    was. With `changes`, the command's change calls are counted too: one for the perform, one
    for the first undo. */
inline void expectUndoRoundTrip (EditHistory& history, const juce::ValueTree& root, std::unique_ptr<juce::UndoableAction> command,
                                 int pad, const juce::String& label, const std::function<void()>& checkPerformed,
                                 const int* changes = nullptr)
{
    ASSERT_NE (command, nullptr);
    const auto before = root.createCopy();

    ASSERT_TRUE (history.perform (command.release(), pad, label));
    EXPECT_EQ (history.getUndoManager().getUndoDescription(), label);
    if (changes != nullptr)
    {
        EXPECT_EQ (*changes, 1);
    }
    checkPerformed();

    ASSERT_TRUE (history.undo());
    if (changes != nullptr)
    {
        EXPECT_EQ (*changes, 2);
    }
    EXPECT_TRUE (root.isEquivalentTo (before)) << root.toXmlString();

    ASSERT_TRUE (history.redo());
    checkPerformed();
    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (root.isEquivalentTo (before));
}
/** The node's properties, name by name, against a copy taken earlier: each one missing, added
    or changed is reported. */
inline void expectSameProperties (const juce::ValueTree& node, const juce::ValueTree& saved)
{
    for (int i = 0; i < saved.getNumProperties(); ++i)
    {
        const auto name = saved.getPropertyName (i);
        EXPECT_TRUE (node.hasProperty (name)) << "lost " << name.toString();
        EXPECT_EQ (node.getProperty (name), saved.getProperty (name)) << name.toString();
    }
    for (int i = 0; i < node.getNumProperties(); ++i)
        EXPECT_TRUE (saved.hasProperty (node.getPropertyName (i))) << "gained " << node.getPropertyName (i).toString();
}
} // namespace tulo::test
