#pragma once
// The rendering layer's side of rock laying (objects/water/rockborderbody.h):
// the rocks of a library strip repeated along a path into an owner's model,
// and the maker through which ponds, streams and rock borders reach their
// rock models.
//
// A strip is a model whose parts named "rock..." (any case) lie along the
// x axis from 0 to the strip's width. Each rock keeps its place across the
// strip (its height and sideways offset) and its spacing to the next one,
// both scaled by size / 12; the strip repeats in order until the path is
// covered, every rock turned to the heading from the previous rock's place.
//
// Registered with the other scene renderers (RegisterSceneRenderers).

#include <QString>
#include <vector>

#include "geometry/point.h"

class Model;
class Object;

// At most this many rocks are laid along one path (a thousand feet of the
// smallest rocks the panel offers take about an eighth of it): a path of a
// damaged file with a tiny rock size stays within memory.
inline constexpr int kMaxRocksPerLaying = 20000;

// Lays rocks from the given strip model along the open path into the
// target's root part (its children and meshes deleted first when `clear`).
// The rocks' material is the strip's (the last rock part's first mesh)
// with the rock texture when one can be had, part-material id 41 and the
// owner (when given). Returns size³ per rock laid. Nothing is laid for a
// size that is not above 0, a strip of no width or without rock parts, or a
// path of fewer than two points.
float LayRocksFromStrip(Model& target, Model& strip, Object* owner, const QString& rockTexture,
                        const std::vector<Point3>& path, float size, bool clear);

// The same with the library strip (smoother or normal) from the model
// cache; nothing is laid when the strip cannot be had, but a clear still
// empties the target.
float BuildRockBorder(Model& target, Object* owner, const QString& rockTexture,
                      const std::vector<Point3>& path, float size, bool smooth, bool clear);
