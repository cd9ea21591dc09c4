/*
 * Anchors the drawing interface's virtual destructor; the models come from elsewhere.
 */
#include "objects/paving/roadstripebody.h"

RoadStripeBodyMaker::~RoadStripeBodyMaker() = default;
