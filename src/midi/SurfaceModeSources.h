#pragma once

namespace tulo
{
/** What the control-surface binder needs of the face's performance-mode manager: the mode
    and the notification that it changed. */
class PerformanceModeSource
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void performanceModeChanged (int mode) = 0;
    };

    virtual ~PerformanceModeSource() = default;
    virtual int getCurrentMode() const = 0;
    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;
};

/** The LCD menu navigation: which menu is open and the notification that one opened. */
class MenuNavigationSource
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void menuOpened (int menuId) = 0;
    };

    virtual ~MenuNavigationSource() = default;
    virtual int getOpenMenu() const = 0;
    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;
};

/** The screen's song/segment mode flag and the notification that it changed. */
class ScreenModeSource
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void songSegmentModeChanged (int mode) = 0;
    };

    virtual ~ScreenModeSource() = default;
    virtual int getSongSegmentMode() const = 0;
    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;
};
} // namespace tulo
