// Where a run's samples come from: the frames of one recording, in order, from any frame on. The WAV
// reader is one such source; others (other containers, a stream) stand in the same place.
#pragma once

#include "wave/WaveFileInfo.h"

#include <cstdint>

class ISampleSource {
public:
    virtual ~ISampleSource() = default;

    // The recording's format as a WAV header states it; the outputs repeat it.
    virtual const WaveFileInfo& Info() const = 0;
    // The sample encoding: the format tag, or for the extensible format its sub-format's code.
    virtual WORD SampleFormat() const = 0;
    // The whole frames the recording holds.
    virtual int64_t FrameCount() const = 0;
    // The next read starts at this frame (clipped to 0..FrameCount).
    virtual void SeekFrame(int64_t frame) = 0;
    // Up to count samples from the current place on, as the integers they hold (8-bit samples
    // centred on 0). Fewer only where the recording ends (an incomplete last sample is consumed, not
    // stored); read errors propagate as CFileException.
    virtual int32_t ReadSamples(int32_t* destination, int32_t count) = 0;
    // Whether its float samples are integers of up to 24 bits as floats of full scale 1 (multiples of
    // 2^-23): the outputs then keep to that grid, so that coherent + noise is the input exactly. The
    // default is false.
    virtual bool OnIntegerGrid() const { return false; }
};
