#pragma once

namespace tulo
{
class BankMultiMode;
class BankSwitchListener;
class PadParameters;

/** The 32 pads as 4 banks of 8 (bank = pad / 8, slot = pad % 8), as views, the engine, the
    edit commands and the MIDI layer see them. */
class IPadManager
{
public:
    virtual ~IPadManager() = default;

    /** Any thread. */
    virtual int getActiveBank() const = 0;
    /** Clamps to 0..3; listeners hear of it through a posted message. */
    virtual void setActiveBank (int bank) = 0;
    virtual void selectNextBank() = 0;

    /** Any thread; pad 0..31, not range-checked. */
    virtual PadParameters* getPadParametersByIndex (int pad) = 0;
    virtual const PadParameters* getPadParametersByIndex (int pad) const = 0;

    /** Any thread; bank 0..3 and slot 0..7, not range-checked. */
    virtual PadParameters* getPad (int bank, int slot) = 0;
    virtual const PadParameters* getPad (int bank, int slot) const = 0;

    virtual int getSelectedPad() const = 0;
    /** Clamps to 0..31; listeners hear of the latest selection through one posted message. */
    virtual void selectPad (int pad) = 0;

    /** Message thread only; false when refused, and then nothing changed. */
    virtual bool copyPad (int source, int destination) = 0;
    virtual bool swapPads (int a, int b) = 0;

    virtual bool isZeroCrossingSnapEnabled() const = 0;
    virtual void setZeroCrossingSnapEnabled (bool enabled) = 0;
    virtual bool isMakeupGainEnabled() const = 0;
    virtual void setMakeupGainEnabled (bool enabled) = 0;

    /** Any thread. */
    virtual void addListener (BankSwitchListener* listener) = 0;
    virtual void removeListener (BankSwitchListener* listener) = 0;

    /** Any thread; null for a bank outside 0..3. */
    virtual BankMultiMode* getBankMultiMode (int bank) = 0;
    virtual const BankMultiMode* getBankMultiMode (int bank) const = 0;

    /** Rises whenever bank objects were rebuilt, so a reader can tell its pointers are stale. */
    virtual int getBankGeneration() const = 0;
};
} // namespace tulo
