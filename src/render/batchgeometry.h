#pragma once
// The rendering side of the scene's render batch (core/renderbatch.h): the
// spatial groups of a walkthrough's static geometry, the billboards made of
// flat picture models, the merged meshes and their drawing.
//
// A mesh joins the nearest group whose box centre lies within 50 feet of
// its own box centre, else it starts a group; groups therefore form
// greedily in the order the objects hand their geometry over. Billboards
// are collected per group and material and become meshes of four vertices
// a billboard, all at the billboard's reference point: the billboard
// effects build the camera-facing quad from the half width, height and
// upright factor in the normal. After the build each group's entries are
// sorted by material and runs of meshes that draw alike are merged into
// world-space meshes drawn with the identity matrix. A group is drawn only
// when its box may be visible, and within it each entry only when its own
// box may be; the visible groups are drawn nearest first, and then the
// visible detail cells nearest first.
//
// Models handed over with a picture card (plants) are filed apart, into
// detail cells of 10 feet: a cell holds the models' meshes and their cards
// as billboards standing on the models' footprints, as wide and as tall as
// the models. While the distance level of detail applies to the frame
// (UsesAccessoryDistanceDetail) and the view is a perspective, a cell whose
// largest model would be less than kCardPixels high at the cell's nearest
// point draws its cards instead of the models: software rasterisers
// (kCardPixelsSoftware) switch sooner, since there every vertex costs.
//
// Entries point at the meshes of the objects' models; those meshes must
// stay alive while the batch is built (the batch is rebuilt at each
// walkthrough start and thrown away at its end).

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/renderbatch.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/vertex.h"
#include "render/rendermaterial.h"

class Mesh;
class Model;
class RenderContext;

// What one group draws: a mesh with its world-space box and world matrix.
struct BatchEntry {
  Mesh* mesh = nullptr;  // the model's, or one of the group's own meshes
  BoundingBox box;
  Matrix4 world;
};

// Billboards of one material collected in a group during the build: four
// vertices and four colours a billboard.
struct BillboardSet {
  RenderMaterial material;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> colours;
  BoundingBox box;
};

struct BatchGroup {
  BoundingBox box;
  std::vector<BatchEntry> entries;
  // The meshes the batch made itself (billboard meshes, merged meshes).
  std::vector<std::unique_ptr<Mesh>> meshes;
  // Emptied once the billboards have become meshes.
  std::vector<BillboardSet> billboardSets;

  // Whether the mesh is one of the group's own.
  bool Owns(const Mesh* mesh) const;
};

// The models of a detail cell, and their cards.
struct DetailCell {
  BoundingBox box;
  // The largest side of the cell's models.
  float largest = 0.0f;
  BatchGroup models;
  BatchGroup cards;
};

class BatchGroups final : public RenderBatchGroups {
 public:
  // 10 feet, compared squared.
  static constexpr float kCellRadiusSquared = 120.0f * 120.0f;
  // The projected height (pixels) below which a cell shows its cards.
  static constexpr float kCardPixels = 24.0f;
  static constexpr float kCardPixelsSoftware = 112.0f;

  // 50 feet, compared squared.
  static constexpr float kGroupRadiusSquared = 600.0f * 600.0f;
  // Vertex limits: one merged mesh, everything merged in the batch, one
  // billboard mesh (16-bit indices throughout).
  static constexpr int kMaxMergedMeshVertices = 65000;
  static constexpr int kMaxMergedVertices = 1000000;
  static constexpr int kMaxBillboardMeshVertices = 32000;
  // The billboard render kinds, unlit and vertex-lit, and the source kinds
  // (vertex-lit model and picture) whose colours a billboard keeps.
  static constexpr int kBillboardKind = 73;
  static constexpr int kVertexLitBillboardKind = 74;
  static constexpr int kVertexLitModelKind = 1;
  static constexpr int kVertexLitPictureKind = 24;

  // ---- RenderBatchGroups.

  // Nothing when the model's light maps are not ready (its object then
  // keeps drawing itself); meshes with fewer than three indices are left
  // out.
  bool AddModel(Model& model) override;
  bool AddMesh(Mesh& mesh, const Matrix4& world) override;
  // The first part (pre-order) with exactly one mesh of exactly four
  // vertices, corners c0..c3; nothing when there is none.
  bool AddBillboard(Model& model) override;
  // The model's meshes into the nearest detail cell, and a billboard of the
  // card (a picture in the data folder) over the model's world box. Nothing
  // when the model's light maps are not ready or it has no extent.
  bool AddModelWithCard(Model& model, const QString& card) override;
  // MakeBillboardMeshes, SortGroups, then MergeGroup over every group.
  void Finish() override;
  void Draw(RenderContext& context) override;
  bool IsEmpty() const override { return groups_.empty() && cells_.empty(); }

  // ---- The steps, open for tests.

  // The index of the nearest group whose centre lies within the radius of
  // the point (an earlier group wins a tie), or of a new empty group.
  size_t FindOrAddGroup(const Point3& point);
  // The index of the nearest detail cell whose centre lies within the cell
  // radius of the point, or of a new empty cell.
  size_t FindOrAddCell(const Point3& point);
  // Whether a model of the largest side, `distance` away, would be drawn
  // less than `cardPixels` high with the focal length in pixels.
  static bool CardSuffices(float largest, float distance, float focalPixels, float cardPixels);
  // Each group's billboard sets become meshes of at most
  // kMaxBillboardMeshVertices vertices, appended as identity entries; the
  // sets are dropped.
  void MakeBillboardMeshes();
  // Each group's entries in material order (RenderMaterial::DrawsBefore),
  // stable among equals.
  void SortGroups();
  // Merges the runs of consecutive entries that can be drawn as one
  // (Mesh::CanBatchWith with the run's first, within the vertex limits);
  // `total` is the running count of merged vertices of the batch.
  void MergeGroup(BatchGroup& group, int& total);
  // The group's entries in the frame (each from unset shader inputs).
  void DrawGroup(RenderContext& context, BatchGroup& group);

  // A group drawn in a frame, with the squared distance of its box from the
  // eye.
  struct VisibleGroup {
    float distanceSquared = 0.0f;
    BatchGroup* group = nullptr;
  };
  // Nearest first; groups at the same distance keep their order.
  static void SortNearestFirst(std::vector<VisibleGroup>& groups);

  const std::vector<std::unique_ptr<BatchGroup>>& Groups() const { return groups_; }
  const std::vector<std::unique_ptr<DetailCell>>& Cells() const { return cells_; }
  // The vertices merged so far.
  int MergedVertices() const { return merged_; }

 private:
  // Every group of the batch: the spatial groups, then the cells' models
  // and cards.
  std::vector<BatchGroup*> AllGroups() const;
  // The material of a card: the billboard kind, shaded.
  RenderMaterial CardMaterial(const QString& card);

  std::vector<std::unique_ptr<BatchGroup>> groups_;
  std::vector<std::unique_ptr<DetailCell>> cells_;
  // The card materials made so far, one per picture.
  std::vector<std::pair<QString, RenderMaterial>> cardMaterials_;
  int merged_ = 0;
};

// The maker of the groups on the hardware renderer (none on the software
// renderer or without a device).
class BatchGroupsMaker final : public RenderBatchMaker {
 public:
  std::unique_ptr<RenderBatchGroups> MakeGroups() override;
};
