/*
 * Defines the body maker's virtual destructor, which the header only declares.
 */
#include "objects/water/poolwallbody.h"

PoolWallBodyMaker::~PoolWallBodyMaker() = default;
