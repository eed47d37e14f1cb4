// The command-string interface to the waveform device: WAV files opened by path under an alias,
// played from disk through SDL's audio output, with the end of play reported to a callback.
// Commands are sent from one thread (the user-interface thread); see MciCommand.h for their words.
#pragma once

#include "playback/MciErrors.h"

#include <functional>

using MCIDEVICEID = UINT;

// The window message a notification is posted as: wParam the code below, lParam the device id.
inline constexpr UINT MM_MCINOTIFY = 0x03B9;
enum : UINT {
    MCI_NOTIFY_SUCCESSFUL = 0x0001,  // played to the end of its range
    MCI_NOTIFY_SUPERSEDED = 0x0002,  // a new play with notify replaced it
    MCI_NOTIFY_ABORTED = 0x0004,     // closed, or replaced by a play without notify
    MCI_NOTIFY_FAILURE = 0x0008,     // the file could not be read while playing
};

// Receives the one notification of a command sent with "notify". It is called on the audio
// thread or inside a later command, never after the device is closed, so it must only queue the
// news (CWnd::PostMessage) and return.
using MciCallback = std::function<void(UINT code, MCIDEVICEID device)>;

// Carries out one command. returnString (may be null) gets an empty text: no command here
// answers with text. callback is used only by a command with "notify". Returns 0 or an error
// whose text mciGetErrorStringA gives.
//   open: reads and checks the WAV header; the sound output is opened by the first play, so an
//         output that is missing or busy is reported there.
//   play: positions in the device's time format (milliseconds after open); "to" beyond the end
//         plays to the end; only data frames sound, through every data chunk in file order.
//   close: stops the sound at once.
MCIERROR mciSendStringA(const char* command, char* returnString, UINT returnLength, const MciCallback& callback);

// The id of the device open under that name, 0 when none is. Ids are never reused in a process,
// so a notification names the device it is about.
MCIDEVICEID mciGetDeviceIDA(const char* device);
