#include "dsp/analysis/radix2fft.h"

#include <algorithm>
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

#if defined(__GNUC__) || defined(__clang__)
#define TALVIMARK_FFT_INLINE inline __attribute__((always_inline))
#else
#define TALVIMARK_FFT_INLINE inline
#endif

// One butterfly of every lane: (x, y) becomes (x + w*y, x - w*y), the product formed as in
// runStages(). V is a float or a vector of floats; forced inline so that wide vectors never cross
// a call (the calling convention differs between the clones).
template <typename V>
TALVIMARK_FFT_INLINE void butterfly(const V& wr, const V& wi, V& xr, V& xi, V& yr, V& yi)
{
    const V tr = wr * yr - wi * yi;
    const V ti = wr * yi + wi * yr;
    const V er = xr, ei = xi;
    xr = er + tr;
    xi = ei + ti;
    yr = er - tr;
    yi = ei - ti;
}

template <typename V> TALVIMARK_FFT_INLINE void loadLanes(V& v, const float* p)
{
    std::memcpy(&v, p, sizeof v);
}

template <typename V> TALVIMARK_FFT_INLINE void storeLanes(float* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}

// Two stages in one pass over a group of 2L points in quarters a, b, c, d (offsets into re and
// im): the stage of size L on (a, b) and on (c, d) with the twiddles w1, then the stage of size
// 2L on (a, c) with w2 and on (b, d) with w2b (the second half of that stage's twiddles). Every
// butterfly sees the operands it sees stage by stage; the values only stay in registers between.
template <typename V>
TALVIMARK_FFT_INLINE void twoStages(const float* w1r, const float* w1i, const float* w2r, const float* w2i,
                                    const float* w2br, const float* w2bi, float* re, float* im, int a, int b,
                                    int c, int d)
{
    V ar, ai, br, bi, cr, ci, dr, di, wr, wi;
    loadLanes(ar, re + a);
    loadLanes(ai, im + a);
    loadLanes(br, re + b);
    loadLanes(bi, im + b);
    loadLanes(cr, re + c);
    loadLanes(ci, im + c);
    loadLanes(dr, re + d);
    loadLanes(di, im + d);
    loadLanes(wr, w1r);
    loadLanes(wi, w1i);
    butterfly(wr, wi, ar, ai, br, bi);
    butterfly(wr, wi, cr, ci, dr, di);
    loadLanes(wr, w2r);
    loadLanes(wi, w2i);
    butterfly(wr, wi, ar, ai, cr, ci);
    loadLanes(wr, w2br);
    loadLanes(wi, w2bi);
    butterfly(wr, wi, br, bi, dr, di);
    storeLanes(re + a, ar);
    storeLanes(im + a, ai);
    storeLanes(re + b, br);
    storeLanes(im + b, bi);
    storeLanes(re + c, cr);
    storeLanes(im + c, ci);
    storeLanes(re + d, dr);
    storeLanes(im + d, di);
}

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
    m_padded.clear();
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
    m_padded.assign(n, 0.0f);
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
    if (m_n < 4) {
        const int* rev = m_bitReverse.data();
        float* re = m_re.data();
        for (int i = 0; i < m_n; ++i) {
            const int src = rev[i];
            re[i] = src < count ? samples[src] : 0.0f;
        }
        std::memset(m_im.data(), 0, sizeof(float) * static_cast<size_t>(m_n));
        runStages(2);
        return;
    }
    // The zero padding is written once here, so that the first pass reads without bounds checks.
    float* padded = m_padded.data();
    if (count > 0)
        std::memcpy(padded, samples, sizeof(float) * static_cast<size_t>(count));
    std::memset(padded + count, 0, sizeof(float) * static_cast<size_t>(m_n - count));
    realFirstStages();
    runStages(8);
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
    runStages(2);
    for (int i = 0; i < m_n; ++i)
        out[i] = std::complex<float>(m_re[i], m_im[i]);
}

// One stage per sub-transform size; in a stage every block holds the transform of the even samples
// in its first half and that of the odd samples in its second half, as the recursion would return
// them. The product w*odd is formed as (wr*or - wi*oi, wr*oi + wi*or), exactly what
// std::complex<float> computes for finite operands.
TALVIMARK_FFT_CLONES void Radix2Fft::runStages(int firstLength)
{
    const int n = m_n;
    float* re = m_re.data();
    float* im = m_im.data();

    // Size 2: the twiddle is exactly 1, so the product is the odd value itself.
    for (int i = 0; firstLength <= 2 && i + 1 < n; i += 2) {
        const float ar = re[i], ai = im[i], br = re[i + 1], bi = im[i + 1];
        re[i] = ar + br;
        im[i] = ai + bi;
        re[i + 1] = ar - br;
        im[i + 1] = ai - bi;
    }

    int len = std::max(4, firstLength);
    // Two stages per pass while two remain: half the loads and stores of the work arrays.
    for (; 2 * len <= n && len >= 8; len <<= 2) {
        const int half = len >> 1;
        const float* w1r = m_twRe.data() + (half - 1);
        const float* w1i = m_twIm.data() + (half - 1);
        const float* w2r = m_twRe.data() + (len - 1);
        const float* w2i = m_twIm.data() + (len - 1);
        for (int base = 0; base < n; base += 2 * len) {
            int k = 0;
#ifdef TALVIMARK_FFT_VECTOR
            for (; k + 8 <= half; k += 8)
                twoStages<Float8>(w1r + k, w1i + k, w2r + k, w2i + k, w2r + half + k, w2i + half + k, re, im,
                                  base + k, base + half + k, base + len + k, base + len + half + k);
            for (; k + 4 <= half; k += 4)
                twoStages<Float4>(w1r + k, w1i + k, w2r + k, w2i + k, w2r + half + k, w2i + half + k, re, im,
                                  base + k, base + half + k, base + len + k, base + len + half + k);
#endif
            for (; k < half; ++k)
                twoStages<float>(w1r + k, w1i + k, w2r + k, w2i + k, w2r + half + k, w2i + half + k, re, im,
                                 base + k, base + half + k, base + len + k, base + len + half + k);
        }
    }

    for (; len <= n; len <<= 1) {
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

namespace {

// The size-2 and size-4 butterflies of one block of four bit-reversed real inputs x0..x3, with
// their imaginary parts (zero) and the size-4 twiddles w0 = (w0r, w0i) and w1 = (w1r, w1i): the
// very operations of the stages in runStages(), so that the result is the same to the bit. T is a
// float or a vector of floats (one block per lane).
template <typename T> struct FirstStages
{
    T re[4];
    T im[4];

    FirstStages(T x0, T x1, T x2, T x3, T zero, T w0r, T w0i, T w1r, T w1i)
    {
        // Size 2.
        const T p0r = x0 + x1, p0i = zero + zero, p1r = x0 - x1, p1i = zero - zero;
        const T p2r = x2 + x3, p2i = zero + zero, p3r = x2 - x3, p3i = zero - zero;
        // Size 4: (p0, p2) with w0, (p1, p3) with w1.
        const T t0r = w0r * p2r - w0i * p2i;
        const T t0i = w0r * p2i + w0i * p2r;
        const T t1r = w1r * p3r - w1i * p3i;
        const T t1i = w1r * p3i + w1i * p3r;
        re[0] = p0r + t0r;
        im[0] = p0i + t0i;
        re[2] = p0r - t0r;
        im[2] = p0i - t0i;
        re[1] = p1r + t1r;
        im[1] = p1i + t1i;
        re[3] = p1r - t1r;
        im[3] = p1i - t1i;
    }
};

#ifdef TALVIMARK_FFT_VECTOR
// Two-vector shuffle with constant lane indexes (0..3 from x, 4..7 from y).
#if defined(__clang__) || __GNUC__ >= 12
#define TALVIMARK_SHUFFLE4(x, y, i, j, k, l) __builtin_shufflevector(x, y, i, j, k, l)
#else
typedef int Int4 __attribute__((vector_size(16)));
#define TALVIMARK_SHUFFLE4(x, y, i, j, k, l) __builtin_shuffle(x, y, Int4{i, j, k, l})
#endif

// Rows a, b, c, d (lane j: block j) to columns (block j: a[j], b[j], c[j], d[j]).
inline void transpose4(Float4& a, Float4& b, Float4& c, Float4& d)
{
    const Float4 t0 = TALVIMARK_SHUFFLE4(a, b, 0, 4, 1, 5);
    const Float4 t1 = TALVIMARK_SHUFFLE4(a, b, 2, 6, 3, 7);
    const Float4 t2 = TALVIMARK_SHUFFLE4(c, d, 0, 4, 1, 5);
    const Float4 t3 = TALVIMARK_SHUFFLE4(c, d, 2, 6, 3, 7);
    a = TALVIMARK_SHUFFLE4(t0, t2, 0, 1, 4, 5);
    b = TALVIMARK_SHUFFLE4(t0, t2, 2, 3, 6, 7);
    c = TALVIMARK_SHUFFLE4(t1, t3, 0, 1, 4, 5);
    d = TALVIMARK_SHUFFLE4(t1, t3, 2, 3, 6, 7);
}

inline Float4 broadcast4(float v)
{
    return Float4{v, v, v, v};
}
#endif

} // namespace

// Block b = 4g of the bit-reversed order holds the inputs r, r + n/2, r + n/4 and r + 3n/4 for
// r = rev(b) < n/4 (the two lowest bits of b become the two highest of its reverse); so walking
// r in order reads four contiguous quarters of the input, four blocks per vector, and each
// block's four results go to rev(r), a multiple of four.
TALVIMARK_FFT_CLONES void Radix2Fft::realFirstStages()
{
    const int n = m_n;
    const int quarter = n / 4;
    const float* x = m_padded.data();
    const int* rev = m_bitReverse.data();
    float* re = m_re.data();
    float* im = m_im.data();
    // Stage of half-size 2 at offset 1.
    const float w0r = m_twRe[1], w0i = m_twIm[1], w1r = m_twRe[2], w1i = m_twIm[2];
    int r = 0;
#ifdef TALVIMARK_FFT_VECTOR
    for (; r + 4 <= quarter; r += 4) {
        FirstStages<Float4> s(load4(x + r), load4(x + r + 2 * quarter), load4(x + r + quarter),
                              load4(x + r + 3 * quarter), broadcast4(0.0f), broadcast4(w0r), broadcast4(w0i),
                              broadcast4(w1r), broadcast4(w1i));
        transpose4(s.re[0], s.re[1], s.re[2], s.re[3]);
        transpose4(s.im[0], s.im[1], s.im[2], s.im[3]);
        for (int j = 0; j < 4; ++j) {
            store4(re + rev[r + j], s.re[j]);
            store4(im + rev[r + j], s.im[j]);
        }
    }
#endif
    for (; r < quarter; ++r) {
        const FirstStages<float> s(x[r], x[r + 2 * quarter], x[r + quarter], x[r + 3 * quarter], 0.0f, w0r,
                                   w0i, w1r, w1i);
        const int b = rev[r];
        for (int j = 0; j < 4; ++j) {
            re[b + j] = s.re[j];
            im[b + j] = s.im[j];
        }
    }
}
