#pragma once
// The rendering layer's side of custom models: the CustomModelMaker that
// builds, places, writes and reads a custom model's drawable model, and the
// gathering of selected objects' models into one set of parts for "Convert
// to Custom Model".

#include <QString>
#include <vector>

#include "geometry/point.h"

class Model;
struct CustomModelSourcePart;

// The triangles of the models, every part counted.
int CountModelTriangles(const std::vector<Model*>& models);

// The meshes of the models in one frame: every part's world matrix (the
// model's root matrix included) applied to its vertices and normals, then
// moved so that the bottom centre of their joint box (centre x, lowest y,
// centre z) is the origin. pivot receives that point in the scene. False
// when the models hold no triangles.
bool GatherCustomModelParts(const std::vector<Model*>& models,
                            std::vector<CustomModelSourcePart>& out, Point3& pivot);

// A selection converts into one custom model only up to this many
// triangles.
inline constexpr int kCustomModelTriangleLimit = 100000;

// How preparing a conversion ended.
enum class CustomModelPrepare {
  kReady,        // parts and pivot are filled
  kNoModels,     // nothing to convert
  kTooComplex,   // more triangles than the limit
};

// The checks and the gathering of "Convert to Custom Model" before the new
// object is made: the triangle sum of the models (into *triangles when
// given) against the limit, then GatherCustomModelParts.
CustomModelPrepare PrepareCustomModel(const std::vector<Model*>& models,
                                      std::vector<CustomModelSourcePart>& parts, Point3& pivot,
                                      int* triangles = nullptr);

// The message of a refused conversion: the selection's triangles and the
// limit.
QString CustomModelTooComplexText(int triangles);
