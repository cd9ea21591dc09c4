/*
 * Anchors the maker interface's virtual destructor in one source file.
 */
#include "objects/water/naturalwater.h"

NaturalWaterMaker::~NaturalWaterMaker() = default;
