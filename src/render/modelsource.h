#pragma once
// Where the rendering layer gets shared models by path. The application
// owns the model manager and registers itself here at start-up; the
// rendering layer (material-override signatures, profile sets) asks through
// this interface instead of reaching up to the application.

#include <QString>

class Model;

class ModelSource {
 public:
  virtual ~ModelSource();
  // The model instance "path|instance" of the file, sharing the meshes of
  // the file's source model (loaded when needed). An empty instance name
  // makes a new instance with the next running number on every call. The
  // source keeps ownership; callers that keep the model hold a ResRef.
  // Null when no model can be had.
  virtual Model* GetModel(const QString& path, const QString& instanceName, bool collapse) = 0;
};

// The registered source, or null before registration.
ModelSource* GetModelSource();
// Registers the source (null: none) and returns the previous one.
ModelSource* SetModelSource(ModelSource* source);
