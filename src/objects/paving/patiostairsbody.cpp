/*
 * Defines the maker interface's virtual destructor out of line, in one place.
 */
#include "objects/paving/patiostairsbody.h"

PatioStairsBodyMaker::~PatioStairsBodyMaker() = default;
