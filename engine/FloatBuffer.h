// A float array, 64-byte aligned for the library's vector loads, zero-filled unless `clear` is false:
// memory left uncleared is not touched, so costs no page, until it is written.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

class FloatBuffer {
public:
    FloatBuffer() = default;
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;
    ~FloatBuffer()
    {
        if (m_data) ::operator delete[](m_data, std::align_val_t{64});
    }
    bool Allocate(size_t count, bool clear = true)
    {
        m_data = static_cast<float*>(::operator new[](count * sizeof(float), std::align_val_t{64}, std::nothrow));
        if (m_data && clear) std::memset(m_data, 0, count * sizeof(float));
        return m_data != nullptr;
    }
    float* get() const { return m_data; }

private:
    float* m_data = nullptr;
};
