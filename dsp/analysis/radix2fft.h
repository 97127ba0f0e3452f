#pragma once

#include <complex>
#include <vector>

// Iterative radix-2 decimation-in-time FFT of one fixed power-of-two size.
//
// The result is bit-for-bit the one of the textbook recursive transform (even/odd split, then
// out[k] = even[k] + w*odd[k], out[k + n/2] = even[k] - w*odd[k] with w = e^(-2*pi*i*k/n), single
// precision, no scaling), except possibly for the sign of zero: every butterfly sees the same
// operands and twiddles and performs the same float operations, only in a different order over
// the independent butterflies of a stage. The twiddles, the bit-reversal table and the work
// buffers are built once per size, so a transform allocates nothing. The work buffers are split
// into real and imaginary arrays so that four butterflies run at once in SIMD registers. A real
// input runs its first two stages in one pass straight from the samples, four blocks at a time,
// with the same operations (on its zero imaginary parts too).
//
// Not thread-safe: each owner (one spectrum analyzer) keeps its own instance.
class Radix2Fft
{
public:
    Radix2Fft() = default;
    explicit Radix2Fft(int n) { setSize(n); }

    // Prepares for transforms of n points; n must be a power of two >= 1. Any other n leaves the
    // object empty (size() == 0) and returns false.
    bool setSize(int n);
    int size() const { return m_n; }

    // Transform of count real samples zero-padded to size() (count is limited to size()); the
    // result is read with real() and imag(), size() entries each.
    void transformReal(const float* samples, int count);
    // Complex transform of size() points; in and out may be the same array.
    void transform(const std::complex<float>* in, std::complex<float>* out);

    const float* real() const { return m_re.data(); }
    const float* imag() const { return m_im.data(); }

    // Twiddle factor e^(-2*pi*i*k/n), computed in double and rounded to float; exactly (1, 0)
    // when k is a multiple of n (or n is 0).
    static void makeTwiddle(int k, int n, std::complex<float>& w);
    static bool isPowerOfTwo(int n) { return n >= 1 && (n & (n - 1)) == 0; }

private:
    // The butterfly stages from sub-transforms of firstLength points (2 or 8) up to size().
    void runStages(int firstLength);
    // The stages of sizes 2 and 4 of a real input (size() >= 4) read from m_padded.
    void realFirstStages();

    int m_n = 0;
    std::vector<int> m_bitReverse;
    // Twiddles of every stage, stage of half-size h at offset h - 1 (n - 1 entries in all).
    std::vector<float> m_twRe;
    std::vector<float> m_twIm;
    std::vector<float> m_re;
    std::vector<float> m_im;
    std::vector<float> m_padded; // real input with its zero padding
};
