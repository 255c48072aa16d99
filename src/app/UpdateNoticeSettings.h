#pragma once

#include "processor/SettingsStore.h"
#include "services/update/UpdateNoticeViewModel.h"

#include <memory>

namespace tulo::update
{
/** The editor's update notice: "Download" to the download page below the "serviceBaseAddress"
    setting (none while it is empty), with the dismissed version kept in "updateDismissedVersion".
    The store must outlive the view model. Message thread. */
std::unique_ptr<UpdateNoticeViewModel> makeUpdateNoticeViewModel (SettingsStore& settings, bool suppress);
} // namespace tulo::update
