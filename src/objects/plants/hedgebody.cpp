/*
 * Gives the abstract maker's virtual destructor its one out-of-line definition.
 */
#include "objects/plants/hedgebody.h"

HedgeBodyMaker::~HedgeBodyMaker() = default;
