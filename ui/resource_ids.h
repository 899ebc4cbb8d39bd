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

#endif
