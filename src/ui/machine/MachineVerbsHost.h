#pragma once

#include "ui/machine/MachinePrompts.h"

namespace tulo
{
class IProjectLcd;

/** What the machine view's verb families all ask of it: its questions and choosers, and the
    LCD that shows their progress and reports. */
class MachineVerbsHost
{
public:
    virtual ~MachineVerbsHost() = default;
    virtual MachinePrompts& getPrompts() = 0;
    /** The LCD of the verbs' reports, or none (then they show nothing there). */
    virtual IProjectLcd* getProjectLcd() = 0;
};
} // namespace tulo
