#pragma once
// The edge toggle tools. Several outline objects keep an on/off setting (or
// a small choice) for every edge of their outline: the coping of patios,
// pool decking and pool walls, a pool's coping and infinity edges, a deck's
// railing, the rock border of streams and ponds, a region's border, a
// road's sidewalk and the roof type of a building wall. The setting of an
// edge is an edge value of the outline point that starts the edge (value 0;
// value 1 for pools).
//
// Each tool works on the selected objects of its kinds, taken once when the
// tool becomes current. Moving over an edge shows the tool's cursor; a
// click toggles that edge's value, and with Ctrl held sets the value on
// every edge of that object (the roof type tool ignores Ctrl). Each click is
// one undoable command. Escape returns to the move tool.
//
// How an edge is found differs per tool:
//   segments  the outline segment nearest to the cursor ray (within the
//             outline pick distance on screen);
//   surface   the object's surface under the cursor; the hit is brought to
//             the object's reference height, moved onto the nearest point
//             of its outline, and the segment there is picked with a short
//             vertical ray.
// The coping and pool tools try segments first, then the surface; the
// railing and rock border tools segments only; the region border and
// sidewalk tools the surface only; the roof type tool the surface first
// (without moving onto the outline) and then the hit building's segments.

#include <QPoint>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "core/sceneobjectlist.h"
#include "geometry/point.h"
#include "tools/tool.h"

class ControlCreator;
class Object;

// What distinguishes one edge tool from another.
struct EdgeToolTraits {
  // How the edge under the cursor is searched.
  enum class Search {
    kSegments,             // outline segments only
    kSegmentsThenSurface,  // segments, then the surface at a reference height
    kSurface,              // the surface at the hit height
    kSurfaceThenSegments,  // the surface at the base height, then segments
  };
  // The height to which a surface hit is brought before it is moved onto
  // the outline.
  enum class Height {
    kHit,      // kept
    kTop,      // the top of the object's bounds
    kOutline,  // the lowest point of the object's outline (a pool's rim, a
               // building's base)
  };

  int item = 0;  // the edge value the tool switches (0 or 1)
  Search search = Search::kSegments;
  Height height = Height::kHit;
  // A surface hit is moved onto the nearest point of the object's outline.
  bool snapToOutline = true;
  // Surface hits on these part material ids find no edge (a pool's water
  // and its infinity edge); 0 ends the list.
  int excludedParts[2] = {0, 0};
  // Ctrl + click: every edge gets valueAbove when the clicked edge's value
  // is above the threshold, else valueElse. Without a Ctrl variant Ctrl
  // makes no difference.
  bool ctrlVariant = true;
  float ctrlThreshold = 0.0f;
  float ctrlValueAbove = 0.0f;
  float ctrlValueElse = 1.0f;
  // The application cursor over an edge.
  int cursor = 62;
  // The coping and pool tools run the whole Tool update each frame; the
  // others only the keyboard navigation step (and a new hover when the view
  // moved).
  bool fullUpdate = false;
};

// The shared behaviour of the edge tools.
class EdgeToggleTool : public Tool {
 public:
  // The cursor shown where no edge lies under the pointer.
  static constexpr int kCursorNoEdge = 13;
  // The pick mask of the edge searches: every kind bit from 0x10000 up, the
  // nearest hit wins.
  static constexpr uint32_t kPickMask = 0xFFFF0000u;
  // Edge picks use the perspective pick kind in every view.
  static constexpr int kPickKind = 1;

  EdgeToggleTool(int id, uint32_t serial, const EdgeToolTraits& traits);

  // ---- Control.
  void Update() override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;

  // ---- Tool.
  // Takes the selected objects of the tool's kinds (hidden ones included).
  // The cursor is left alone: the first hover sets it.
  void Activate() override;
  bool UsesSelection() override { return false; }
  bool IsIdle() override { return false; }
  // Tool::Cancel, then back to the move tool on the next frame.
  void Cancel() override;

  // Sets the edge under the client point (none when there is no edge).
  void FindEdge(const QPoint& point);
  // Records the change of the current edge: toggled, or with Ctrl (where
  // the tool has a Ctrl variant) set on every edge of its object.
  void ToggleEdge();

  // Whether the object is of one of the tool's target kinds.
  virtual bool IsTargetKind(const Object& object) const = 0;

  const EdgeToolTraits& Traits() const { return traits_; }
  // The targets that still exist in the scene, in selection order.
  std::vector<Object*> GetTargets() const;
  // The edge under the pointer: object and point id; {null, -1} for none.
  SubObjectRef GetEdge() const;

 private:
  // The edge search by the table's kinds; each returns true when it set the
  // edge.
  bool SearchSegments(const Point3& start, const Point3& end,
                      const std::vector<Object*>& targets);
  bool SearchSurface(const Point3& start, const Point3& end, const std::vector<Object*>& targets);
  // Sets the edge from a pick of the object's segments along start -> end.
  bool PickEdgeOf(Object& object, const Point3& start, const Point3& end);
  // The hover: the edge search, then the cursor.
  void Hover(const QPoint& point);

  EdgeToolTraits traits_;
  std::vector<ControlRef> targets_;
  ControlRef edgeObject_;
  int32_t edgeId_ = -1;
};

// "Edit Coping" of patios, pool decking and pool walls.
class CopingTool : public ToolOfKind<EdgeToggleTool, kClassCopingTool, 1800> {
 public:
  CopingTool(int id, uint32_t serial);
  bool IsTargetKind(const Object& object) const override;
};

// The two pool edge tools: the pool's coping and its infinity edges, both
// in edge value 1 of the pool's outline.
class PoolEdgeTool : public EdgeToggleTool {
 public:
  static constexpr int kClassId = kClassPoolEdgeTool;
  // Part material ids of the pool's water and infinity edge, on which the
  // surface search finds no edge.
  static constexpr int kWaterPart = 4;
  static constexpr int kNegativeEdgePart = 23;
  PoolEdgeTool(int id, uint32_t serial, bool copingMode);
  bool IsTargetKind(const Object& object) const override;
  bool IsCopingMode() const { return copingMode_; }

 private:
  bool copingMode_;
};

class PoolCopingTool : public PoolEdgeTool {
 public:
  static constexpr int kClassId = kClassPoolCopingTool;
  static constexpr int kCommandId = 1800;
  PoolCopingTool(int id, uint32_t serial);
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
};

class PoolNegEdgeTool : public PoolEdgeTool {
 public:
  static constexpr int kClassId = kClassPoolNegEdgeTool;
  static constexpr int kCommandId = 1812;
  PoolNegEdgeTool(int id, uint32_t serial);
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
};

// "Edit Railing" of decks.
class DeckRailingTool : public ToolOfKind<EdgeToggleTool, kClassDeckRailingTool, 1802> {
 public:
  DeckRailingTool(int id, uint32_t serial);
  bool IsTargetKind(const Object& object) const override;
};

// "Edit Rock Border" of streams and ponds.
class RockBorderTool : public ToolOfKind<EdgeToggleTool, kClassRockBorderTool, 1803> {
 public:
  RockBorderTool(int id, uint32_t serial);
  bool IsTargetKind(const Object& object) const override;
};

// "Edit Border" of regions (and the classes derived from them).
class RegionBorderTool : public ToolOfKind<EdgeToggleTool, kClassRegionBorderTool, 9222> {
 public:
  RegionBorderTool(int id, uint32_t serial);
  bool IsTargetKind(const Object& object) const override;
};

// "Edit Sidewalk" of roads.
class SidewalkTool : public ToolOfKind<EdgeToggleTool, kClassSidewalkTool, 1810> {
 public:
  SidewalkTool(int id, uint32_t serial);
  bool IsTargetKind(const Object& object) const override;
};

// "Edit Roof Type" of building walls: a sloped roof plane or a gable.
class RoofTypeTool : public ToolOfKind<EdgeToggleTool, kClassRoofTypeTool, 1801> {
 public:
  RoofTypeTool(int id, uint32_t serial);
  bool IsTargetKind(const Object& object) const override;
};

using CreatorCopingTool = ClassCreator<CopingTool>;
using CreatorPoolCopingTool = ClassCreator<PoolCopingTool>;
using CreatorPoolNegEdgeTool = ClassCreator<PoolNegEdgeTool>;
using CreatorDeckRailingTool = ClassCreator<DeckRailingTool>;
using CreatorRockBorderTool = ClassCreator<RockBorderTool>;
using CreatorRegionBorderTool = ClassCreator<RegionBorderTool>;
using CreatorSidewalkTool = ClassCreator<SidewalkTool>;
using CreatorRoofTypeTool = ClassCreator<RoofTypeTool>;
// The abstract pool edge tool: registered, makes nothing.
using CreatorPoolEdgeTool = AbstractClassCreator<kClassPoolEdgeTool>;

// The creators of the eight edge tools and of their abstract pool base.
void AppendEdgeToolCreators(std::vector<ControlCreator*>& out);
