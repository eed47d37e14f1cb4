// The texts of the result codes, worded for a user reading a log or a status line.
#include "MciErrors.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Maps result codes to fixed English sentences through one constant table, searched from the front
// at each call. The lookup copies the sentence into the caller's buffer and reports by its return
// value whether the code was known. There is no state to set up, so it can be called at any time
// and from any thread.
struct ErrorText {
    MCIERROR error;
    const char* text;
};

// Order is free, since the search compares codes one by one. A code added to the header needs a
// row here too, or its lookup yields FALSE and an empty text. Code 0 has a row, so success counts
// as known.
constexpr ErrorText kTexts[] = {
    {0, "The command was carried out."},
    {MCIERR_UNRECOGNIZED_KEYWORD, "The command holds a word the device does not know."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The command is not one the sound layer knows."},
    {MCIERR_HARDWARE, "The sound output device reported a failure."},
    {MCIERR_INVALID_DEVICE_NAME, "No device is open under that name."},
    {MCIERR_OUT_OF_MEMORY, "There is not enough memory to play the file."},
    {MCIERR_CANNOT_LOAD_DRIVER, "No sound output is available on this system."},
    {MCIERR_MISSING_COMMAND_STRING, "The command is empty."},
    {MCIERR_PARAM_OVERFLOW, "A number in the command is too large."},
    {MCIERR_MISSING_STRING_ARGUMENT, "The command lacks the name after \"alias\"."},
    {MCIERR_BAD_INTEGER, "A position in the command is not a whole number."},
    {MCIERR_MISSING_PARAMETER, "The command lacks a value it needs."},
    {MCIERR_FILE_NOT_FOUND, "The file cannot be found or opened."},
    {MCIERR_OUTOFRANGE, "The position lies outside the recording."},
    {MCIERR_DUPLICATE_ALIAS, "A device is already open under that name."},
    {MCIERR_MISSING_DEVICE_NAME, "The command does not name a device."},
    {MCIERR_BAD_TIME_FORMAT, "The time format is not one the device knows."},
    {MCIERR_NO_CLOSING_QUOTE, "A quoted word of the command has no closing quote."},
    {MCIERR_DUPLICATE_FLAGS, "The command gives the same keyword twice."},
    {MCIERR_INVALID_FILE, "The file is not a WAV recording that can be played."},
    {MCIERR_FILENAME_REQUIRED, "The command does not name a file."},
    {MCIERR_EXTRA_CHARACTERS, "A double quote in the command is not where a quoted word can be."},
    {MCIERR_WAVE_OUTPUTSINUSE, "The sound output device cannot be opened; it may be in use."},
    {MCIERR_WAVE_OUTPUTSUNSUITABLE, "The sound output cannot play this format (rate or channels)."},
    {MCIERR_FILE_READ, "The file could not be read while playing."},
};

}  // namespace

BOOL mciGetErrorStringA(MCIERROR error, char* text, UINT length)
{
    const auto* found =
        std::find_if(std::begin(kTexts), std::end(kTexts), [error](const ErrorText& e) { return e.error == error; });
    const char* source = found != std::end(kTexts) ? found->text : "";
    // The length is unsigned: without this test, length - 1 would wrap at 0 and the copy would
    // overrun the buffer.
    if (length > 0) {
        // With length 8, "The command is empty." is cut to the 7 bytes "The com", leaving the last
        // one for the zero.
        const size_t n = std::min<size_t>(std::strlen(source), length - 1);
        std::memcpy(text, source, n);
        text[n] = '\0';
    }
    // Tells only whether the code was known; a text cut short still gives TRUE.
    return found != std::end(kTexts) ? TRUE : FALSE;
}
