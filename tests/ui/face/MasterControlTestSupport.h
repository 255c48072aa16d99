#pragma once

#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"

#include <utility>

namespace tulo::test
{
/** Changes one record of the panel's services as the machine view sets them: the record is
    read, changed and handed back whole. */
template <typename Record, typename Change>
void changeServices (MasterControlComponent& master, Record MasterControlServices::*record, Change&& change)
{
    auto services = master.getServices().*record;
    change (services);
    master.setServices (std::move (services));
}
} // namespace tulo::test
