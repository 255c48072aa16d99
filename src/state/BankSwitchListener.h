#pragma once

namespace tulo
{
/** Told by the pad manager of bank switches, pad selection and bank rebuilds.

    Switches and selection arrive later, through messages on the message thread; the two
    rebuild notices come synchronously on the caller's thread. Between banksWillReload and
    banksReloaded the pad and multi-mode objects of the rebuilt banks are replaced: drop every
    pointer to them in the first and fetch new ones in the second. */
class BankSwitchListener
{
public:
    virtual ~BankSwitchListener() = default;

    virtual void bankSwitched (int bank) = 0;
    virtual void selectedPadChanged (int /*pad*/) {}
    virtual void banksWillReload() {}
    virtual void banksReloaded (int /*activeBank*/) {}
};
} // namespace tulo
