#pragma once
// LaidSurface: what the objects laid along a drawn outline share: the
// patio, the pool decking, the pool wall and the retaining wall. Each
// stands at an elevation above the ground under its outline and may carry
// a coping (a border, a cap) of one of five kinds along it, with a height
// and an overhang; each point of the outline names a corner kind.
//
// The parts two of them share stand beside it: LaidSlab (the slab's height
// and the coping's piece length of the patio and the pool decking),
// LaidTile (the tile band under the coping of the pool decking and the
// pool wall) and LaidWall (the thickness and side of the pool wall and the
// retaining wall). Each part gives the property-table rows of its fields;
// the ids are the class's own (T::kProp...), the keys the ones all its
// users save them under. What a file without the key gives differs from
// class to class, so each table adds its own Missing() to these rows.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/objectmaterial.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "geometry/box.h"
#include "util/edition.h"

class RenderMaterial;
class Shape;
class ShaderState;
class ViewMaterial;
struct PickContext;

// The move tool's drag: a vertical drag sets the elevation to the anchor's
// height plus the offset (with snapping, within 6 inches of 0 it becomes
// 0) and keeps the start matrix; any other drag moves the start matrix by
// the offset. Returns the matrix to set.
Matrix4 DraggedMatrix(const Matrix4& start, const Point3& anchor, const Point3& offset,
                      bool vertical, bool snap, float& elevation);

class LaidSurface : public Object {
 public:
  enum CopingKind : uint32_t {
    kCopingNone = 0,
    kCopingFlat = 1,
    kCopingBullnose = 2,
    kCopingSeamless = 3,
    kCopingRoughCut = 4,
  };
  enum CornerKind : uint8_t { kCornerMiter = 1, kCornerSquareLeft = 2, kCornerSquareRight = 3 };

  // The part ids the coping builder and the wall sweeps give the body's
  // meshes.
  static constexpr int kCopingPart = 1;
  static constexpr int kTilePart = 3;
  static constexpr int kWallPart = 10;
  static constexpr int kRoughCopingPart = 42;

  // The outline starts empty.
  LaidSurface(int id, uint32_t serial, CopingKind coping);
  ~LaidSurface() override;

  // The panel of the object's own kind.
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;

  BoundingBox GetBounds() const override { return bounds_; }
  Shape* GetShape() const override { return outline_.get(); }
  Matrix4 GetMatrix() const override;
  // The centre of the bounds at the height of the elevation.
  void GetAnchor(Point3& out) const override;
  // A vertical move sets the elevation (with snapping, within 6 inches of
  // 0 it becomes 0) and keeps the start matrix; any other move translates
  // the start matrix by the offset.
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;

  float GetElevation() const { return elevation_; }
  void SetElevation(float value) override { elevation_ = value; }
  uint32_t GetCopingType() const { return static_cast<uint32_t>(copingType_); }
  float GetCopingHeight() const { return copingHeight_; }
  float GetCopingOverhang() const { return copingOverhang_; }

  // The corner kind a stored point parameter stands for: truncated toward
  // zero, 1 or less (or no number) is Miter, 3 or more Square Right, 2
  // Square Left.
  static uint8_t CornerKindOf(float value);
  // The corner parameter of every point of the shape made one of the kinds.
  static void NormalizeCorners(Shape& shape, int cornerParam);

  // How the panel's texts read: numbers that are no number as 0, and one
  // that is not finite keeps the value; integers as 32 bits; a flag is on
  // above 0.
  static const PropParsers kParsers;

  // A kind the builders do not know lays no coping profile: it reads as
  // None.
  static int32_t LoadedCopingType(int64_t kind) {
    return kind >= kCopingNone && kind <= kCopingRoughCut ? static_cast<int32_t>(kind)
                                                          : static_cast<int32_t>(kCopingNone);
  }

  // The materials of the body's parts: the coping's (plain or rough cut),
  // the tile band's and the wall's; a part without one of its own (and any
  // other part) takes `other`, and none when that is not given either.
  struct PartMaterials {
    ViewMaterial* coping = nullptr;
    ObjectMaterial* tile = nullptr;
    ObjectMaterial* wall = nullptr;
    ViewMaterial* other = nullptr;
  };
  static void BindPart(int partId, ShaderState& state, const RenderMaterial& material,
                       const PartMaterials& materials);

  // The add tool's options of class T: one list for each edition, as the
  // photo edition numbers its blocks its own way. An empty one is still to
  // be filled.
  template <class T>
  static PropRecordList& EditionList() {
    static PropRecordList lists[2];
    return lists[IsPhotoEdition() ? 1 : 0];
  }

  // The rows of the fields every laid surface has.
  template <class T>
  struct Rows {
    using Row = PropRow<T>;
    static Row Elevation() {
      return Row::Field(T::kPropElevation, "Elevation",
                        static_cast<float T::*>(&LaidSurface::elevation_), 0.0)
          .Limits(PropFinite(-1800.0f, 1800.0f))
          .Panel(PropPanel::Number("Elevation", ValueKind::Length).Sliders(0.0f, 360.0f));
    }
    // The kind's list under its label; saved unsigned.
    static Row CopingType(const char* label, double def) {
      PropText text(label);
      text.items = "None,Flat,Bullnose,Seamless,Rough cut";
      return Row::Field(T::kPropCopingType, "CopingType",
                        static_cast<int32_t T::*>(&LaidSurface::copingType_), def)
          .Unsigned()
          .Panel(PropPanel::List(text));
    }
    static Row CopingHeight() {
      return Row::Field(T::kPropCopingHeight, "CopingHeight",
                        static_cast<float T::*>(&LaidSurface::copingHeight_), 2.0)
          .Limits(PropFinite(0.5f, 8.0f))
          .Panel(PropPanel::Number("Height", ValueKind::Length, 1).Sliders(0.5f, 8.0f));
    }
    static Row CopingOverhang() {
      return Row::Field(T::kPropCopingOverhang, "CopingOverhang",
                        static_cast<float T::*>(&LaidSurface::copingOverhang_), 0.0)
          .Limits(PropFinite(0.0f, 8.0f))
          .Panel(PropPanel::Number("Overhang", ValueKind::Length, 1).Sliders(0.0f, 8.0f));
    }
  };

 protected:
  // The drawn outline (or path) the object is laid along.
  std::unique_ptr<Shape> outline_;
  BoundingBox bounds_;
  float elevation_ = 0.0f;
  int32_t copingType_ = kCopingBullnose;
  float copingHeight_ = 2.0f;
  float copingOverhang_ = 0.0f;
};

// The slab of the patio and the pool decking: its height, and the length
// of the coping's pieces.
class LaidSlab {
 public:
  explicit LaidSlab(float copingLength) : copingLength_(copingLength) {}

  float GetHeight() const { return height_; }
  float GetCopingLength() const { return copingLength_; }

  // The slab's own pick, its top at `top`: nothing when the context does
  // not take the owner or the ray misses the bounds. Perspective picks
  // report the outline within 8 pixels; plan picks report a hit inside the
  // closed outline at the top and end there. True when the model is to be
  // picked next.
  static bool PickSlab(Object& owner, PickContext& context, const BoundingBox& bounds,
                       const Shape& outline, float top);

  // The outline's curves flattened for the coping builder, each point at
  // the top height: per point a flag byte (1 where the segment that starts
  // there is laid: parameter flagParam above 0) and a corner byte (the
  // corner kind of parameter cornerParam at a control point, 0 elsewhere;
  // with sharpOnly only at a Line or Bezier Corner point). The outer
  // boundary faces up, the holes down: a turned loop's flags are rotated
  // so that each again belongs to the segment starting at its point.
  static void FlattenOutline(const Shape& outline, float top, int flagParam, int cornerParam,
                             bool sharpOnly, std::vector<std::vector<Point3>>& paths,
                             std::vector<std::vector<uint8_t>>& flags,
                             std::vector<std::vector<uint8_t>>& corners);

  template <class T>
  struct Rows {
    using Row = PropRow<T>;
    static Row Height() {
      return Row::Field(T::kPropHeight, "Height", static_cast<float T::*>(&LaidSlab::height_), 2.0)
          .Limits(PropFinite(1.0f, 600.0f))
          .Panel(PropPanel::Number("Height", ValueKind::Length).Sliders(1.0f, 240.0f));
    }
    static Row CopingLength(int32_t decimals, double def) {
      return Row::Field(T::kPropCopingLength, "CopingLength",
                        static_cast<float T::*>(&LaidSlab::copingLength_), def)
          .Limits(PropFinite(2.0f, 24.0f))
          .Panel(PropPanel::Number("Length", ValueKind::Length, decimals).Sliders(2.0f, 24.0f));
    }
  };

 protected:
  float height_ = 2.0f;
  float copingLength_;
};

// The tile band under the coping of the pool decking and the pool wall:
// on or off, its material, one tile or a pattern, the tile's size. The
// coping over it is the pool's own, with the pool's default texture.
class LaidTile {
 public:
  static constexpr const char* kCopingTexture = "data\\pool\\coping\\Rust.jpg";
  static constexpr const char* kTileTexture = "data\\pool\\tile\\Tile692.jpg";
  static constexpr const char* kCopingFolders =
      "#material,data\\pool\\tile\\,data\\pool\\coping\\,data\\retwall\\,data\\region\\,"
      "data\\washes\\,data\\hatch\\";
  static constexpr const char* kTileFolders = "#material,data\\pool\\tile\\";
  // The coping's panel shows its view options; the tile's hides its
  // offset, shininess and bump records.
  static constexpr uint32_t kCopingOptionFlags = 248;
  static constexpr uint32_t kTileHideFlags = 7;

  // The coping and tile materials of an object of the class `context`
  // (the pool's too).
  static void InitPoolEdge(ViewMaterial& coping, int copingId, ObjectMaterial& tile, int tileId,
                           intptr_t context);

  bool GetAddTile() const { return addTile_; }
  float GetTileSize() const { return tileSize_; }
  bool GetSingleTile() const { return singleTile_; }
  ObjectMaterial& GetTileMaterial() { return tileMaterial_; }
  const ObjectMaterial& GetTileMaterial() const { return tileMaterial_; }

  // The rows carry no panel: the tile group's records go round the
  // material's (water::AddTileRecords).
  template <class T>
  struct Rows {
    using Row = PropRow<T>;
    static Row AddTile() {
      return Row::Field(T::kPropAddTile, "AddTile", static_cast<bool T::*>(&LaidTile::addTile_),
                        1.0);
    }
    static Row SingleTile() {
      return Row::Field(T::kPropSingleTile, "SingleTile",
                        static_cast<bool T::*>(&LaidTile::singleTile_), 1.0);
    }
    static Row TileSize() {
      return Row::Field(T::kPropTileSize, "TileSize", static_cast<float T::*>(&LaidTile::tileSize_),
                        6.0)
          .Limits(PropFinite(2.0f, 12.0f));
    }
  };

 protected:
  ObjectMaterial tileMaterial_;
  bool addTile_ = true;
  float tileSize_ = 6.0f;
  bool singleTile_ = true;
};

// The wall of the pool wall and the retaining wall: its thickness, and the
// side of its path it stands on.
class LaidWall {
 public:
  explicit LaidWall(float width) : width_(width) {}

  float GetWidth() const { return width_; }
  bool GetSwitchSides() const { return switchSides_; }

  template <class T>
  struct Rows {
    using Row = PropRow<T>;
    // The thickness; the panel's range is the class's.
    static Row Width(double def) {
      return Row::Field(T::kPropWidth, "Width", static_cast<float T::*>(&LaidWall::width_), def);
    }
    // Offered on an object's panel only.
    static Row SwitchSides() {
      return Row::Field(T::kPropSwitchSides, "SwitchSides",
                        static_cast<bool T::*>(&LaidWall::switchSides_), 0.0)
          .Panel(PropPanel::Check("Switch sides").ObjectOnly());
    }
  };

 protected:
  float width_;
  bool switchSides_ = false;
};

// The creator of a laid surface's class: its add tool's options are
// registered at every start-up pass, so that a store cleared in between
// gets the list again; the list itself is built once.
template <class T>
class LaidCreator : public ClassCreator<T> {
 public:
  void BuildPropList() override { RegisterDefaultProps(T::kClassId, &T::ClassPropList()); }
};
