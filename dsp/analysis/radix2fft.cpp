#include "dsp/analysis/radix2fft.h"

#include <cmath>
#include <cstring>

namespace {

#if defined(__GNUC__) || defined(__clang__)
#define TALVIMARK_FFT_VECTOR 1
typedef float Float4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));

inline Float4 load4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, Float4 v)
{
    std::memcpy(p, &v, sizeof v);
}

#endif

// On x86-64 ELF targets the stages are also built for AVX and picked at load time; eight-wide
// operations are split into two four-wide ones elsewhere. The arithmetic is the same either way.
// Not under ThreadSanitizer: its runtime is not ready when the load-time resolver runs.
#if defined(TALVIMARK_FFT_VECTOR) && defined(__x86_64__) && defined(__ELF__) && !defined(__clang__) &&       \
    !defined(__SANITIZE_THREAD__)
#define TALVIMARK_FFT_CLONES __attribute__((target_clones("avx", "default")))
#else
#define TALVIMARK_FFT_CLONES
#endif

} // namespace

void Radix2Fft::makeTwiddle(int k, int n, std::complex<float>& w)
{
    if (n == 0 || k % n == 0) {
        w = std::complex<float>(1.0f, 0.0f);
        return;
    }
    const double angle = -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n);
    w = std::complex<float>(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
}

bool Radix2Fft::setSize(int n)
{
    if (n == m_n && n > 0)
        return true;
    m_n = 0;
    m_bitReverse.clear();
    m_twRe.clear();
    m_twIm.clear();
    m_re.clear();
    m_im.clear();
    if (!isPowerOfTwo(n))
        return false;

    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    m_bitReverse.resize(n);
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        m_bitReverse[i] = r;
    }
    m_twRe.resize(n > 1 ? n - 1 : 0);
    m_twIm.resize(m_twRe.size());
    for (int half = 1; half < n; half <<= 1) {
        for (int k = 0; k < half; ++k) {
            std::complex<float> w;
            makeTwiddle(k, 2 * half, w);
            m_twRe[half - 1 + k] = w.real();
            m_twIm[half - 1 + k] = w.imag();
        }
    }
    m_re.assign(n, 0.0f);
    m_im.assign(n, 0.0f);
    m_n = n;
    return true;
}

void Radix2Fft::transformReal(const float* samples, int count)
{
    if (m_n == 0)
        return;
    if (count > m_n)
        count = m_n;
    if (count < 0)
        count = 0;
    const int* rev = m_bitReverse.data();
    float* re = m_re.data();
    for (int i = 0; i < m_n; ++i) {
        const int src = rev[i];
        re[i] = src < count ? samples[src] : 0.0f;
    }
    std::memset(m_im.data(), 0, sizeof(float) * static_cast<size_t>(m_n));
    runStages();
}

void Radix2Fft::transform(const std::complex<float>* in, std::complex<float>* out)
{
    if (m_n == 0)
        return;
    const int* rev = m_bitReverse.data();
    for (int i = 0; i < m_n; ++i) {
        m_re[i] = in[rev[i]].real();
        m_im[i] = in[rev[i]].imag();
    }
    runStages();
    for (int i = 0; i < m_n; ++i)
        out[i] = std::complex<float>(m_re[i], m_im[i]);
}

// One stage per sub-transform size; in a stage every block holds the transform of the even samples
// in its first half and that of the odd samples in its second half, as the recursion would return
// them. The product w*odd is formed as (wr*or - wi*oi, wr*oi + wi*or), exactly what
// std::complex<float> computes for finite operands.
TALVIMARK_FFT_CLONES void Radix2Fft::runStages()
{
    const int n = m_n;
    float* re = m_re.data();
    float* im = m_im.data();

    // Size 2: the twiddle is exactly 1, so the product is the odd value itself.
    for (int i = 0; i + 1 < n; i += 2) {
        const float ar = re[i], ai = im[i], br = re[i + 1], bi = im[i + 1];
        re[i] = ar + br;
        im[i] = ai + bi;
        re[i + 1] = ar - br;
        im[i + 1] = ai - bi;
    }

    for (int len = 4; len <= n; len <<= 1) {
        const int half = len >> 1;
        const float* wr = m_twRe.data() + (half - 1);
        const float* wi = m_twIm.data() + (half - 1);
        for (int base = 0; base < n; base += len) {
            float* er = re + base;
            float* ei = im + base;
            float* odr = er + half;
            float* odi = ei + half;
            int k = 0;
#ifdef TALVIMARK_FFT_VECTOR
            // Eight-wide values stay inside this function (no calls taking them), which keeps
            // the calling convention the same in every clone.
            for (; k + 8 <= half; k += 8) {
                Float8 a, b, c, d, xr, xi;
                std::memcpy(&a, wr + k, sizeof a);
                std::memcpy(&b, wi + k, sizeof b);
                std::memcpy(&c, odr + k, sizeof c);
                std::memcpy(&d, odi + k, sizeof d);
                std::memcpy(&xr, er + k, sizeof xr);
                std::memcpy(&xi, ei + k, sizeof xi);
                const Float8 tr = a * c - b * d;
                const Float8 ti = a * d + b * c;
                const Float8 yr0 = xr + tr, yi0 = xi + ti, yr1 = xr - tr, yi1 = xi - ti;
                std::memcpy(er + k, &yr0, sizeof yr0);
                std::memcpy(ei + k, &yi0, sizeof yi0);
                std::memcpy(odr + k, &yr1, sizeof yr1);
                std::memcpy(odi + k, &yi1, sizeof yi1);
            }
            for (; k + 4 <= half; k += 4) {
                const Float4 a = load4(wr + k), b = load4(wi + k);
                const Float4 c = load4(odr + k), d = load4(odi + k);
                const Float4 tr = a * c - b * d;
                const Float4 ti = a * d + b * c;
                const Float4 xr = load4(er + k), xi = load4(ei + k);
                store4(er + k, xr + tr);
                store4(ei + k, xi + ti);
                store4(odr + k, xr - tr);
                store4(odi + k, xi - ti);
            }
#endif
            for (; k < half; ++k) {
                const float tr = wr[k] * odr[k] - wi[k] * odi[k];
                const float ti = wr[k] * odi[k] + wi[k] * odr[k];
                const float xr = er[k], xi = ei[k];
                er[k] = xr + tr;
                ei[k] = xi + ti;
                odr[k] = xr - tr;
                odi[k] = xi - ti;
            }
        }
    }
}
