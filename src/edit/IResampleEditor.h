#pragma once

namespace tulo
{
class EditHistory;

/** The editor a resample reports to: it names the history a finished resample is recorded
    in, and hears of every pad that was resampled so it can reload it. Message thread. */
class IResampleEditor
{
public:
    virtual ~IResampleEditor() = default;

    virtual EditHistory& getEditHistory() = 0;
    virtual void padResampled (int pad) = 0;
};
} // namespace tulo
