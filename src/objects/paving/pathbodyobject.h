#pragma once
// What the paving objects laid along one drawn path have in common.
//
// PathObject holds the path (a single-curve shape whose transform is the
// object's matrix), the bounds and the running number of the model's name.
// Each object says how it rebuilds (Rebuild); moving it, ending an update
// and a change of the ground under it rebuild it here. It also offers the
// path's share of picking (the path within 8 pixels on screen), of
// mirroring, and of the property records and keys: the closed flag and the
// curve type (with its point-edit undo block), the edit-points toggle and
// the shape options.
//
// PathBodyObject adds the link to the body that the rendering layer makes
// (bodylink.h) and forwards the model's drawing, screen rectangle,
// lightmaps and resources to the registered maker (GetMaker<ItsBodyMaker>).
// An object derives from
//   PathBodyObject<Itself, ItsBodyMaker>
// and states its class id as kClassId.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/object.h"
#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "core/renderbatch.h"
#include "geometry/box.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/paving/bodylink.h"

class PathObject : public Object {
 public:
  // A key the object does not have.
  static constexpr int kNoKey = -1;

  // The property ids of the path's own records.
  struct PathKeys {
    int closed = kNoKey;
    int editPoints = kNoKey;
    int shapeOptions = kNoKey;
    int curveType = kNoKey;
  };

  ~PathObject() override;

  BoundingBox GetBounds() const override { return bounds_; }
  Matrix4 GetMatrix() const override { return path_->xform; }
  // A new transform of the path; a rebuild.
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return path_.get(); }
  // The last update ended: a rebuild.
  int EndUpdate() override;
  // Rebuilds when the object carries the ground-change mark it follows.
  void Update() override;

  // Sets the path on its ground and, outside an update, builds the body.
  virtual void Rebuild() = 0;

  bool IsClosed() const;
  // The model's name: the object's kind and its running number.
  QString GetModelName() const;

 protected:
  // `modelKind` names the models (it must outlive the object: a literal);
  // `groundMark` is the mark (kObjectRaisedChanged, kObjectTerrainChanged)
  // on which Update rebuilds.
  PathObject(int id, uint32_t serial, const char* modelKind, uint32_t groundMark,
             const PathKeys& keys);

  // The path copied from a shape as one curve.
  void CopyPath(const Shape& shape);
  // The path read from a file, as one curve.
  void ReadPath(PersistStream& stream);

  // Reports the path's outline when it passes within 8 pixels on screen.
  void PickPath(PickContext& context);
  // The curves transformed (a mirror), the sides switched when `flip`,
  // then a rebuild.
  void BakeSwitchingSides(const Matrix4& matrix, bool& switchSides, bool flip);

  // The length of the outline as drawn, closed or open as the path is.
  float OutlineLength() const;
  // The box of the outline's points.
  BoundingBox OutlineBounds() const;

  // The edit-points toggle, the shape options and the curve type (the
  // class list's default kind for new objects).
  static void AddClassPathRecords(PropRecordList& list, const PathKeys& keys, int curveKind);
  // The same records with the path's current curve type.
  void AddPathRecords(PropRecordList& list) const;
  PropRecord ClosedRecord() const;
  // The information group (of the kind, closed) with the outline's length.
  void AddLengthInfo(PropRecordList& list, int groupId, const QString& groupLabel,
                     const QString& kind, int lengthId, const QString& lengthLabel) const;

  // The closed flag and the curve type: true when the key is one of them.
  // An accepted edit rebuilds; a refused curve type leaves all as it was.
  bool SetPathProp(int propertyId, const QString& text, const BlobList* blocks);
  bool GetPathProp(int propertyId, QString& out, BlobList* blocks) const;

  std::unique_ptr<Shape> path_;
  BoundingBox bounds_;

 private:
  const char* modelKind_;
  uint32_t modelNumber_ = 0;
  uint32_t groundMark_ = 0;
  PathKeys keys_;
};

template <class Owner, class Maker>
class PathBodyObject : public PathObject {
 public:
  int GetClassId() const override { return Owner::kClassId; }
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(Owner::kClassId, selection);
  }

  Model* GetModel() const override { return body_.GetModel(); }
  void AddToRenderBatch(RenderBatch& batch) override {
    if (body_.Live()) batch.AddModel(*body_.GetModel());
  }
  bool GetScreenRect(ScreenRect& out, int) override { return body_.GetScreenRect(out); }
  void CollectResources(std::vector<Resource*>& list) override {
    Maker* maker = body_.Live();
    if (!maker) return;
    // Some makers want the object as well as its model.
    if constexpr (requires(Owner& owner, Model& model) {
                    maker->CollectResources(owner, model, list);
                  }) {
      maker->CollectResources(static_cast<Owner&>(*this), *body_.GetModel(), list);
    } else {
      maker->CollectResources(*body_.GetModel(), list);
    }
  }
  void AddToLightmap(LMapMgr& builder) override { body_.AddToLightmap(builder); }
  void ClearLightmaps() override { body_.ClearLightmaps(); }

 protected:
  using PathObject::PathObject;

  // The path within 8 pixels on screen, then the model.
  void PickPathThenBody(PickContext& context) {
    if (!context.Accepts(this)) return;
    PickPath(context);
    body_.Pick(context, *this);
  }
  // A model (and, with `withFill`, a fill) from the registered maker, or
  // null when there is none.
  Maker* SyncBody(bool withFill) {
    return body_.Sync(GetModelName(), withFill) ? body_.Live() : nullptr;
  }

  BodyLink<Maker> body_;
};
