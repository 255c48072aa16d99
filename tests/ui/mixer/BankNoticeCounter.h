#pragma once

#include "state/BankSwitchListener.h"
#include "state/IPadManager.h"
#include "ui/mixer/MixerViewModel.h"

namespace tulo::test
{
/** Counts the pad manager's bank notices as they are delivered, one message each. Should the
    notices run away, it moves the desk's view to all pads, where no notice is written back,
    so that a loop fails its test instead of hanging it. */
struct BankNoticeCounter final : BankSwitchListener
{
    BankNoticeCounter (IPadManager& p, MixerViewModel& m) : pads (p), model (m) { pads.addListener (this); }
    ~BankNoticeCounter() override { pads.removeListener (this); }

    void bankSwitched (int) override
    {
        if (++notices == runaway)
            model.setBankView (MixerViewModel::allPadsView);
    }

    static constexpr int runaway = 60;
    IPadManager& pads;
    MixerViewModel& model;
    int notices = 0;
};
} // namespace tulo::test
