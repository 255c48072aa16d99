#pragma once

namespace tulo
{
/** One strip of the mixer desk: the master (index -1), a group (1..32) or a pad (0..31). */
struct MixerStripRef
{
    enum Kind
    {
        master = 0,
        group = 1,
        pad = 2
    };

    int kind = master;
    int index = -1;
};
} // namespace tulo
