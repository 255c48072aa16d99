#pragma once

#include "ui/machine/MachinePrompts.h"

/** The standalone shell asks through the machine view's prompts: one interface for the
    program's boxes and choosers, whoever shows them. A dismissed box answers the last button. */
using ShellPrompts = MachinePrompts;
