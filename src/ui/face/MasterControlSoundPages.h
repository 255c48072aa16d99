#pragma once

#include "ui/face/MasterControlPageContext.h"

#include <array>

namespace tulo
{
class PadParameters;
struct MasterControlModeServices;

/** The sound set-up pages of the performance modes on the master control's LCD: the filters,
    the envelope, the channel assignment (which the keys and keypad also change) and the
    truncation in sample frames. Message thread. */
class MasterControlSoundPages
{
public:
    MasterControlSoundPages (const MasterControlPageContext& context, const MasterControlModeServices& modeServices);

    void showFilterPage();
    void showEnvelopePage();
    void showChannelAssignPage();
    void showTruncatePage();

    /** Left -1 or Right +1 on the Filter page: the next filter section. */
    void stepFilterSection (int direction);
    /** Enter on the Filter page: the selected pad's filter section on or off. */
    void toggleFilterBypass();

    /** A keypad digit on the Channel Assign page: two make the channel. */
    void enterChannelDigit (int digit);
    /** Left 1 or Right 2 on the Channel Assign page: the channel steps, wrapping. */
    void stepChannelAssign (int key);
    int getChannelDigitCount() const noexcept { return channelDigitCount; }
    /** A half-typed channel is forgotten. */
    void dropChannelDigits() noexcept { channelDigitCount = 0; }

    /** The pad whose sample the Truncate page edits; -1 for none. */
    int getTruncatePad() const noexcept { return truncatePad; }
    void setTruncatePad (int pad) noexcept { truncatePad = pad; }

private:
    /** The parameters the Channel Assign and Truncate pages show: the slot's multi voice in a
        multi bank (multi is then set), else the selected pad's own. */
    PadParameters* soundPageParameters (bool& multi) const;
    void setChannelAssignment (int channel);
    int channelLimit() const;

    MasterControlScreen& screen;
    MasterControlLinks& links;
    const MasterControlModeServices& modeServices;
    std::array<int, 2> channelDigits {};
    int channelDigitCount = 0;
    int truncatePad = -1;
};
} // namespace tulo
