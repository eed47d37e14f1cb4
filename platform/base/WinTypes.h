// The fixed-width names the framework code is written in.
#pragma once

#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
