#pragma once
// CadPlantLabel: the plant callout of the plan. A leader runs from an arrow
// to a picture of a plant, framed by an outline and a fill, with a text
// beside the picture that names the plant.
//
// The text is a pattern in which "<COM>" stands for the plant's common name
// and "<BOT>" for its botanical name (either in any case); the names come
// from the plant's path through the plant information (LookupModelInfo):
// the file's base name and the library entry's botanical name. The label
// knows only the path, so a plant's own custom names do not apply.
//
// The path names either a plant picture, shown as it is, or a plant model
// (".qvm"), whose picture is rendered once, seen from above at a slant,
// and kept in the custom-data folder's "plant_label\cache\" under the
// model's file name: every label of that model reuses it, also after a
// restart, until the file is deleted. The rendering belongs to the
// rendering layer, which registers a PlantLabelPictureMaker.
//
// The text sits left, right, above or below the picture; "Auto" puts it
// on the side away from where the leader arrives. Colours and the fill
// transparency are read only by the drawing: changing them does not
// rebuild (nor expand the text again).

#include <QString>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/makerregistry.h"
#include "core/panelrequest.h"
#include "geometry/shape.h"
#include "objects/plan/labelbase.h"
#include "objects/plan/planrender.h"

class CadSymbol;

// Makes the cached picture of a plant model for plant labels; registered by
// the rendering layer at start-up.
class PlantLabelPictureMaker {
 public:
  virtual ~PlantLabelPictureMaker();
  // Renders the model of the stored path from above at a slant, cropped to
  // the plant, and writes it to the real file path (a Targa picture, its
  // folders created). `name` is what the status text names. False when
  // nothing could be rendered or written.
  virtual bool RenderPicture(const QString& modelPath, const QString& file,
                             const QString& name) = 0;
};

class CadPlantLabel : public LabelBase<CadPlantLabel> {
 public:
  static constexpr int kClassId = kClassCadPlantLabel;
  // The string line that names the plant label command ("Plant Label").
  static constexpr int kNameId = 1596;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropPlantGroup = 3;
  static constexpr int kPropPath = 4;
  static constexpr int kPropSize = 5;
  static constexpr int kPropAngle = 6;
  static constexpr int kPropOptions = 8;
  static constexpr int kPropArrow = 9;
  static constexpr int kPropArrowSize = 10;
  static constexpr int kPropLineStyle = 11;
  static constexpr int kPropEditPoints = 12;
  static constexpr int kPropCurveType = 13;
  static constexpr int kPropTextGroup = 14;
  static constexpr int kPropText = 15;
  static constexpr int kPropFont = 16;
  static constexpr int kPropStyle = 17;
  static constexpr int kPropPlacement = 18;
  static constexpr int kPropHeight = 19;
  static constexpr int kPropTextColour = 20;
  static constexpr int kPropOutline = 21;
  static constexpr int kPropFillGroup = 22;
  static constexpr int kPropFillColour = 23;
  static constexpr int kPropFillTransparency = 24;

  // Where the text sits beside the picture.
  enum Placement : int { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3, kAuto = 4 };

  // The default text: the common name over the botanical name.
  static constexpr const char* kDefaultPattern = "<COM>\n<BOT>";
  // The plant a new label shows.
  static constexpr const char* kDefaultPath = "data\\plant_picture\\Bottle Palm.tga";
  // The folders of the plant picker.
  static constexpr const char* kPlantFolders =
      "data\\plant\\,data\\plant2\\,data\\plant3\\,data\\tree\\,data\\tree2\\,data\\shrub\\,"
      "data\\shrub2\\";
  // The cache of rendered model pictures, in the custom-data folder.
  static constexpr const char* kCacheFolder = "plant_label/cache/";

  // The defaults of the label (arrow 1, size 24, the pattern above in font
  // 0, 36 high, Auto, a circle, an opaque white fill, a picture 60 wide),
  // no points, and the picture symbol made through the control table.
  CadPlantLabel(int id, uint32_t serial);
  // Queues the picture symbol for deletion unless the program shuts down.
  ~CadPlantLabel() override;

  int GetClassId() const override { return kClassId; }

  // The annotation's keys, "Path", "ArrowName", "ArrowSize", "LineStyle",
  // "Text", "Font", "TextStyle", "TextAlign", "TextHeight", "TextColor",
  // "TextOutline", "FillColor", "FillTransp", "Size", "Angle", then the
  // points' shape. Loading ends with SetPath, which rebuilds.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The leader within 8 pixels; the picture box and the text rectangle as
  // areas; a selected label by its screen rectangle.
  void HitTest(PickContext& context) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  void GetAssetName(QString& out) const override { out = path_; }

  float GetAngle() const override;
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor, float startAngle,
              float turn) override;
  // A mirror swaps the placements Left and Right; the points take the
  // matrix.
  void BakeTransform(const Matrix4& matrix) override;

  // The plant's path (SetPath), or the property of the base.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;

  void DrawPlan(RenderContext& context, float elevation, float opacity) override;
  void Rebuild() override;

  // Sets a new label up from the drawn points and their curve types with
  // the values of the default list (the class list when null), then
  // SetPath with the list's plant path; keeps the default render priority.
  void ApplyDefaults(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                     const PropRecordList* defaults);
  // Stores the path in its relative form, points the picture at the
  // picture file (a model's cached picture) and rebuilds.
  void SetPath(const QString& path);
  // The real path of the model's cached picture, rendered first when the
  // file is missing.
  QString GetCachedPicture() const;
  // The pattern with "<COM>" and "<BOT>" replaced by the names of the path.
  static QString ExpandText(const QString& pattern, const QString& plantPath);

  // ---- State.

  const QString& GetPath() const { return path_; }
  const QString& GetPattern() const { return text_; }
  float GetAngleDegrees() const { return angle_; }
  int GetPlacement() const { return placement_; }
  int GetOutline() const { return outline_; }
  uint32_t GetFillColour() const { return fillColour_; }
  float GetFillTransparency() const { return fillTransparency_; }
  float GetPictureSize() const { return size_; }
  // The picture symbol (null when it could not be made).
  CadSymbol* GetPicture() const;

  // ---- Derived by Rebuild.

  const QString& GetDisplayedText() const { return displayed_; }
  const Point3& GetTextAnchor() const { return anchor_; }
  // 0 left, 1 centre, 2 right.
  int GetLineAlignment() const { return lineAlign_; }
  // The placement used (Auto resolved).
  int GetUsedPlacement() const { return usedPlacement_; }
  const std::vector<Point3>& GetFrameLoop() const { return frame_; }
  const Polyline& GetTextRect() const { return textRect_; }
  // The picture box (width, height) before the frame's margin.
  const Point2& GetBoxSize() const { return box_; }

  // The label's own properties.
  static const PropTable<CadPlantLabel>& Props();

 private:
  friend class LabelBase<CadPlantLabel>;

  // The panel records of the label, or of the defaults when null.
  static void AddRecords(PropRecordList& list, const CadPlantLabel* label);

  // The text (text_) is the pattern.
  float angle_ = 0.0f;  // degrees
  int placement_ = kAuto;
  int outline_ = 3;
  uint32_t fillColour_ = 0xFFFFFFFFu;
  float fillTransparency_ = 0.0f;
  QString path_;
  float size_ = 60.0f;
  ControlRef pictureRef_;
  // The picture symbol shows the picture of path_.
  bool pictureShown_ = false;

  QString displayed_;
  Point3 anchor_;
  int lineAlign_ = 1;
  int usedPlacement_ = kBottom;
  std::vector<Point3> frame_;
  Polyline textRect_;
  Point2 box_{1.0f, 1.0f};
};

using CreatorCadPlantLabel = ListedClassCreator<CadPlantLabel>;

ControlCreator* GetCreatorCadPlantLabel();
