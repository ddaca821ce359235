#ifndef SSESTALLGUARD_H
#define SSESTALLGUARD_H

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define SSESTALLGUARD_AVX2 1
#endif

// Guards a lookup that hashes a QString against the stall of SSE instructions after AVX ones.
// Qt hashes strings (qHash of a QString, qHashBits) with 256-bit AES instructions where the
// processor has them, and returns with the upper halves of the vector registers still in use.
// Until they are cleared, the next SSE instruction of the older encoding (in Qt's string code,
// or in the code the compiler makes for a hash table's lookup around the hash) waits on some
// Intel processors (Sapphire Rapids) for far longer than the lookup takes. So a guarded lookup
// runs, where the processor has AVX2, as code compiled for AVX2 with everything it calls
// inline, which has no instruction of the older encoding, and the halves are cleared before it
// returns. Elsewhere it runs as it stands. Only the catalogue's build, which looks names up for
// every group and subgroup, needs it.
namespace SseStallGuard {

#ifdef SSESTALLGUARD_AVX2
inline bool processorHasAvx2()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}

template<typename Lookup>
__attribute__((target("avx2"), flatten, noinline)) auto runForAvx2(const Lookup &lookup)
{
    auto result = lookup();
    _mm256_zeroupper();
    return result;
}
#endif

// lookup(), a callable without arguments that returns a value.
template<typename Lookup>
inline auto run(const Lookup &lookup)
{
#ifdef SSESTALLGUARD_AVX2
    if (processorHasAvx2())
        return runForAvx2(lookup);
#endif
    return lookup();
}

} // namespace SseStallGuard

#endif
