// The stop marks of a chunk, byte by byte or sixteen and thirty-two bytes a step; logs
// are read again at every change of period, so this runs over every byte of them.
#include "platform/line_stops.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define MIBO_X86_64 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text_file.h"

namespace mibo {

namespace {

// One word of marks, a byte at a time.
std::uint64_t wordStopsBytes(const char* block) {
  std::uint64_t stops = 0;
  for (int k = 0; k < 64; ++k) {
    const char c = block[k];
    if (c == '\n' || c == kCtrlZ) {
      stops |= std::uint64_t{1} << k;
    }
  }
  return stops;
}

#if defined(__SSE2__)
// One word of marks, sixteen bytes a step.
std::uint64_t wordStopsSse2(const char* block) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i eof = _mm_set1_epi8(kCtrlZ);
  std::uint64_t stops = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(block + k * 16));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, eof));
    stops |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hit)))
             << (k * 16);
  }
  return stops;
}
#endif

#if defined(MIBO_X86_64)
// Every word of marks, thirty-two bytes a step, where the processor has AVX2.
__attribute__((target("avx2"))) void chunkStopsAvx2(const char* chunk, std::size_t words,
                                                    std::uint64_t* stops) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i eof = _mm256_set1_epi8(kCtrlZ);
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t word = 0;
    for (int k = 0; k < 2; ++k) {
      const char* at = chunk + w * 64 + k * 32;
      const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i hit = _mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, eof));
      word |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hit)))
              << (k * 32);
    }
    stops[w] = word;
  }
}
#endif

}  // namespace

bool canScan(StopScan how) {
  switch (how) {
    case StopScan::Bytes:
      return true;
    case StopScan::Sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case StopScan::Avx2: {
#if defined(MIBO_X86_64)
      // Asked once.
      static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
      }();
      return have;
#else
      return false;
#endif
    }
  }
  return false;
}

StopScan fastestStopScan() {
  static const StopScan fastest = canScan(StopScan::Avx2)   ? StopScan::Avx2
                                  : canScan(StopScan::Sse2) ? StopScan::Sse2
                                                            : StopScan::Bytes;
  return fastest;
}

void markLineStops(const char* chunk, std::size_t words, std::uint64_t* stops, StopScan how) {
  if (!canScan(how)) how = StopScan::Bytes;
#if defined(MIBO_X86_64)
  if (how == StopScan::Avx2) {
    chunkStopsAvx2(chunk, words, stops);
    return;
  }
#endif
  for (std::size_t w = 0; w < words; ++w) {
#if defined(__SSE2__)
    if (how == StopScan::Sse2) {
      stops[w] = wordStopsSse2(chunk + w * 64);
      continue;
    }
#endif
    stops[w] = wordStopsBytes(chunk + w * 64);
  }
}

}  // namespace mibo
