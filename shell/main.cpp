// The executable: the one application object, and the framework's start-up.
#include "WaveDeskApp.h"

CWaveDeskApp theApp;

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
