#pragma once

#include "sampleproc/stretch/TimeStretchEngine.h"

#include <juce_core/juce_core.h>

namespace tulo::timeStretch
{
/** The "#ts:" token of a request ("#ts:2000-c", "#ts:500-v-m", "#ts:1500-v-c30"); normalises
    the options in place first. */
juce::String variantSuffix (TimeStretchEngine::Options& options);

/** The options that made the key's last stretch (percent the whole run's), to pre-fill a
    new request; the defaults when the key is not stretched. */
TimeStretchEngine::Options optionsFromKey (const juce::String& key);
} // namespace tulo::timeStretch
