/*
 * Gives the abstract maker's virtual destructor its one out-of-line definition.
 */
#include "objects/buildings/panelfencebody.h"

PanelFenceBodyMaker::~PanelFenceBodyMaker() = default;
