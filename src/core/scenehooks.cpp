// The registrations of what the scene needs of the layers above the model,
// with defaults that do nothing.

#include "core/scenehooks.h"

#include "core/creator.h"
#include "core/object.h"

namespace {

// Holds one process-wide registration for each layer the scene calls into, and supplies simple
// system objects for designs. The setters replace a raw pointer and hand back the earlier one, so
// a caller can put it back later; nothing here deletes a registered object, so it must outlive its
// registration. The interface getters fall back to a do-nothing default when the slot is null,
// while the maker getters return the null itself. The slots have no lock.
SceneFrame* gFrame = nullptr;
SceneRenderer* gRenderer = nullptr;
SceneEnvironment* gEnvironment = nullptr;
MovieRecorderMaker gMovieMaker = nullptr;
SymbolHolderMaker gSymbolHolderMaker = nullptr;

template <class T>
T* Swap(T*& slot, T* value) {
  T* previous = slot;
  slot = value;
  return previous;
}

}  // namespace

// As the first non-inline virtual of its class, each destructor also anchors the virtual table in
// this file on ABIs that use key functions.
SceneFrame::~SceneFrame() = default;
SceneRenderer::~SceneRenderer() = default;
SceneEnvironment::~SceneEnvironment() = default;
MovieRecorder::~MovieRecorder() = default;

// The choice is made on each call, so a reference kept across SetSceneFrame can still name the
// earlier frame.
SceneFrame& GetSceneFrame() {
  static SceneFrame none;
  return gFrame ? *gFrame : none;
}
SceneFrame* SetSceneFrame(SceneFrame* frame) { return Swap(gFrame, frame); }

SceneRenderer& GetSceneRenderer() {
  static SceneRenderer none;
  return gRenderer ? *gRenderer : none;
}
SceneRenderer* SetSceneRenderer(SceneRenderer* renderer) { return Swap(gRenderer, renderer); }

SceneEnvironment& GetSceneEnvironment() {
  static SceneEnvironment none;
  return gEnvironment ? *gEnvironment : none;
}
SceneEnvironment* SetSceneEnvironment(SceneEnvironment* environment) {
  return Swap(gEnvironment, environment);
}

// Null means that no maker is registered, so callers must test the result before calling it.
MovieRecorderMaker GetMovieRecorderMaker() { return gMovieMaker; }
MovieRecorderMaker SetMovieRecorderMaker(MovieRecorderMaker maker) {
  MovieRecorderMaker previous = gMovieMaker;
  gMovieMaker = maker;
  return previous;
}

SymbolHolderMaker GetSymbolHolderMaker() { return gSymbolHolderMaker; }
SymbolHolderMaker SetSymbolHolderMaker(SymbolHolderMaker maker) {
  SymbolHolderMaker previous = gSymbolHolderMaker;
  gSymbolHolderMaker = maker;
  return previous;
}

// ---- Stand-ins of the system objects.

namespace {

class SystemStandIn final : public Object {
 public:
  SystemStandIn(int id, uint32_t serial, int classId) : Object(id, serial), classId_(classId) {
    // The base constructor cannot reach the overrides below, so the flags that depend on the class
    // are set here from the constructor's argument.
    SetFlags(kObjectUser, false);
    SetFlags(kObjectSystem, true);
    if (classId == kClassTerrain) SetFlags(kObjectGroundSurface, true);
  }
  int GetClassId() const override { return classId_; }
  BoundingBox GetBounds() const override {
    if (classId_ != kClassTerrain) return BoundingBox();
    // The box starts at the origin instead of being centred on it: X and Z run from 0 to 1200
    // inches, and Y stays 0.
    return BoundingBox{Point3(), Point3(kStandInTerrainExtent, 0.0f, kStandInTerrainExtent)};
  }
  uint32_t GetRenderPriority() const override {
    return classId_ == kClassTerrain ? kTerrainRenderPriority : Object::GetRenderPriority();
  }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  // Ignoring the new matrix keeps the object in step with GetMatrix and the fixed bounds.
  void SetMatrix(const Matrix4&) override {}
  // Stand-ins draw nothing (the plan grid is the terrain's drawing
  // object's).
  void Draw(RenderContext*) override {}

 private:
  int classId_;
};

class SystemStandInCreator final : public ControlCreator {
 public:
  explicit SystemStandInCreator(int classId) : classId_(classId) {}
  Control* Create(int id, uint32_t serial) const override {
    return new SystemStandIn(id, serial, classId_);
  }
  int GetClassId() const override { return classId_; }
  QString GetClassName() const override { return ClassNameOf(classId_); }

 private:
  int classId_;
};

// Each id here also needs an entry in GetSystemStandInCreator, or SystemStandInCreators would list
// a null.
constexpr int kSystemClasses[] = {kClassSkybox, kClassTerrain, kClassRenderPlantSymbols,
                                  kClassRenderBatch, kClassCompass};

}  // namespace

ControlCreator* GetSystemStandInCreator(int classId) {
  // Built on the first call and kept until the program ends, so the returned pointers stay valid
  // and must not be deleted.
  static SystemStandInCreator creators[] = {
      SystemStandInCreator(kClassSkybox), SystemStandInCreator(kClassTerrain),
      SystemStandInCreator(kClassRenderPlantSymbols), SystemStandInCreator(kClassRenderBatch),
      SystemStandInCreator(kClassCompass)};
  for (SystemStandInCreator& creator : creators) {
    if (creator.GetClassId() == classId) return &creator;
  }
  return nullptr;
}

std::vector<ControlCreator*> SystemStandInCreators() {
  std::vector<ControlCreator*> list;
  for (int classId : kSystemClasses) list.push_back(GetSystemStandInCreator(classId));
  return list;
}
