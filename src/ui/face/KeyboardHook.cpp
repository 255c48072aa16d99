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
PhysicalKeyHandler& handlerSlot()
{
    static PhysicalKeyHandler handler;
    return handler;
}

// Enter counts twice: the main key and the keypad's.
constexpr std::array<PhysicalKey, 7> hookKeys { PhysicalKey::enter, PhysicalKey::numpadEnter, PhysicalKey::capsLock,
                                                PhysicalKey::leftAlt, PhysicalKey::rightAlt, PhysicalKey::leftShift,
                                                PhysicalKey::rightShift };

/** Short enough that a quick tap, which holds a key for some 50 ms, is seen down and up. */
constexpr int pollIntervalMs = 10;

class HookPoller final : private juce::Timer
{
public:
    HookPoller()
    {
        takeCurrentStateAsBaseline();
        startTimer (pollIntervalMs);
    }

    ~HookPoller() override { stopTimer(); }

    /** Keys held now count as neither pressed nor reported: a key held when the hook starts or
        changes hands produces nothing until it is pressed again. */
    void takeCurrentStateAsBaseline()
    {
        x11keyboard::Keymap keys {};
        auto& source = keyboardStateSource();
        const bool read = source.readKeymap (keys);
        // Presses made before now are not the new owner's either.
        capsChanges.clear();
        source.takeCapsLockChanges (capsChanges);
        capsChanges.clear();
        for (size_t i = 0; i < hookKeys.size(); ++i)
        {
            last[i] = read && isHeld (keys, i);
            reported[i] = false;
        }
    }

    /** Lets the owner that is giving up the hook release what it saw go down. */
    void releaseReportedTo (const PhysicalKeyHandler& handler)
    {
        for (size_t i = 0; i < hookKeys.size(); ++i)
            if (std::exchange (reported[i], false) && handler != nullptr)
                handler (keyNumber (hookKeys[i]), false);
    }

    void poll()
    {
        auto& source = keyboardStateSource();
        x11keyboard::Keymap keys {};
        if (! source.readKeymap (keys))
            return;

        // Caps Lock from the keyboard state's events where the system has them: a tap between
        // two polls still counts, and each press knows the lock it found.
        capsChanges.clear();
        const bool capsByEvents = source.takeCapsLockChanges (capsChanges);

        std::array<bool, hookKeys.size()> now {};
        for (size_t i = 0; i < hookKeys.size(); ++i)
            now[i] = isHeld (keys, i);
        if (capsByEvents)
            now[capsIndex] = last[capsIndex];

        // The focus costs the server a few round trips; it matters only when something could post.
        const bool anyReported = std::find (reported.begin(), reported.end(), true) != reported.end();
        if (now == last && ! anyReported && capsChanges.empty())
            return;

        const bool focused = source.hasKeyboardFocus();
        for (size_t i = 0; i < hookKeys.size(); ++i)
        {
            const int key = keyNumber (hookKeys[i]);
            if (capsByEvents && i == capsIndex)
            {
                for (const auto& change : capsChanges)
                    if (change.isDown && focused && ! reported[i])
                    {
                        capsLockBefore = change.lockedBefore;
                        post (key, true, i);
                    }
                    else if (! change.isDown && reported[i])
                    {
                        post (key, false, i);
                    }
                if (! focused && reported[i])
                    post (key, false, i);
                continue;
            }
            if (! focused)
            {
                // Keys typed into another program are not ours; one held when the focus left
                // lets go of its control.
                if (reported[i])
                    post (key, false, i);
            }
            else if (now[i] && ! last[i])
            {
                if (i == capsIndex)
                    capsLockBefore.reset();
                post (key, true, i);
            }
            else if (! now[i] && reported[i])
            {
                post (key, false, i);
            }
            last[i] = now[i];
        }
    }

    std::optional<bool> capsLockBefore;

private:
    static bool isHeld (const x11keyboard::Keymap& keys, size_t index)
    {
        return KeyboardStateSource::isKeyCodeDown (keys, nativeKeyCodeForPhysicalKey (keyNumber (hookKeys[index])));
    }

    void post (int key, bool isDown, size_t index)
    {
        reported[index] = isDown;
        (new PhysicalKeyMessage (key, isDown))->post();
    }

    void timerCallback() override { poll(); }

    static constexpr size_t capsIndex = 2;
    static_assert (hookKeys[capsIndex] == PhysicalKey::capsLock);

    std::array<bool, hookKeys.size()> last {};
    std::array<bool, hookKeys.size()> reported {};
    std::vector<x11keyboard::CapsLockKeyChange> capsChanges;
};

struct HookOwner
{
    const void* owner;
    PhysicalKeyHandler handler;
};

/** Oldest first; the last one holds the hook. */
std::vector<HookOwner>& hookOwners()
{
    static std::vector<HookOwner> owners;
    return owners;
}

std::unique_ptr<HookPoller>& hookPoller()
{
    static std::unique_ptr<HookPoller> poller;
    return poller;
}
} // namespace

void GlobalUiHook::install (PhysicalKeyHandler handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    handlerSlot() = std::move (handler);
}

void GlobalUiHook::clear()
{
    JUCE_ASSERT_MESSAGE_THREAD
    handlerSlot() = nullptr;
}

bool GlobalUiHook::isInstalled() { return handlerSlot() != nullptr; }

void GlobalUiHook::deliver (int key, bool isDown)
{
    // A copy: the handler may close its editor, which replaces the slot while it runs.
    if (auto handler = handlerSlot())
        handler (key, isDown);
}

PhysicalKeyMessage::PhysicalKeyMessage (int k, bool down) : key (k), isDown (down) {}

void PhysicalKeyMessage::messageCallback() { GlobalUiHook::deliver (key, isDown); }

void installKeyboardHook (const void* owner, PhysicalKeyHandler handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& owners = hookOwners();
    if (auto& poller = hookPoller(); poller != nullptr && ! owners.empty())
        poller->releaseReportedTo (owners.back().handler);

    owners.erase (std::remove_if (owners.begin(), owners.end(), [owner] (const HookOwner& o)
                                  { return o.owner == owner; }),
                  owners.end());

    owners.push_back ({ owner, handler });
    GlobalUiHook::install (std::move (handler));

    if (hookPoller() == nullptr)
        hookPoller() = std::make_unique<HookPoller>();
    else
        hookPoller()->takeCurrentStateAsBaseline();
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

    const bool heldTheHook = std::next (found) == owners.end();
    owners.erase (found);
    if (! heldTheHook)
        return;

    if (owners.empty())
    {
        hookPoller().reset();
        GlobalUiHook::clear();
        return;
    }

    // The keys the closing owner saw go down are its own; the next owner starts afresh.
    GlobalUiHook::install (owners.back().handler);
    hookPoller()->takeCurrentStateAsBaseline();
}

void keyboardHookProc()
{
    if (auto& poller = hookPoller())
        poller->poll();
}

std::optional<bool> capsLockBeforeLastPress()
{
    auto& poller = hookPoller();
    return poller != nullptr ? poller->capsLockBefore : std::nullopt;
}

bool isKeyboardHookInstalled() { return hookPoller() != nullptr; }
