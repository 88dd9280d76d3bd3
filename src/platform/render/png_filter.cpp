#include "platform/render/png_filter.h"

#include <cstdlib>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

template <PngFilter F>
inline int Predict(int a, int b, int c) {
  if constexpr (F == PngFilter::Sub) return a;
  if constexpr (F == PngFilter::Up) return b;
  if constexpr (F == PngFilter::Average) return (a + b) >> 1;
  if constexpr (F == PngFilter::Paeth) return PaethPredictor(a, b, c);
  return 0;
}

// The first row's "above": PNG predicts from zeros there.
const std::uint8_t* ZeroRow(int width) {
  thread_local std::vector<std::uint8_t> zeros;
  if (zeros.size() < static_cast<size_t>(width) * 4) zeros.assign(static_cast<size_t>(width) * 4, 0);
  return zeros.data();
}

// One row: the first pixel (nothing to its left), then the rest without a branch per byte, so the
// compiler can vectorise. a = left, b = above, c = above left, all read from the source.
template <int Ch, PngFilter F>
std::uint8_t FilterRow(const std::uint8_t* __restrict src, const std::uint8_t* __restrict above, int width,
                       std::uint8_t* __restrict out) {
  *out++ = static_cast<std::uint8_t>(F);
  if (!above) above = ZeroRow(width);
  std::uint8_t alpha = 0xff;
  for (int c = 0; c < Ch; ++c) out[c] = static_cast<std::uint8_t>(src[c] - Predict<F>(0, above[c], 0));
  if constexpr (Ch == 3) alpha &= src[3];
  for (int x = 1; x < width; ++x) {
    const std::uint8_t* s = src + 4 * x;
    const std::uint8_t* b = above + 4 * x;
    std::uint8_t* o = out + Ch * x;
    for (int c = 0; c < Ch; ++c)
      o[c] = static_cast<std::uint8_t>(s[c] - Predict<F>(s[c - 4], b[c], b[c - 4]));
    if constexpr (Ch == 3) alpha &= s[3];
  }
  if constexpr (Ch == 4) return 0xff;  // the alpha is kept: nothing to report
  return alpha;
}

#if defined(__x86_64__)
// "Up" on RGB, the filter most photos take, four pixels at a time: subtract, then drop the alphas
// with one shuffle. Returns the AND of the alphas of the pixels it did (a multiple of four).
__attribute__((target("ssse3"))) int UpRgbVector(const std::uint8_t* src, const std::uint8_t* above,
                                                 int width, std::uint8_t* out, std::uint8_t& alpha) {
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m128i alphas = _mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  __m128i opaque = _mm_set1_epi8(-1);
  int x = 0;
  // 16 bytes are stored for 12: the store must end within the row (3 x + 16 <= 3 width).
  for (; x + 6 <= width; x += 4) {
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
    const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + 4 * x));
    const __m128i d = _mm_sub_epi8(cur, up);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(d, pack));
    opaque = _mm_and_si128(opaque, _mm_shuffle_epi8(cur, alphas));
  }
  alignas(16) std::uint8_t a[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(a), opaque);
  alpha &= static_cast<std::uint8_t>(a[0] & a[1] & a[2] & a[3]);
  return x;
}

bool HaveSsse3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif

std::uint8_t UpRgb(const std::uint8_t* __restrict src, const std::uint8_t* __restrict above, int width,
                   std::uint8_t* __restrict out) {
  *out++ = static_cast<std::uint8_t>(PngFilter::Up);
  if (!above) above = ZeroRow(width);
  std::uint8_t alpha = 0xff;
  int x = 0;
#if defined(__x86_64__)
  if (HaveSsse3()) x = UpRgbVector(src, above, width, out, alpha);
#endif
  for (; x < width; ++x) {
    for (int c = 0; c < 3; ++c) out[3 * x + c] = static_cast<std::uint8_t>(src[4 * x + c] - above[4 * x + c]);
    alpha &= src[4 * x + 3];
  }
  return alpha;
}

template <int Ch>
std::uint8_t Row(PngFilter f, const std::uint8_t* src, const std::uint8_t* above, int width,
                 std::uint8_t* out) {
  switch (f) {
    case PngFilter::None:
      return FilterRow<Ch, PngFilter::None>(src, above, width, out);
    case PngFilter::Sub:
      return FilterRow<Ch, PngFilter::Sub>(src, above, width, out);
    case PngFilter::Up:
      if constexpr (Ch == 3) return UpRgb(src, above, width, out);
      return FilterRow<Ch, PngFilter::Up>(src, above, width, out);
    case PngFilter::Average:
      return FilterRow<Ch, PngFilter::Average>(src, above, width, out);
    case PngFilter::Paeth:
      return FilterRow<Ch, PngFilter::Paeth>(src, above, width, out);
  }
  return 0;
}

}  // namespace

std::uint8_t FilterPngRows(const PngRows& rows, int first, int last, PngFilter filter, std::uint8_t* out) {
  std::uint8_t alpha = 0xff;
  const size_t stride = rows.RowBytes();
  for (int y = first; y < last; ++y, out += stride) {
    const std::uint8_t* above = y > 0 ? rows.Row(y - 1) : nullptr;
    alpha &= rows.channels == 3 ? Row<3>(filter, rows.Row(y), above, rows.width, out)
                                : Row<4>(filter, rows.Row(y), above, rows.width, out);
  }
  return alpha;
}

PngFilter ChoosePngFilter(const PngRows& rows, int first, int last, std::uint8_t* scratch) {
  // "Up" first: the cheapest to compute, and the others must beat it clearly to be worth their time
  // (on rendered photos Paeth scores 12 % better on this measure, costs 40 % more time and saves 1 %).
  constexpr PngFilter kFilters[] = {PngFilter::Up, PngFilter::Sub, PngFilter::None, PngFilter::Paeth,
                                    PngFilter::Average};
  const int n = last - first;
  const int samples[] = {first + n / 8, first + n / 2, first + n * 7 / 8};
  PngFilter best = PngFilter::Up;
  std::uint64_t bestCost = ~std::uint64_t{0};
  for (PngFilter f : kFilters) {
    std::uint64_t cost = 0;
    for (int y : samples) {
      FilterPngRows(rows, y, y + 1, f, scratch);
      const size_t bytes = rows.RowBytes();
      for (size_t i = 1; i < bytes; ++i)
        cost += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(scratch[i])));
    }
    if (f == PngFilter::Up) {
      bestCost = cost - cost * 3 / 10;  // the others must do 30 % better
    } else if (cost < bestCost) {
      bestCost = cost;
      best = f;
    }
  }
  return best;
}

}  // namespace engine
