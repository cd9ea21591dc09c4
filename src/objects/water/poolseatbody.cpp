/*
 * Gives the maker interface's virtual destructor its out-of-line definition.
 */
#include "objects/water/poolseatbody.h"

PoolSeatBodyMaker::~PoolSeatBodyMaker() = default;
