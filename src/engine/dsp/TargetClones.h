#pragma once

/* Marks a hot loop to be compiled twice on x86-64 Linux with GCC: for the baseline processor
   and for x86-64-v3 (AVX2 and FMA), the version picked once when the program loads. Every
   version gives the same bits: our code builds with -ffp-contract=off, so no version fuses a
   multiply and an add that the source does not fuse, and no loop sums in another order.
   A loop meant to vectorise keeps to arithmetic and integer-mask selects: a float `?:`
   becomes a branch that the compiler will not turn into a blend. Elsewhere the loop is compiled once, for the build's
   target, and in sanitizer builds: a sanitizer's runtime is not yet up when the loader runs
   the version pickers, so an instrumented picker crashes before main. A build with
   TULO_ONLY_FMA_CLONES compiles only the x86-64-v3 version, to check it against the baseline. */
#if ! defined(TULO_NO_TARGET_CLONES) && defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#if defined(TULO_ONLY_FMA_CLONES)
#define TULO_TARGET_CLONES __attribute__ ((target ("arch=x86-64-v3")))
#else
#define TULO_TARGET_CLONES __attribute__ ((target_clones ("default", "arch=x86-64-v3")))
#endif
#else
#define TULO_TARGET_CLONES
#endif
