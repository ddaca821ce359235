#ifndef HASHLOOKUP_H
#define HASHLOOKUP_H

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define HASHLOOKUP_AVX2 1
#endif

// Qt hashes strings (qHash of a QString, qHashBits) with 256-bit AES instructions where the
// processor has them, and returns with the upper halves of the vector registers still in use.
// Until they are cleared, the next SSE instruction of the older encoding (in Qt's string code,
// or in the code the compiler makes for a hash table's lookup around the hash) waits about a
// hundred nanoseconds on the Intel processors measured (Sapphire Rapids): at 10,000 designs a
// third of what the catalogue's load added to building its items went there. So a lookup that
// hashes runs, where the processor has AVX2, as code compiled for AVX2 with everything it calls
// inline, which has no instruction of the older encoding, and the halves are cleared before it
// returns. Elsewhere it runs as it stands.
namespace HashLookup {

#ifdef HASHLOOKUP_AVX2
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
#ifdef HASHLOOKUP_AVX2
    if (processorHasAvx2())
        return runForAvx2(lookup);
#endif
    return lookup();
}

} // namespace HashLookup

#endif
