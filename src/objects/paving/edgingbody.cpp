/*
 * Gives the abstract body maker's virtual destructor its one out-of-line definition.
 */
#include "objects/paving/edgingbody.h"

EdgingBodyMaker::~EdgingBodyMaker() = default;
