#include "SampleFormat.h"

#include "WaveHeader.h"

void WriteOutputHeader(CFile& file, DWORD dwDataBytes, const WaveFileInfo& input, WORD sampleFormat)
{
    file.SeekToBegin();
    WriteWaveHeader(file, dwDataBytes, OutputFormatTag(input.wFormatTag, sampleFormat), input.nChannels, input.nSamplesPerSec,
                    input.nAvgBytesPerSec, input.nBlockAlign, input.wBitsPerSample);
    WriteDataChunkHeader(file, dwDataBytes);
}
