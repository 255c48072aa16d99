#pragma once

namespace tulo::project
{
/** The project's checkpoint history. Bundles hold it by shared pointer and never change it
    once shared; its checkpoints and their file form join it with the history format. */
struct History
{
};
} // namespace tulo::project
