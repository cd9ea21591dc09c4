#pragma once
// PoolStairs is declared beside its twin, PoolSeat.
#include "objects/water/poolseat.h"
