#pragma once

namespace tulo::test
{
/** A deadline for what an input should bring on the screen (a menu up, a prompt shown, a
    preview seen playing): long enough for a machine that every other test loads at once. Tests
    wait for the condition itself, so an idle machine never waits this long. */
inline constexpr int onScreenDeadlineMs = 20000;
} // namespace tulo::test
