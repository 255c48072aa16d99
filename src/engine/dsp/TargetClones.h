#pragma once

/* Marks a hot loop to be compiled twice on x86-64 Linux with GCC: for the baseline processor
   and for x86-64-v3 (AVX2 and FMA), the version picked once when the program loads. The
   results differ only by float rounding (FMA rounds once where mul and add round twice).
   A loop meant to vectorise keeps to arithmetic and integer-mask selects: a float `?:`
   becomes a branch that the compiler will not turn into a blend. Elsewhere the loop is compiled once, for the build's
   target, and in sanitizer builds: a sanitizer's runtime is not yet up when the loader runs
   the version pickers, so an instrumented picker crashes before main. */
#if ! defined(TULO_NO_TARGET_CLONES) && defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define TULO_TARGET_CLONES __attribute__ ((target_clones ("default", "arch=x86-64-v3")))
#else
#define TULO_TARGET_CLONES
#endif
