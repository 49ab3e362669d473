// main_win.cpp -- the process entry point.
#include "app/host_win.h"
#include "record/recorder/recorder_win.h"

int main(int argc, char** argv)
{
    if (!parseRecordArguments(argc, argv))
        return 2; // the usage box has been shown; no window is opened
    runHost();
}
