/* Resource identifiers of FlareVane.flt, grouped by kind. Read by the C++
   sources and by the resource compiler, so plain #defines only. */
#ifndef FLAREVANE_RESOURCE_IDS_H
#define FLAREVANE_RESOURCE_IDS_H

/* String table */
#define IDS_CLASS_NAME 1
#define IDS_CATEGORY 2
#define IDS_LIB_DESCRIPTION 3
#define IDS_BIRTH_COLOR_TITLE 4
#define IDS_DEATH_COLOR_TITLE 5

/* Dialogs */
#define IDD_ABOUT 101
#define IDD_SETUP 102
#define IDD_CURVE_EDITOR 103

/* Bitmaps */
#define IDB_BANNER 104
#define IDB_CURVE_BUTTON 105
#define IDB_CURVE_BUTTON_MASK 106
#define IDB_CURVE_TYPES 111
#define IDB_CURVE_TYPES_MASK 112

/* Setup dialog controls. The colour-source radio buttons' ids are also the
   values stored in the settings. */
#define IDC_COLOR_MATERIAL 1003
#define IDC_COLOR_USER 1004
#define IDC_UPDATE_ZBUFFER 1013
#define IDC_COLOR_LABEL 1014
#define IDC_SIZE_CURVE 1015
#define IDC_COLOR_CURVE 1016
#define IDC_STRENGTH_CURVE 1017
#define IDC_ID_TO_GBUFFER 1018
#define IDC_ID_TO_MTLBUFFER 1019
#define IDC_EFFECT_CHANNEL_EDIT 1026
#define IDC_BIRTH_SIZE_EDIT 1028
#define IDC_BIRTH_COLOR 1029
#define IDC_DEATH_SIZE_EDIT 1030
#define IDC_DEATH_COLOR 1031
#define IDC_BIRTH_STRENGTH_EDIT 1032
#define IDC_DEATH_STRENGTH_EDIT 1033
#define IDC_EFFECT_CHANNEL_SPIN 1046
#define IDC_BIRTH_SIZE_SPIN 1048
#define IDC_DEATH_SIZE_SPIN 1049
#define IDC_BIRTH_STRENGTH_SPIN 1050
#define IDC_DEATH_STRENGTH_SPIN 1051

/* Curve editor controls */
#define IDC_LOW_CLIP_EDIT 1015
#define IDC_LOW_CLIP_SPIN 1016
#define IDC_HIGH_CLIP_EDIT 1017
#define IDC_HIGH_CLIP_SPIN 1018
#define IDC_CURVE_GRAPH 1050
#define IDC_CURVE_TYPE 1051

#endif
