#include "render/modelsource.h"

namespace {

ModelSource* gModelSource = nullptr;

}  // namespace

ModelSource::~ModelSource() = default;

ModelSource* GetModelSource() { return gModelSource; }

ModelSource* SetModelSource(ModelSource* source) {
  ModelSource* previous = gModelSource;
  gModelSource = source;
  return previous;
}
