#pragma once

// Reference filters for the tests: a second, independent implementation in double precision
// that shares no code with dsp/filters.
#include <cmath>
#include <vector>

namespace reference {

constexpr double kPi = 3.14159265358979323846;

// A second, independent Butterworth design in double precision: the textbook prewarped bilinear
// biquads (one per conjugate pole pair, Q = 1 / (2 sin((2k + 1) pi / 2N))), run in direct form I.
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

inline std::vector<Biquad> butterworth(bool highPass, int order, double fc, double fs)
{
    std::vector<Biquad> out;
    const double k = std::tan(kPi * fc / fs);
    for (int i = 0; i < order / 2; ++i) {
        const double q = 1.0 / (2.0 * std::sin((2.0 * i + 1.0) * kPi / (2.0 * order)));
        const double norm = 1.0 / (1.0 + k / q + k * k);
        const double b0 = highPass ? norm : k * k * norm;
        out.push_back({b0, highPass ? -2.0 * b0 : 2.0 * b0, b0, 2.0 * (k * k - 1.0) * norm,
                       (1.0 - k / q + k * k) * norm});
    }
    return out;
}

// The notch recipe (R = 1 - 3 width / rate) in double precision.
inline Biquad notch(double centre, double width, double fs)
{
    const double r = 1.0 - 3.0 * width / fs;
    const double c = std::cos(2.0 * kPi * centre / fs);
    const double k = (1.0 - 2.0 * r * c + r * r) / (2.0 - 2.0 * c);
    return {k, -2.0 * k * c, k, -2.0 * r * c, r * r};
}

// Runs x through the sections in order.
inline double run(std::vector<Biquad>& sections, double x)
{
    for (Biquad& s : sections)
        x = s.step(x);
    return x;
}

} // namespace reference
