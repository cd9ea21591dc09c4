#include "objects/paving/guardrailbody.h"

namespace {
GuardrailBodyMaker* gBodyMaker = nullptr;
}  // namespace

GuardrailBodyMaker::~GuardrailBodyMaker() = default;

GuardrailBodyMaker* GetGuardrailBodyMaker() { return gBodyMaker; }

GuardrailBodyMaker* SetGuardrailBodyMaker(GuardrailBodyMaker* maker) {
  GuardrailBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
