#pragma once
// Path: a garden path. A ground area whose outline the add-path tool builds
// as a band around a centre line the user draws. Besides what every ground
// area does (paint its material, cut the terrain, lay a border), a path
// keeps its centre line as a second shape, the material direction
// (Direction, shape id 1; the outline is shape id 0), and can lay its paving
// along that line: a band DirWidth wide is lofted along Direction, cut to
// the outline, draped on the terrain and drawn over the painted ground, so
// that bricks and pavers follow the curve of the path.
//
// The band is built lazily: every rebuild marks it pending, and the next
// ClearTransientFlags builds it once the edit is over (while the path is
// being edited only the band's plan edges follow). By default the border
// runs along both long sides of the path but not across its two ends.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "geometry/shapepair.h"
#include "objects/builders/shapepairedit.h"
#include "objects/terrain/region.h"

class Mesh;
template <class T>
class PropTable;
class Path;
class PlanOutline;
class PropRecordList;
class RenderContext;

// The band of paving laid along a path's direction line, as lines in plan:
// the rails the cross-section is lofted between and the band's edges.
struct PathDirectionBand {
  // The rail the cross-section starts on (the line offset by half the
  // width to one side) and the other edge, in step with it.
  std::vector<Point3> inner;
  std::vector<Point3> outer;
  // One byte per rail point: non-zero where the line has a curve point.
  std::vector<uint8_t> cornerFlags;
  bool closed = false;
  // The band's edges drawn in the plan: one loop for an open line, both
  // edges for a closed one.
  std::vector<std::vector<Point3>> edges;
};

// The band along the line: width `width` centred on it. Empty (no rails,
// no edges) for fewer than two distinct points or a width that is not
// positive.
PathDirectionBand BuildPathDirectionBand(const std::vector<Point3>& line,
                                         const std::vector<uint8_t>& curvePointMarks, bool closed,
                                         float width);

// The band's meshes belong to the rendering layer. The path reaches them
// only through PathBandMaker, which the rendering layer registers at
// start-up (SetMaker<PathBandMaker>); tests register a fake. Without a
// registration a path keeps its direction settings and the band's plan
// edges, and lays no paving along the line.
class PathBandMaker {
 public:
  virtual ~PathBandMaker();
  // Lofts the band's flat cross-section (the path's direction width) between
  // the rails in the path's ground material, kept inside `clip` (the
  // path's plan outline); appends the meshes.
  virtual void LoftBand(Path& path, const PathDirectionBand& band, const PlanOutline& clip,
                        std::vector<Mesh*>& meshes) = 0;
  // Sets the device's texture matrices for the band of the path's ground
  // material (the band carries its own texture coordinates).
  virtual void BindDirectionBand(Path& path, RenderContext& context) = 0;
};

class Path : public ShapePairEditing<Region> {
 public:
  static constexpr int kClassId = kClassPath;
  // 301 added the material direction; files below 300 keep the old form,
  // whose outline was the centre line itself with the width at each point.
  static constexpr int32_t kVersion = 301;
  static constexpr int32_t kFirstBandVersion = 300;

  static constexpr const char* kDefaultTexture = "data\\region\\paver138.jpg";
  static constexpr const char* kTextureFolders =
      "#material,data\\region\\,data\\path\\surface,data\\retwall\\,data\\washes\\,"
      "data\\hatch\\";

  // Property ids besides the region's.
  static constexpr int kPropTitle = 35;
  static constexpr int kPropWidth = 36;  // the add tool's band width (class list only)
  static constexpr int kPropDirectionGroup = 37;
  static constexpr int kPropUseDirection = 38;
  static constexpr int kPropDirectionClosed = 39;
  static constexpr int kPropDirectionWidth = 40;
  static constexpr int kPropEditDirection = 41;
  static constexpr int kPropDirectionCurveType = 42;

  // The panel's edit mode while Direction is edited.
  static constexpr int kEditDirection = 3;

  static constexpr float kDefaultDirectionWidth = 36.0f;
  static constexpr float kDefaultBandWidth = 48.0f;
  static constexpr float kMinWidth = 12.0f;
  static constexpr float kMaxDirectionWidth = 600.0f;
  static constexpr float kMaxBandWidth = 1200.0f;
  static constexpr float kWidthSliderMax = 240.0f;

  Path(int id, uint32_t serial);
  ~Path() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The band is built once an edit is over.
  void ClearTransientFlags() override;
  // Makes the build left by the read of an opened design, else the
  // region's update.
  void Update() override;
  // While Direction is edited, the band's edges and Direction with its
  // points; otherwise as a ground area.
  void DrawPlanOutline(RenderContext& context) override;
  // A straight direction line across the middle of the taken outline.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  // Direction moves with the outline.
  void SetMatrix(const Matrix4& matrix) override;
  void BakeTransform(const Matrix4& matrix) override;
  // Direction while it is edited, otherwise the outline.
  Shape* GetShape() const override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // The paving's and the border's areas under "Path" and "Path Border".
  void AddToMaterialsList() override;
  // The tile's piece of the direction band, then the border's.
  bool DrawBorderInTile(RenderContext& context, int tileX, int tileZ) override;
  // The photo edition's plan view: the segment band, then the border.
  void DrawBorder(RenderContext& context) override;

  // ---- The path's own.

  // The add-path tool's set-up: the band outline it built around the drawn
  // centre line, the centre line (which becomes Direction) and the Path
  // default list. The border runs along the two long sides only.
  void InitFromPoints(const std::vector<Point3>& outlinePoints,
                      const std::vector<int32_t>& outlineKinds,
                      const std::vector<Point3>& centrePoints,
                      const std::vector<int32_t>& centreKinds, PropRecordList* defaults);
  // The region's rebuild; an empty Direction is laid across the bounds and
  // the band is marked pending. A path read for an opened design leaves it
  // to the open's update pass.
  void Rebuild(int kind) override;
  // Direction := a straight open line across the middle of the box.
  void ResetDirection(const BoundingBox& box);
  // The band's plan edges, and (when the path is not being edited) its
  // paving pieces.
  void BuildDirectionBand();
  void ClearDirectionPieces();
  // Draws the tile's pieces of the band; true when something was drawn.
  bool DrawDirectionInTile(RenderContext& context, int tileX, int tileZ);

  Shape& GetDirection() const { return *direction_; }
  bool GetUseDirection() const { return useDirection_; }
  float GetDirectionWidth() const { return directionWidth_; }
  bool IsDirectionPending() const { return directionPending_; }
  const std::vector<Polyline>& GetBandOutlines() const { return bandOutlines_; }
  // The rails the paving band was last lofted between.
  const PathDirectionBand& GetDirectionBand() const { return band_; }
  // The band's pieces, one list per terrain tile of the tile rectangle.
  const RegionTilePieces& GetDirectionPieces() const { return directionPieces_; }

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();

 private:
  static const PropTable<Path>& Props();
  // The outline and the line along it, edited as one set of sub-objects.
  ShapePair Shapes() const override;
  // The old form's centre line becomes the band outline around it.
  void ConvertOldForm();
  // Lays an empty Direction across the bounds, evaluates it and marks the
  // band for building.
  void MarkDirectionPending();

  std::unique_ptr<Shape> direction_;
  float directionWidth_ = kDefaultDirectionWidth;
  bool useDirection_ = false;
  bool directionPending_ = true;
  std::vector<Polyline> bandOutlines_;
  PathDirectionBand band_;
  RegionTilePieces directionPieces_;
};

using CreatorPath = ListedClassCreator<Path>;

ControlCreator* GetCreatorPath();
