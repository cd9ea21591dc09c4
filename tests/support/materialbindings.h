#pragma once
// Material services for headless tests: registered for their lifetime,
// they record which object material each bind and each mapping goes to and
// serve no textures (every texture is 36 inches wide and high).

#include <vector>

#include "core/objectmaterial.h"

class MaterialBindings : public MaterialServices {
 public:
  MaterialBindings() : previous_(SetMaterialServices(this)) {}
  ~MaterialBindings() override { SetMaterialServices(previous_); }
  MaterialBindings(const MaterialBindings&) = delete;
  MaterialBindings& operator=(const MaterialBindings&) = delete;

  Resource* GetTexture(const QString&) override { return nullptr; }
  Resource* GetMaterialTexture(Resource*, int) override { return nullptr; }
  Resource* GetStockBumpTexture() override { return nullptr; }
  float TextureWorldWidth(Resource*) override { return 36.0f; }
  float TextureWorldHeight(Resource*) override { return 36.0f; }
  bool IsBumpMappingOn() override { return false; }
  bool IsAdvancedLightingOn() override { return false; }
  float SpecularForQuality(int) override { return 0.0f; }
  void BindMaterial(ObjectMaterial& material, ShaderState&, const RenderMaterial&) override {
    bound.push_back(&material);
  }
  void MapMeshPart(ObjectMaterial& material, Mesh&, int type) override {
    mapped.push_back({&material, type});
  }
  void MapModel(ObjectMaterial& material, Model&, int type) override {
    mapped.push_back({&material, type});
  }

  struct Mapping {
    const ObjectMaterial* material;
    int type;
  };
  std::vector<const ObjectMaterial*> bound;
  std::vector<Mapping> mapped;

 private:
  MaterialServices* previous_;
};
