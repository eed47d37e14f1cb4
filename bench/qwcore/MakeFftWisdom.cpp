// Prints qwcore/FftWisdom.cpp: FFTW's wisdom, measured with FFTW_PATIENT on this machine, for the FFTs of
// every tree level of every window size (n = 64 .. 16384, segments of 32 samples and up) and of the
// finest segments that meet a window's core (its noise survey).
#include "qwcore/Dct4.h"

#include <fftw3.h>

#include <cstdio>
#include <cstdlib>

int main()
{
    for (int n = 64; n <= 16384; n *= 2) {
        for (int length = 32; length <= n; length *= 2) {
            for (int count : {n / length, n / (4 * length)}) {
                if (count < 1) continue;
                fftwf_plan plan = qw::planSegmentFfts(length, count, FFTW_PATIENT);
                if (!plan) {
                    std::fprintf(stderr, "qwcore_fft_wisdom: no plan for %d x %d\n", count, length);
                    return 1;
                }
                fftwf_destroy_plan(plan);
            }
        }
    }
    char* wisdom = fftwf_export_wisdom_to_string();
    if (!wisdom) return 1;
    std::printf("// Made by qwcore_fft_wisdom (see FftWisdom.h) with FFTW %s.\n", fftwf_version);
    std::printf("#include \"qwcore/FftWisdom.h\"\n\nnamespace qw {\n\nconst char* fftWisdom() {\n");
    std::printf("    return R\"wisdom(%s)wisdom\";\n}\n\n}  // namespace qw\n", wisdom);
    std::free(wisdom);
    return 0;
}
