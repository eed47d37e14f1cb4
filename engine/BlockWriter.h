// Writes a run's outputs one block behind, in the background: the library's threads go on with the
// next block instead of waiting for the conversion and the system calls. Write-back to the device is
// started as the outputs grow, every megabyte.
#pragma once

#include "BackgroundJob.h"
#include "platform/base/File.h"

#include <cstdint>
#include <memory>

class CBlockWriter {
public:
    // Both files are used by the writer alone from the first Write to Finish. floatSamples: 32-bit
    // float samples, the minuends their bits; onGrid: integers as such floats (ISampleSource::OnIntegerGrid).
    CBlockWriter(CFile* coherent, CFile* noise, int16_t bitsPerSample, bool floatSamples, bool onGrid);

    // Two sides of `samples` values and minuends each; false when memory runs out.
    bool Allocate(size_t samples);

    // The side to fill for the next Write: the coherent values, and the input's own samples the noise
    // is computed from.
    float* Values() const { return m_values[m_side].get(); }
    int32_t* Minuends() const { return m_minuends[m_side].get(); }

    // Waits for the previous write, then writes `count` samples of the filled side from `first` on to
    // both files (the coherent values, then the minuends minus them) in the background and switches
    // sides. Throws the previous write's CFileException, and then writes nothing.
    void Write(int32_t first, int32_t count);
    // Waits for the last write; throws its CFileException.
    void Finish() { m_job.Wait(); }

    // The bytes of the writes that completed, for each file; read after Finish.
    DWORD CoherentBytes() const { return m_coherentBytes; }
    DWORD NoiseBytes() const { return m_noiseBytes; }

private:
    CFile* m_coherent;
    CFile* m_noise;
    int16_t m_bits;
    bool m_float;
    bool m_onGrid;
    std::unique_ptr<float[]> m_values[2];
    std::unique_ptr<int32_t[]> m_minuends[2];
    int m_side = 0;
    DWORD m_coherentBytes = 0;
    DWORD m_noiseBytes = 0;
    DWORD m_writtenBack = 0;  // the coherent bytes when write-back was last started
    CBackgroundJob m_job;  // last, so that it ends before the buffers go
};
