#pragma once
// The copies of the design's moving water that a walkthrough snapshot
// carries: water surfaces with their waves and ripple links (LWWater),
// falling sheets of pools (LWWaterSheet) and the flowing water meshes of
// fountains and waterfalls (LWWaterFlow). Each is copied from its live
// object during the export, written as a record (magic, version 100, size,
// a fixed part, then variable data; positions moved by the snapshot's
// offset) and re-created from it by the snapshot reader. Every count and
// size a record claims is checked against the bytes left in the stream
// before anything is made from it.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/control.h"
#include "geometry/box.h"
#include "render/environment/waterflowmesh.h"
#include "render/rendercontext.h"
#include "render/water.h"
#include "render/waterfallsheet.h"

class ControlCreator;
class DataStream;
class Mesh;
class Texture;

class LWWater : public Water {
 public:
  static constexpr uint32_t kMagic = 0x15891223u;
  static constexpr uint32_t kFixedSize = 128;

  LWWater();
  ~LWWater() override;

  // Grid, flow speed, depth key, material, ripple links (still naming the
  // live waters), level, reflective flag, bounds, world-to-mask matrix,
  // ripple strength, outline, night glow, a new copy of the mask, and
  // copies of the waves and the vertex, colour and index buffers. Not the
  // animation clocks or the rest and animation flags.
  void CopyFrom(const Water& live);
  // The water this copy was made from (export side; null after reading).
  const Water* Source() const { return source_; }

  // Without an outline the copy first gets the four corners of its bounds
  // at its level, becomes reflective and takes the ripple strength of
  // "WaterRippleFactor" (0.01 to 1). A ripple link names the index of the
  // copy made from its water in `list` (the list's size when none was).
  bool Write(DataStream& stream, const std::vector<LWWater*>& list, const Point3& offset);
  // Reads one record; false when the stream ended early or the record is
  // damaged (a grid that is no grid, counts beyond the bytes left). A
  // record of another kind is left after its fixed part, the copy unset.
  // Links to waters not yet in `list` are dropped.
  bool Read(DataStream& stream, const std::vector<LWWater*>& list);

 private:
  const Water* source_ = nullptr;
};

class LWWaterSheet : public WaterSheet {
 public:
  static constexpr uint32_t kMagic = 0x95A93F72u;
  static constexpr uint32_t kFixedSize = 28;

  LWWaterSheet();
  ~LWWaterSheet() override;

  // The owner, flow rate, material and a copy of the mesh (vertices,
  // colours, indices).
  void CopyFrom(const WaterSheet& live);
  bool Write(DataStream& stream, const Point3& offset) const;
  bool Read(DataStream& stream);
  // The colour the record carries (ARGB).
  uint32_t RecordColour() const;
};

class LWWaterFlow : public Control {
 public:
  static constexpr int kClassId = kClassLWWaterFlow;
  static constexpr uint32_t kMagic = 0x14986872u;
  static constexpr uint32_t kFixedSize = 28;
  static constexpr uint32_t kMeshFormat = 104;
  // The render kinds of the flowing water by kind (0: waterfall and
  // fountain streams, 1: the other).
  static constexpr int kKind0Shader = 54;
  static constexpr int kKind1Shader = 58;

  LWWaterFlow(int id, uint32_t serial);
  ~LWWaterFlow() override;
  int GetClassId() const override { return kClassId; }

  // A clone of the live mesh with a copy of its flow state; the waves,
  // speed and transparency (percent, 0 opaque).
  void CopyFrom(int kind, const WaterFlowMesh& live, const FlowWave& wave1,
                const FlowWave& wave2, float speed, float transparency);
  bool Write(DataStream& stream, const Point3& offset) const;
  // False when the stream ended early or the mesh or flow state in it is
  // damaged; a record of another kind is left after its fixed part.
  bool Read(DataStream& stream);

  // Main view only, not greyed: animates the mesh and queues it by its
  // distance from the eye.
  void Draw(RenderContext* context) override;
  // The mesh under the world matrix; culling off for kind 0.
  void DrawMesh(RenderContext& context, const Matrix4& world);
  // The mesh's textures, the mask and scroll pictures, the specular and
  // kind of the material, and its colour at the copy's alpha.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  // 1 - transparency / 100.
  float Alpha() const;

  int Kind() const { return kind_; }
  float Speed() const { return speed_; }
  float Transparency() const { return transparency_; }
  const FlowWave& Wave1() const { return wave1_; }
  const FlowWave& Wave2() const { return wave2_; }
  Mesh* GetMesh() const { return mesh_.get(); }
  const WaterFlowMesh* Flow() const { return flow_.get(); }
  const BoundingBox& Bounds() const { return bounds_; }

 private:
  void ApplyMaterial();

  int kind_ = 0;
  std::unique_ptr<Mesh> mesh_;
  std::unique_ptr<WaterFlowMesh> flow_;
  ResRef<Texture> noise_;
  ResRef<Texture> maskTexture_;
  ResRef<Texture> scrollTexture_;
  FlowWave wave1_;
  FlowWave wave2_;
  float speed_ = 0.0f;
  float transparency_ = 0.0f;
  BoundingBox bounds_;
};

ControlCreator* GetCreatorLWWaterFlow();

class DeferredRenderWaterFlow : public DeferredRender {
 public:
  DeferredRenderWaterFlow(LWWaterFlow& flow, const Matrix4& world, float depth, bool grey);
  void Draw(RenderContext& context) override;

 private:
  LWWaterFlow& flow_;
  Matrix4 world_;
};
