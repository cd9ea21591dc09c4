/*
 * Gives the maker interface's virtual destructor its single out-of-line definition.
 */
#include "objects/paving/guardrailbody.h"

GuardrailBodyMaker::~GuardrailBodyMaker() = default;
