/*
 * Adds the help rows and ties their buttons to the owner's hooks. The hooks are looked up at the
 * click through a weak reference to the host.
 */
#include "ui/settings/HelpSettingsTab.h"

#include "ui/settings/SettingsRowBuilder.h"
#include "ui/settings/SettingsRowModel.h"
#include "ui/settings/SettingsViewHooks.h"

namespace tulo
{
namespace
{
    using Hook = std::function<void()> SettingsViewHooks::*;

    // Takes a pointer to the member, not the function in it, so a hook set or replaced after the
    // rows were built is the one that runs. An empty hook does nothing.
    std::function<void()> callHook (SettingsPageHost& host, Hook hook)
    {
        return [weak = juce::WeakReference<SettingsPageHost> (&host), hook]
        {
            if (weak == nullptr)
                return;
            // A copy: the hook may close or rebuild the view.
            auto call = weak->hooks().*hook;
            if (call)
                call();
        };
    }
} // namespace

void HelpSettingsTab::build()
{
    SettingsRowBuilder rows (host);
    rows.addActionRow ("User manual", "Open manual...", "settings.help.manual", callHook (host, &SettingsViewHooks::onOpenManual));
    // Tested when the page is built, so a hook set later brings no row until the next build.
    if (host.hooks().onShowNews)
        rows.addActionRow ("News", "Show news...", "settings.help.news", callHook (host, &SettingsViewHooks::onShowNews));
}
} // namespace tulo
