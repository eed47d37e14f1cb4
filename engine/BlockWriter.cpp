#include "BlockWriter.h"

#include "wave/SampleConversion.h"

#include <new>

namespace {

// Write-back is started once this many bytes of each output are written since it last was: per block,
// the blocks of a small window or of a batch's one-thread runs (16 KB) each made the kernel start a
// write of their own, and 200 files of 30 s started 64800.
constexpr DWORD kWriteBackBytes = 1 << 20;

}  // namespace

CBlockWriter::CBlockWriter(CFile* coherent, CFile* noise, int16_t bitsPerSample, bool floatSamples, bool onGrid)
    : m_coherent(coherent), m_noise(noise), m_bits(bitsPerSample), m_float(floatSamples), m_onGrid(onGrid)
{}

bool CBlockWriter::Allocate(size_t samples)
{
    for (int side = 0; side < 2; ++side) {
        m_values[side].reset(new (std::nothrow) float[samples]);
        m_minuends[side].reset(new (std::nothrow) int32_t[samples]);
        if (!m_values[side] || !m_minuends[side]) return false;
    }
    return true;
}

void CBlockWriter::Write(int32_t first, int32_t count)
{
    const float* values = m_values[m_side].get() + first;
    const int32_t* minuends = m_minuends[m_side].get() + first;
    m_job.Start([this, values, minuends, count] {
        if (m_onGrid) {
            m_coherentBytes += WriteGridFloatSamples(m_coherent, values, nullptr, count);
            m_noiseBytes += WriteGridFloatSamples(m_noise, values, minuends, count);
        } else if (m_float) {
            m_coherentBytes += WriteFloatSamples(m_coherent, values, nullptr, count);
            m_noiseBytes += WriteFloatSamples(m_noise, values, minuends, count);
        } else {
            m_coherentBytes += WriteSamples(m_coherent, values, nullptr, count, m_bits);
            m_noiseBytes += WriteSamples(m_noise, values, minuends, count, m_bits);
        }
        // Written back as the run goes, beside the library's work: replacing an output by rename made
        // the file system write both out at the end (0.06 s each for a 10-minute file on ext4).
        if (m_coherentBytes - m_writtenBack >= kWriteBackBytes) {
            m_coherent->StartWriteBack();
            m_noise->StartWriteBack();
            m_writtenBack = m_coherentBytes;
        }
    });
    m_side = 1 - m_side;
}
