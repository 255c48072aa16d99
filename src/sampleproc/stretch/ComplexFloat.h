#pragma once

namespace tulo
{
/** A complex value in plain float arithmetic. std::complex<float> multiplies through a
    library call that special-cases infinities; the stretcher wants the plain formulas, the
    same on every machine. */
struct ComplexFloat
{
    float re = 0.0f;
    float im = 0.0f;
};

inline ComplexFloat operator+ (ComplexFloat a, ComplexFloat b) noexcept { return { a.re + b.re, a.im + b.im }; }
inline ComplexFloat operator- (ComplexFloat a, ComplexFloat b) noexcept { return { a.re - b.re, a.im - b.im }; }
inline ComplexFloat operator* (ComplexFloat a, ComplexFloat b) noexcept
{
    return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
}
inline ComplexFloat operator* (ComplexFloat a, float s) noexcept { return { a.re * s, a.im * s }; }

inline ComplexFloat conj (ComplexFloat a) noexcept { return { a.re, -a.im }; }

/** a · conj (b), without forming conj (b). */
inline ComplexFloat mulConj (ComplexFloat a, ComplexFloat b) noexcept
{
    return { a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im };
}

inline float norm (ComplexFloat a) noexcept { return a.re * a.re + a.im * a.im; }
} // namespace tulo
