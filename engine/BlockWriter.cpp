#include "BlockWriter.h"

#include "wave/SampleConversion.h"

#include <new>

CBlockWriter::CBlockWriter(CFile* coherent, CFile* noise, int16_t bitsPerSample)
    : m_coherent(coherent), m_noise(noise), m_bits(bitsPerSample)
{
}

CBlockWriter::~CBlockWriter()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_change.notify_all();
    m_thread.join();
}

bool CBlockWriter::Allocate(size_t samples)
{
    for (int side = 0; side < 2; ++side) {
        m_values[side].reset(new (std::nothrow) float[samples]);
        m_minuends[side].reset(new (std::nothrow) int32_t[samples]);
        if (!m_values[side] || !m_minuends[side])
            return false;
    }
    return true;
}

void CBlockWriter::Wait()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_change.wait(guard, [&] { return m_pendingSide < 0; });
    if (m_error)
        std::rethrow_exception(m_error);
}

void CBlockWriter::Write(int32_t first, int32_t count)
{
    Wait();
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Work(); });
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pendingSide = m_side;
        m_pendingFirst = first;
        m_pendingCount = count;
    }
    m_change.notify_all();
    m_side = 1 - m_side;
}

void CBlockWriter::Finish()
{
    Wait();
}

void CBlockWriter::Work()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_change.wait(guard, [&] { return m_pendingSide >= 0 || m_stopping; });
        if (m_pendingSide < 0)
            return;
        const int side = m_pendingSide;
        const int32_t first = m_pendingFirst;
        const int32_t count = m_pendingCount;
        guard.unlock();
        std::exception_ptr error;
        try {
            const float* values = m_values[side].get() + first;
            m_coherentBytes += WriteSamples(m_coherent, values, nullptr, count, m_bits);
            m_noiseBytes += WriteSamples(m_noise, values, m_minuends[side].get() + first, count, m_bits);
        } catch (...) {
            error = std::current_exception();
        }
        guard.lock();
        m_error = error;
        m_pendingSide = -1;
        m_change.notify_all();
        if (m_error)
            return;
    }
}
