#include "ui/face/KeyboardHook.h"

#include "ui/face/KeyboardStateSource.h"
#include "ui/face/PhysicalKeys.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace
{
// Enter counts twice: the main key and the keypad's.
constexpr std::array<PhysicalKey, 7> hookKeys { PhysicalKey::enter, PhysicalKey::numpadEnter, PhysicalKey::capsLock,
                                                PhysicalKey::leftAlt, PhysicalKey::rightAlt, PhysicalKey::leftShift,
                                                PhysicalKey::rightShift };

/** The server queues the keys' events however long the message thread is busy; this only bounds
    how late a change is handed on when it is not. */
constexpr int readIntervalMs = 10;

std::optional<size_t> hookIndexOf (int x11KeyCode)
{
    const auto key = static_cast<PhysicalKey> (physicalKeyFromNative (x11KeyCode));
    const auto found = std::find (hookKeys.begin(), hookKeys.end(), key);
    return found != hookKeys.end() ? std::optional<size_t> (static_cast<size_t> (found - hookKeys.begin())) : std::nullopt;
}

struct HookOwner
{
    const void* owner;
    int serial; ///< the installation's own: a change posted to one that has gone reaches no other
    PhysicalKeyHandler handler;
    HookWindow window;
};

/** Oldest first. */
std::vector<HookOwner>& hookOwners()
{
    static std::vector<HookOwner> owners;
    return owners;
}

const HookOwner* ownerWithSerial (int serial)
{
    const auto& owners = hookOwners();
    const auto found = std::find_if (owners.begin(), owners.end(), [serial] (const HookOwner& o)
                                     { return o.serial == serial; });
    return found != owners.end() ? &*found : nullptr;
}

/** A hook key's change, posted to the message thread and handed to its owner's handler when it
    is delivered; dropped when the owner has gone by then. */
class PhysicalKeyMessage final : public juce::MessageManager::MessageBase
{
public:
    PhysicalKeyMessage (int ownerSerial, int k, bool down) : serial (ownerSerial), key (k), isDown (down) {}

    void messageCallback() override
    {
        // A copy: the handler may close its editor, which removes the owner while it runs.
        if (const auto* owner = ownerWithSerial (serial))
            if (auto handler = owner->handler)
                handler (key, isDown);
    }

private:
    int serial;
    int key;
    bool isDown;
};

class HookReader final : private juce::Timer
{
public:
    HookReader()
    {
        takeCurrentStateAsBaseline();
        startTimer (readIntervalMs);
    }

    ~HookReader() override
    {
        stopTimer();
        keyboardStateSource().stopKeyChanges();
    }

    /** Keys held now count as neither pressed nor reported: a key held when the hook starts
        produces nothing until it is pressed again. */
    void takeCurrentStateAsBaseline()
    {
        auto& source = keyboardStateSource();
        // Presses made before now are no owner's.
        changes.clear();
        source.takeKeyChanges (changes);
        changes.clear();
        x11keyboard::Keymap keys {};
        const bool read = source.readKeymap (keys);
        for (size_t i = 0; i < hookKeys.size(); ++i)
        {
            down[i] = read && KeyboardStateSource::isKeyCodeDown (keys, nativeKeyCodeForPhysicalKey (keyNumber (hookKeys[i])));
            reportedTo[i] = 0;
            press[i] = Press::none;
        }
        controlDown = { read && KeyboardStateSource::isKeyCodeDown (keys, 37), read && KeyboardStateSource::isKeyCodeDown (keys, 105) };
    }

    /** Lets the owner release, at once, what it was told went down; it is told of nothing more
        until a key is pressed again. */
    void releaseReportedTo (const HookOwner& owner)
    {
        forgetHeldBack (owner.serial);
        for (size_t i = 0; i < hookKeys.size(); ++i)
            if (reportedTo[i] == owner.serial)
            {
                reportedTo[i] = 0;
                if (owner.handler != nullptr)
                    owner.handler (keyNumber (hookKeys[i]), false);
            }
    }

    /** An owner that has gone is told nothing more. */
    void forget (int serial)
    {
        forgetHeldBack (serial);
        for (auto& to : reportedTo)
            if (to == serial)
                to = 0;
    }

    void readChanges()
    {
        auto& source = keyboardStateSource();
        changes.clear();
        if (! source.takeKeyChanges (changes))
            return;

        readOwnerWindows();
        for (const auto& change : changes)
        {
            const auto target = change.focused ? ownerOfWindow (change.window) : 0;
            if (isControlKeyCode (change.keyCode))
            {
                readControl (change, target);
                continue;
            }
            const auto index = hookIndexOf (change.keyCode);
            if (! index)
                continue;
            const auto i = *index;
            // Keys typed into another program or another window are not the owner's that saw
            // them go down: each it was told of lets go of its control.
            releaseReportedExcept (target);
            if (change.isDown)
                readPress (i, target);
            else
                readRelease (i);
        }

        // A focus moved with no key changing since; the server is asked only while it matters.
        if (std::find_if (reportedTo.begin(), reportedTo.end(), [] (int to)
                          { return to != 0; })
            != reportedTo.end())
        {
            readOwnerWindows();
            const auto focused = source.hasKeyboardFocus();
            releaseReportedExcept (focused ? ownerOfWindow (source.focusedWindow()) : 0);
        }
    }

private:
    /** What a hook key's press came to, kept from the moment it went down until it comes up. */
    enum class Press
    {
        none, ///< up, or down in a window no owner holds
        reported, ///< its owner was told it went down (reportedTo)
        heldBack, ///< a tap key: its owner hears of it as one tap when it comes up alone
        shortcut ///< part of a shortcut with Ctrl: no owner hears of it
    };

    /** Shift, Alt and Caps Lock are modifiers too: held with Ctrl they make a shortcut, and then
        they are no face key. */
    static bool isModifier (size_t index) { return index >= capsIndex; }

    /** Left Shift and Caps Lock do one thing per press and nothing while held, so they wait for
        their release: a Ctrl pressed while they are held still makes them a shortcut's. The
        others hold a control down (Bank, Rec/Edit, Tap/Repeat) and act at once. */
    static bool actsAsTap (size_t index) { return index == capsIndex || index == leftShiftIndex; }

    void readControl (const x11keyboard::KeyChange& change, int target)
    {
        const auto wasDown = std::exchange (controlDown[change.keyCode == 37 ? 0 : 1], change.isDown);
        if (! change.isDown || wasDown)
            return;
        releaseReportedExcept (target);
        // Ctrl joins the modifiers held now: each becomes the shortcut's and lets go of its control.
        for (size_t i = 0; i < hookKeys.size(); ++i)
            if (isModifier (i) && down[i] && press[i] != Press::shortcut)
            {
                if (press[i] == Press::reported && reportedTo[i] != 0)
                    post (i, false, reportedTo[i]);
                press[i] = Press::shortcut;
            }
    }

    void readPress (size_t i, int target)
    {
        // A press of a key already down is its repeat, or a key held across windows.
        if (std::exchange (down[i], true))
            return;
        if (target == 0)
            press[i] = Press::none;
        else if (isModifier (i) && (controlDown[0] || controlDown[1]))
            press[i] = Press::shortcut;
        else if (actsAsTap (i))
        {
            press[i] = Press::heldBack;
            heldBackFor[i] = target;
        }
        else
        {
            press[i] = Press::reported;
            post (i, true, target);
        }
    }

    void readRelease (size_t i)
    {
        down[i] = false;
        const auto was = std::exchange (press[i], Press::none);
        if (was == Press::heldBack)
        {
            // Told to the owner whose window had the focus when the key went down.
            if (ownerWithSerial (heldBackFor[i]) != nullptr)
            {
                post (i, true, heldBackFor[i]);
                post (i, false, heldBackFor[i]);
            }
        }
        else if (reportedTo[i] != 0)
        {
            post (i, false, reportedTo[i]);
        }
    }

    /** A tap held back for the owner is no one's: its release tells nothing. */
    void forgetHeldBack (int serial)
    {
        for (size_t i = 0; i < hookKeys.size(); ++i)
            if (press[i] == Press::heldBack && heldBackFor[i] == serial)
                press[i] = Press::none;
    }

    void readOwnerWindows()
    {
        windows.clear();
        for (const auto& owner : hookOwners())
            windows.push_back ({ owner.serial, owner.window != nullptr ? std::optional<unsigned long> (owner.window()) : std::nullopt });
    }

    /** The newest owner whose window is the one named, else the newest that gives none; 0 for
        no owner. */
    int ownerOfWindow (unsigned long window) const
    {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (it->window && *it->window != 0 && *it->window == window)
                return it->serial;
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (! it->window)
                return it->serial;
        return 0;
    }

    void releaseReportedExcept (int serial)
    {
        for (size_t i = 0; i < hookKeys.size(); ++i)
            if (reportedTo[i] != 0 && reportedTo[i] != serial)
                post (i, false, reportedTo[i]);
    }

    void post (size_t index, bool isDown, int serial)
    {
        reportedTo[index] = isDown ? serial : 0;
        (new PhysicalKeyMessage (serial, keyNumber (hookKeys[index]), isDown))->post();
    }

    void timerCallback() override { readChanges(); }

    static constexpr size_t capsIndex = 2;
    static constexpr size_t leftShiftIndex = 5;
    static_assert (hookKeys[capsIndex] == PhysicalKey::capsLock && hookKeys[leftShiftIndex] == PhysicalKey::leftShift);

    struct OwnerWindow
    {
        int serial;
        std::optional<unsigned long> window; ///< empty: the owner gives none
    };

    /** Down as the server's events last said; reportedTo: the owner told it is down, 0 for none. */
    std::array<bool, hookKeys.size()> down {};
    std::array<int, hookKeys.size()> reportedTo {};
    std::array<Press, hookKeys.size()> press {};
    /** The owner a held-back tap goes to when it comes up. */
    std::array<int, hookKeys.size()> heldBackFor {};
    std::array<bool, 2> controlDown {}; ///< left and right Ctrl, as the server's events last said
    std::vector<x11keyboard::KeyChange> changes;
    std::vector<OwnerWindow> windows;
};

std::unique_ptr<HookReader>& hookReader()
{
    static std::unique_ptr<HookReader> reader;
    return reader;
}
} // namespace

void installKeyboardHook (const void* owner, PhysicalKeyHandler handler, HookWindow window)
{
    JUCE_ASSERT_MESSAGE_THREAD
    static int lastSerial = 0;
    auto& owners = hookOwners();
    const auto found = std::find_if (owners.begin(), owners.end(), [owner] (const HookOwner& o)
                                     { return o.owner == owner; });
    if (found != owners.end())
    {
        // Out of the list first: its handler may remove it while it hears its releases.
        const auto previous = *found;
        owners.erase (found);
        if (auto& reader = hookReader())
            reader->releaseReportedTo (previous);
    }

    hookOwners().push_back ({ owner, ++lastSerial, std::move (handler), std::move (window) });
    if (hookReader() == nullptr)
        hookReader() = std::make_unique<HookReader>();
}

void removeKeyboardHook (const void* owner)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& owners = hookOwners();
    const auto found =
        std::find_if (owners.begin(), owners.end(), [owner] (const HookOwner& o)
                      { return o.owner == owner; });
    if (found == owners.end())
        return;

    // The keys the closing owner saw go down are its own: no other owner hears their release.
    const auto serial = found->serial;
    owners.erase (found);
    if (owners.empty())
        hookReader().reset();
    else
        hookReader()->forget (serial);
}

void keyboardHookProc()
{
    if (auto& reader = hookReader())
        reader->readChanges();
}

bool isKeyboardHookInstalled() { return hookReader() != nullptr; }
