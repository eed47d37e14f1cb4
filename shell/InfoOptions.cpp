/*
 * Scans the arguments for the help and version options and returns the text to print, leaving the
 * printing and the exit to the caller.
 */
#include "InfoOptions.h"

namespace {

constexpr const char* kHelp =
    "Usage: wavedesk [FILE.wav...]\n"
    "       wavedesk /p FILE.wav\n"
    "       wavedesk /pt FILE.wav PRINTER DRIVER PORT\n"
    "\n"
    "Quellwave shows WAV recordings as waveforms, plays them, prints them and splits them into a\n"
    "coherent and a noise file.\n"
    "\n"
    "  FILE.wav...     open each recording in its own window, as File > Open does\n"
    "  /p FILE         print FILE on the default printer and exit\n"
    "  /pt FILE PRINTER DRIVER PORT\n"
    "                  print FILE on PRINTER and exit; the printer PDF writes the file PORT names\n"
    "  -h, --help      show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Qt's own options (-platform, -display, -style...) are taken as well. A print exits with status 0\n"
    "once the page is printed, 1 otherwise. The recent-file list is kept in\n"
    "$XDG_CONFIG_HOME/wavedesk.INI (~/.config/wavedesk.INI when it is not set).\n"
    "See also wavedesk-denoise(1), the same split from the command line.\n";

}  // namespace

std::optional<std::string> InfoOptionText(const std::vector<std::string>& args)
{
    // Arguments are compared whole and in order, and the first match wins: "--version --help"
    // gives the version text. An option after a file name counts too, so "song.wav --help" gives
    // the help and opens nothing.
    for (const std::string& arg : args) {
        if (arg == "-h" || arg == "--help") return kHelp;
        if (arg == "--version") return "wavedesk (Quellwave) " WAVEDESK_VERSION "\n";
    }
    return std::nullopt;
}
