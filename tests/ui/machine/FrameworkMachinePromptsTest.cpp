#include "ui/machine/FrameworkMachinePrompts.h"

#include <gtest/gtest.h>

namespace
{
// The framework answers 1, 2, ... for the first buttons and 0 for the last one (also what a
// dismissed box answers); anything else must not read as one of the first buttons.
TEST (FrameworkMachinePrompts, MapsTheFrameworksAnswersOntoButtonIndices)
{
    struct Case
    {
        int frameworkResult, buttons, index;
    };
    for (const auto& c : { Case { 1, 3, 0 }, Case { 2, 3, 1 }, Case { 0, 3, 2 }, Case { 3, 3, 2 }, Case { 7, 3, 2 },
                           Case { -1, 3, 2 }, Case { 1, 2, 0 }, Case { 0, 2, 1 }, Case { 2, 2, 1 }, Case { 0, 1, 0 },
                           Case { 1, 1, 0 }, Case { 5, 0, 0 } })
        EXPECT_EQ (FrameworkMachinePrompts::buttonIndexFor (c.frameworkResult, c.buttons), c.index)
            << c.frameworkResult << " of " << c.buttons;
}

TEST (FrameworkMachinePrompts, TheMachinesFrameworkPromptsAreTheseOnes)
{
    const auto prompts = MachinePrompts::createFramework();
    EXPECT_NE (dynamic_cast<FrameworkMachinePrompts*> (prompts.get()), nullptr);
}
} // namespace
