// The executable: the one application object, and the framework's start-up unless an option only
// asks for a text.
#include "InfoOptions.h"
#include "WaveDeskApp.h"

#include <cstdio>

CWaveDeskApp theApp;

int main(int argc, char** argv)
{
    if (const auto text = InfoOptionText({argv + 1, argv + argc})) {
        std::fputs(text->c_str(), stdout);
        // A text that did not reach its reader (a full disk, a closed pipe) is a failure.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return AfxWinMain(argc, argv);
}
