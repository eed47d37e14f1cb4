// FFTW's wisdom for the transforms of a tree's levels, measured with FFTW_PATIENT and kept in the
// library, so that every run plans the same transforms the same way (plans measured at run time could
// differ from run to run, and with them the output's bytes). Made by qwcore_fft_wisdom
// (`build/bench/qwcore/qwcore_fft_wisdom > qwcore/FftWisdom.cpp`).
#pragma once

namespace qw {

// In FFTW's text form, for fftwf_import_wisdom_from_string.
const char* fftWisdom();

}  // namespace qw
