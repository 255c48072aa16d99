/*
 * Proves that a project made live by opening, recovery or a checkpoint binds host parameters to
 * the macros stored in it. Each case stores a project with macro 1 mapped to a gain effect, unmaps
 * the macro in the live project, then brings the stored one back and moves the host parameter.
 * Reading the effect's gain shows whether the parameter reaches it. A new project follows, to show
 * that the old mapping does not carry over.
 */
#include "edit/effects/EffectsController.h"
#include "midi/ControlAddress.h"
#include "midi/ControlRegistry.h"
#include "processor/HostParamBridge.h"
#include "processor/HostSlotMappingCommand.h"
#include "project/document/DocumentTestSupport.h"
#include "project/format/ProjectContainer.h"
#include "project/format/ProjectSerializer.h"

#include <gtest/gtest.h>

#include <functional>

namespace tulo::project
{
namespace
{
    // Half amplitude in decibels: 20 times log10 of 0.5 is about -6.0206.
    constexpr float halfGainDb = -6.0206f;

    /** Macro 1 drives the gain of a gain effect on pad 0's chain. */
    struct MacroFixture : test::DocumentFixture
    {
        MacroFixture()
        {
            doc().setRunJobsInline (true);
            effect = p().getEffectsController().addEffect (EffectChainTarget::pad, 0, EffectType::gain, -1);
            EXPECT_GT (effect, 0);
            EXPECT_TRUE (p().mapMacro (1, controlIds::effectId (effect), "gain"));
        }

        HostParamBridge& bridge() { return p().getHostParamBridge(); }
        // The bridge counts parameters and slots differently: parameter 2 is the one that slot 1
        // drives. Using index 1 here would move something else.
        HostSlotParameter& macroOne() { return bridge().parameter (2); }

        const ControlDescriptor* gainControl()
        {
            return p().getControlRegistry().findControl (ControlAddress::makeNamed (controlIds::effectId (effect), "gain"));
        }

        /** The effect's gain in dB, or NaN when the project holds no such effect. */
        float gain()
        {
            auto* fx = p().getEffectsController().findEffect (EffectChainTarget::pad, 0, effect);
            // NaN equals nothing, so a lost effect fails the gain checks instead of passing as 0
            // dB.
            return fx != nullptr ? fx->values[(size_t) fx->findParamIndex ("gain")].load() : std::numeric_limits<float>::quiet_NaN();
        }

        /** As the host does it: a value from the host's thread, then the control tick. */
        void hostSetsMacroOne (float value)
        {
            macroOne().setValueNotifyingHost (value);
            // Setting the parameter is only half of it; the gain is read after this sync, which
            // stands in for the control tick.
            bridge().sync();
        }

        void unmapMacroOne()
        {
            // Only the slot number is filled in, so the other fields keep their defaults and the
            // slot ends up with state 0. A failed ASSERT leaves this helper only, not the test
            // that called it.
            HostSlotChange change;
            change.slot = 1;
            ASSERT_TRUE (p().applyHostSlotMappings ({ change }, PluginProcessor::MacroEdit::clear));
            ASSERT_EQ (bridge().slotState (1), 0);
        }

        // Id of the effect that the helpers look up; the test points it at a new effect once the
        // project has been replaced.
        juce::int64 effect = 0;
    };
} // namespace

TEST (ProjectDocumentMacro, EveryWayAProjectBecomesLiveBindsTheHostParametersToItsMacros)
{
    // Works in two stages: keep runs while the macro is still mapped and returns a second
    // function, which the test calls after unmapping. The returned functions hold the fixture by
    // reference, so they must be called while it lives.
    struct Case
    {
        const char* way;
        // Keeps the live project (macro 1 mapped) somewhere, then makes it live again.
        std::function<std::function<LoadResult()> (MacroFixture&)> keep;
    };
    const Case cases[] = {
        { "open", [] (MacroFixture& f)
          {
              const auto file = f.saveProject (f.root.getChildFile ("Macro.tulo"));
              return std::function<LoadResult()> ([&f, file]
                                                  { return f.doc().loadFileNow (file); });
          } },
        { "recovery", [] (MacroFixture& f)
          {
              const auto copy = f.saveProject (f.root.getChildFile ("autosave").getChildFile ("Macro.tulo"));
              return std::function<LoadResult()> ([&f, copy]
                                                  { return f.doc().loadRecoveredFile (copy, f.root.getChildFile ("Macro.tulo")); });
          } },
        { "checkpoint", [] (MacroFixture& f)
          {
              f.doc().markExternalEdit();
              const auto id = f.doc().takeCheckpoint ("mapped");
              EXPECT_TRUE (id.has_value());
              // ASSERT cannot be used in a lambda that returns a value, so a missing id goes on as
              // -1 instead of being read from an empty optional.
              return std::function<LoadResult()> ([&f, id]
                                                  { return f.doc().restoreCheckpoint (id.value_or (-1)); });
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.way);
        MacroFixture f;
        const auto makeLive = c.keep (f);
        f.unmapMacroOne(); // the live project now drives nothing through macro 1
        f.hostSetsMacroOne (0.9f);
        // Host value 0.9 left the gain at 0 dB, which confirms the macro is really unmapped;
        // otherwise the checks after the reload would prove little.
        ASSERT_FLOAT_EQ (f.gain(), 0.0f);

        ASSERT_TRUE (makeLive().ok);
        EXPECT_EQ (f.bridge().slotState (1), 1);
        EXPECT_EQ (f.bridge().mappingTextForSlot (1), controlIds::effectId (f.effect) + "/gain");
        const auto* control = f.gainControl();
        ASSERT_NE (control, nullptr);
        // The parameter last held 0.9, so matching the normalised 0 dB means that loading pushed
        // the stored value out to the host.
        EXPECT_FLOAT_EQ (f.macroOne().getValue(), control->toNormalisedValue (0.0f)) << "the host sees the stored gain";

        f.hostSetsMacroOne (control->toNormalisedValue (halfGainDb));
        EXPECT_NEAR (f.gain(), halfGainDb, 0.01f);

        // A new project starts at the default map: macro 1 tunes pad 1, not the old effect.
        ASSERT_TRUE (f.doc().newProject (false).ok);
        EXPECT_EQ (f.bridge().slotState (1), 1);
        EXPECT_EQ (f.bridge().mappingTextForSlot (1), "pad.0/pitch");
        // The new project needs a gain effect of its own, or the last check would read NaN.
        f.effect = f.p().getEffectsController().addEffect (EffectChainTarget::pad, 0, EffectType::gain, -1);
        f.hostSetsMacroOne (0.1f);
        EXPECT_FLOAT_EQ (f.gain(), 0.0f) << "the new project's own effect stays where it is";
    }
}
} // namespace tulo::project
