#pragma once
// What the tests of the 3-D photo objects share: a model cache whose models
// are boxes of a chosen size (their bounds follow the root matrix placed),
// and photo model services that record the strips swept, the cameras used
// and the picks asked, with a view camera and a lamp a test sets.

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

#include "geometry/pickcontext.h"
#include "objects/photo/photomodels.h"
#include "support/stubaccessorymodels.h"

class BoxModels : public StubAccessoryModels {
 public:
  struct Held {
    QString file;
    Point3 size;
    Matrix4 root;
  };

  Model* TakeModel(const QString& path, bool) override { return Make(path); }
  Model* TakeNamedModel(const QString& name) override {
    named.append(name);
    return Make(name);
  }
  void ReleaseModel(Model* model) override {
    ++released;
    held_.erase(reinterpret_cast<Held*>(model));
  }
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    const Held& held = Of(model);
    BoundingBox box;
    bool first = true;
    for (int i = 0; i < 8; ++i) {
      const Point3 corner((i & 1) ? held.size.x : 0.0f, (i & 2) ? held.size.y : 0.0f,
                          (i & 4) ? held.size.z : 0.0f);
      const Point3 p = TransformCoord(corner, held.root);
      if (first) {
        box = BoundingBox(p, p);
        first = false;
      } else {
        box.min = Point3(std::min(box.min.x, p.x), std::min(box.min.y, p.y),
                         std::min(box.min.z, p.z));
        box.max = Point3(std::max(box.max.x, p.x), std::max(box.max.y, p.y),
                         std::max(box.max.z, p.z));
      }
    }
    return box;
  }
  void Pick(Model&, PickContext&, Object&, bool) override { ++picks; }

  Held& Of(Model& model) { return *reinterpret_cast<Held*>(&model); }

  // The size of the box each file gives (10 x 10 x 10 when not listed).
  QMap<QString, Point3> sizes;
  QStringList named;
  int released = 0;
  int picks = 0;

 private:
  Model* Make(const QString& file) {
    auto held = std::make_unique<Held>();
    held->file = file;
    held->size = sizes.value(file, Point3(10.0f, 10.0f, 10.0f));
    Held* raw = held.get();
    held_[raw] = std::move(held);
    return reinterpret_cast<Model*>(raw);
  }
  std::map<Held*, std::unique_ptr<Held>> held_;
};

class FakePhotoModelServices : public PhotoModelServices {
 public:
  FakePhotoModelServices() : previous_(SetPhotoModelServices(this)) {
    view.viewport = ScreenRect(0, 0, 400, 200);
    // A plan camera a thousand units above the photograph, one unit per
    // unit across.
    view.view = Matrix4::RotationX(1.5707964f) * Matrix4::Translation(0.0f, 0.0f, 1000.0f);
  }
  ~FakePhotoModelServices() override { SetPhotoModelServices(previous_); }
  FakePhotoModelServices(const FakePhotoModelServices&) = delete;
  FakePhotoModelServices& operator=(const FakePhotoModelServices&) = delete;

  bool GetViewCamera(RenderContext*, PhotoCamera& out) override {
    out = view;
    return true;
  }
  void DrawWithCamera(RenderContext& context, const PhotoCamera& camera,
                      const std::function<void(RenderContext&)>& draw) override {
    cameras.push_back(camera);
    draw(context);
  }
  void PickWithCamera(Model&, PickContext&, Object&, const PhotoCamera& camera) override {
    cameras.push_back(camera);
    ++picks;
  }
  bool GetScreenRectWithCamera(Model&, const PhotoCamera& camera, ScreenRect& out) override {
    cameras.push_back(camera);
    out = ScreenRect(1, 2, 3, 4);
    return true;
  }
  void BuildStrip(Object&, const PhotoStripBuild& build, const ObjectMaterial&,
                  const ObjectMaterial* cap, Model&) override {
    builds.push_back(build);
    withCap.push_back(cap != nullptr);
  }
  int PartIdOf(const RenderMaterial&) override { return -1; }
  PhotoLamp FindLamp(Model&) override { return lamp; }

  PhotoCamera view;
  PhotoLamp lamp;
  std::vector<PhotoCamera> cameras;
  std::vector<PhotoStripBuild> builds;
  std::vector<bool> withCap;
  int picks = 0;

 private:
  PhotoModelServices* previous_ = nullptr;
};
