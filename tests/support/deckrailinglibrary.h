#pragma once
// The deck railing's profile library for tests, made in memory: the model
// the rail profile sets read (ProfileSet::ModelPath) with one part per rail
// section, each a rectangle swept 12 inches along z from z = 0. Registered
// as the model source while it lives; every other path gives no model.
// The program-wide profile sets are emptied when it goes, so that later
// tests do not see its profiles.

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "render/deckrailing.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/profileset.h"
#include "render/rendermaterial.h"

class DeckRailingLibrary : public ModelSource {
 public:
  // A section x0..x1 across, y0..y1 up (top profiles sit on y = 0, bottom
  // ones hang below it).
  struct Section {
    const char* name;
    float x0, y0, x1, y1;
  };

  // A 5.5-wide top rail and a 3.5-wide bottom rail, both 1.5 thick.
  DeckRailingLibrary()
      : DeckRailingLibrary({{"nocol_top0", -2.75f, 0.0f, 2.75f, 1.5f},
                            {"nocol_bot0", -1.75f, -1.5f, 1.75f, 0.0f}}) {}
  explicit DeckRailingLibrary(std::vector<Section> sections)
      : sections_(std::move(sections)), previous_(SetModelSource(this)) {
    ReleaseDeckLibraries();
  }
  ~DeckRailingLibrary() override {
    ReleaseDeckLibraries();
    SetModelSource(previous_);
  }
  DeckRailingLibrary(const DeckRailingLibrary&) = delete;
  DeckRailingLibrary& operator=(const DeckRailingLibrary&) = delete;

  Model* GetModel(const QString& path, const QString&, bool) override {
    if (path != ProfileSet::ModelPath()) return nullptr;
    models_.push_back(std::make_unique<Model>(path + u'|' + QString::number(models_.size())));
    Model& model = *models_.back();
    model.MakeEmpty();
    auto* root = new Part(QString(), &model);
    model.SetRootPart(root);
    for (const Section& s : sections_) {
      // Counter-clockwise seen from +z: the sides' quads face outwards.
      const Point3 corners[4] = {{s.x0, s.y0, 0}, {s.x1, s.y0, 0}, {s.x1, s.y1, 0}, {s.x0, s.y1, 0}};
      const Point3 along(0.0f, 0.0f, kLength);
      MeshBuilder builder(true);
      for (int i = 0; i < 4; ++i) {
        const Point3& a = corners[i];
        const Point3& b = corners[(i + 1) % 4];
        builder.AddQuad(a, b, b + along, a + along, 1.0f, 0.0f, nullptr);
      }
      std::vector<Point3> low(corners, corners + 4);
      std::vector<Point3> high;
      for (auto it = low.rbegin(); it != low.rend(); ++it) high.push_back(*it + along);
      std::reverse(low.begin(), low.end());
      builder.AddPolygon(&low, 1, Point3(0, 0, -1), Matrix4());
      builder.AddPolygon(&high, 1, Point3(0, 0, 1), Matrix4());
      auto* part = new Part(QString::fromLatin1(s.name), &model);
      part->AddBuiltMesh(builder, RenderMaterial(), true);
      root->AddChild(part);
    }
    return &model;
  }

  static constexpr float kLength = 12.0f;

 private:
  std::vector<Section> sections_;
  std::vector<std::unique_ptr<Model>> models_;
  ModelSource* previous_ = nullptr;
};
