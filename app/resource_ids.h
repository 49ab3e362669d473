// resource_ids.h -- identifiers shared by the resource script (fenn.rc.in) and the code.
//
// Plain #defines, because the resource compiler reads this file too.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define FENN_ICON 101
#define FENN_SETUP_DIALOG 105
#define FENN_OPTIONS_MENU 109

// Options menu commands; each has a key of the same letter (commands_win.cpp).
#define CMD_SINGLE_SIZE 40002
#define CMD_DOUBLE_SIZE 40003
#define CMD_MUTE 40004
#define CMD_ASPECT_4X3 40005
#define CMD_PAUSE 40006
#define CMD_ALWAYS_ON_TOP 40007
#define CMD_VOLUME_UP 40008
#define CMD_VOLUME_DOWN 40009
#define CMD_FULLSCREEN 40010
#define CMD_SCANLINES 40011
#define CMD_DISTORTION 40012
#define CMD_GLOW 40013
#define CMD_RGB_MASK 40014
#define CMD_PERSISTENCE 40015
#define CMD_CHROMATIC 40016
#define CMD_BLEEDING 40017
#define CMD_BLOOM 40018
#define CMD_OVERLAY 40019
#define CMD_SCREENSHOT 40030
#define CMD_REDUCE_FLASHING 40031

// The "Scenes" submenu, added by the code (scene_jumps_win.cpp): one command per scene, from
// the opening (40100) to the closing picture (40109). Left and Right arrows jump between them.
#define CMD_SCENE_FIRST 40100

// Setup dialog controls. IDOK (1) is "Run demo"; IDCANCEL (2) comes from Escape.
#define IDC_RESOLUTION 1002
#define IDC_STRETCH 1003
#define IDC_INFO 1004
#define IDC_EXIT 1006
#define IDC_RESOLUTION_NOTE 1007
#define IDC_LOOP 1008
#define IDC_MUSIC 1009
#define IDC_FULLSCREEN 1010
#define IDC_WEB 1011
#define IDC_FULLSCREEN_GROUP 1013
#define IDC_DEPTH 1014
#define IDC_REFRESH 1015
#define IDC_SCANLINES 1020
#define IDC_DISTORTION 1021
#define IDC_ASPECT 1022
#define IDC_GLOW 1023
#define IDC_RGB_MASK 1024
#define IDC_PERSISTENCE 1025
#define IDC_CHROMATIC 1026
#define IDC_BLEEDING 1027
#define IDC_BLOOM 1028
#define IDC_VSYNC 1029
#define IDC_VRR 1030
#define IDC_VRR_NOTE 1031
#define IDC_REDUCE_FLASHING 1032
#define IDC_FLASHING_NOTE 1033
