#pragma once
// Where the rendering layer gets shared models by path. The application
// owns the model manager and registers itself here at start-up; the
// rendering layer (material-override signatures, profile sets) asks through
// this interface instead of reaching up to the application.

#include <QString>
#include <cstdint>
#include <set>
#include <vector>

class Model;
class ResMgr;

class ModelSource {
 public:
  virtual ~ModelSource();
  // The model instance "path|instance" of the file, sharing the meshes of
  // the file's source model (loaded when needed). An empty instance name
  // makes a new instance with the next running number on every call. The
  // source keeps ownership; callers that keep the model hold a ResRef.
  // Null when no model can be had.
  virtual Model* GetModel(const QString& path, const QString& instanceName, bool collapse) = 0;
  // The manager that holds the models by name; null when there is none.
  virtual ResMgr* GetModelMgr() { return nullptr; }
};

// The registered source, or null before registration.
ModelSource* GetModelSource();
// Registers the source (null: none) and returns the previous one.
ModelSource* SetModelSource(ModelSource* source);

// The numbered copy "<base name>_<n>" of a model, for objects that list the
// resources they use (numbering the copies with a counter of the listing
// pass). When the model manager has no model of that name, a copy of the
// base (independent of the base's geometry) is made, registered with the
// manager, appended to the list and returned. When it has one, that one is
// appended unless the list holds it already, and the result is null. Null
// too without a model manager.
Model* CollectModelCopy(std::vector<Model*>& list, Model& base, uint32_t n);

// Models made by name for the object that builds them (primitives, the
// compass): taken from the model manager, where one already registered
// under the name is emptied and used again, or made and owned here when
// there is no manager. Each Take holds one reference for the caller, which
// Release gives back; a model owned here is deleted at its last release.
class NamedModels {
 public:
  NamedModels() = default;
  NamedModels(const NamedModels&) = delete;
  NamedModels& operator=(const NamedModels&) = delete;

  Model* Take(const QString& name);
  void Release(Model* model);

 private:
  std::set<Model*> own_;
};
