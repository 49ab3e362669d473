// loop_demo_main_win.cpp -- Fenn.exe's entry point with "Loop demo" on, as if chosen in the setup
// dialog, so the end-to-end tests can watch the production restart after the interlude.
#include "app/host_win.h"
#include "record/recorder/recorder_win.h"

int main(int argc, char** argv)
{
    if (!parseRecordArguments(argc, argv))
        return 2;
    hostState.loopDemo = 1;
    runHost();
}
