#pragma once
// The default record list of a class, as its own code keeps it; null for a
// class that keeps none.

#include "core/proprecord.h"

PropRecordList* ClassDefaultRecords(int classId);
