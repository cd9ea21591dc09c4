#pragma once
// What accessory tests share: the walkthrough water of a model's pool
// parts and the maker of picture cards and part effects, registered for
// its life.

#include <QString>
#include <memory>
#include <vector>

#include "objects/general/accessory.h"

namespace accessoryfakes {

// The water of a model's pool parts while the walkthrough runs: the
// surfaces are stand-in effects.
class FakeWater : public AccessoryWater {
 public:
  explicit FakeWater(int count) : surfaces(static_cast<size_t>(count)) {}
  int Count() const override { return static_cast<int>(surfaces.size()); }
  Effect* Get(int index) const override {
    return reinterpret_cast<Effect*>(const_cast<int*>(&surfaces[static_cast<size_t>(index)]));
  }
  void Update() override {}
  void Draw(RenderContext&, int) override {}
  void Pick(PickContext&, Object&) override {}
  void AddToExport(LWScene&) override {}
  void PlaceAt(const Point3&, float, float, Object*, Accessory&) override {}
  void DisturbAt(const Point3&, float) override {}

  std::vector<int> surfaces;
};

// Picture cards twice as wide as high, and models with one pool part.
class FakeEffects : public AccessoryEffectsMaker {
 public:
  FakeEffects() { previous_ = SetMaker<AccessoryEffectsMaker>(this); }
  ~FakeEffects() override { SetMaker<AccessoryEffectsMaker>(previous_); }
  FakeEffects(const FakeEffects&) = delete;
  FakeEffects& operator=(const FakeEffects&) = delete;

  bool BuildPictureCard(Model&, const QString& path, float, bool, bool, bool,
                        QString& textureName, float& aspect) override {
    textureName = path + QStringLiteral("*8");
    aspect = 2.0f;
    return true;
  }
  std::unique_ptr<AccessoryWater> CreatePartEffects(Accessory&, Model&) override {
    return std::make_unique<FakeWater>(1);
  }
  void ResetPlacementParts(Accessory&, Model&) override { ++resets; }
  bool BindCardTexture(Model&, const QString& key) override {
    bound.push_back(key);
    return cardHasMesh;
  }

  int resets = 0;
  // The textures bound to cards, in order, and whether cards have a mesh.
  std::vector<QString> bound;
  bool cardHasMesh = true;

 private:
  AccessoryEffectsMaker* previous_ = nullptr;
};

}  // namespace accessoryfakes
