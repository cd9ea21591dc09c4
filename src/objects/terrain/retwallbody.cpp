/*
 * Gives the abstract body maker its one out-of-line definition, the destructor.
 */
#include "objects/terrain/retwallbody.h"

RetWallBodyMaker::~RetWallBodyMaker() = default;
