#pragma once
// The photograph a photo-edition design is drawn over: a textured rectangle
// lying flat in the ground plane, 200 units deep and 200 x the picture's
// aspect ratio wide, with one corner at the origin. Showing a picture sizes
// the design to it (drawing size, print scales, terrain lot, view extents).
//
// The picture's path and switch belong to the design's settings, and the
// design is sized through the program around it: both are reached through
// a BackPictureHost, which the application installs with the scene's
// back-picture factory at photo-edition start-up.

#include <QString>
#include <memory>

#include "core/resource.h"
#include "core/scenebackpicture.h"
#include "render/modelsource.h"

struct Matrix4;
class Model;
class Texture;
struct Point2;

class BackPictureHost {
 public:
  virtual ~BackPictureHost();

  // The settings' back-picture record: the switch and the stored path
  // (empty: the default picture).
  virtual bool IsEnabled() const = 0;
  virtual QString PicturePath() const = 0;
  // The texture of a picture file, kept uncompressed in memory and padded
  // (not resized) to a power of two. The base asks the render services.
  virtual Texture* GetPicture(const QString& path);

  // Sizing the design to the picture, in the order the back picture calls
  // them: the print scales, the drawing size, the drawing extent that
  // follows from both, the terrain's lot of that extent, the views fitted
  // to the terrain, the design marked modified.
  virtual void SetPrintScales(float world, float paper) = 0;
  virtual void SetDrawingSize(const Point2& size) = 0;
  virtual Point2 GetDrawingExtent() const = 0;
  virtual void SetTerrainLot(const Point2& extent) = 0;
  virtual void ZoomViewsToTerrain() = 0;
  virtual void SetModified() = 0;
};

class BackPicture final : public SceneBackPicture {
 public:
  // The picture shown when the record's path is empty.
  static constexpr const char* kDefaultPicture = "data\\default\\default_backpicture.jpg";
  // The depth of the rectangle in world units; its width is this times the
  // picture's aspect ratio.
  static constexpr float kDepth = 200.0f;
  // The render kind of the rectangle's material.
  static constexpr int kRenderKind = 75;

  // Holds the default picture and a model of its own ("BackPicture%d",
  // numbered by the application's running number) with the rectangle
  // built. Changes no settings. The host must outlive the picture.
  explicit BackPicture(std::shared_ptr<BackPictureHost> host);
  ~BackPicture() override;
  BackPicture(const BackPicture&) = delete;
  BackPicture& operator=(const BackPicture&) = delete;

  // Draws the rectangle in ordinary passes only, while the switch is on and
  // no captured background (which holds the picture already) is restored.
  // The depth under the viewport is cleared again afterwards: the picture
  // never hides what is drawn over it.
  void Draw(RenderContext& context) override;
  // Shows the picture of the settings' record (the default picture for an
  // empty path) and sizes the design to it.
  void ApplySettings() override;
  // (200 x aspect, 0, 200).
  Point3 GetSize() const override;

  // Shows the picture file and sizes the design to it, even when it is the
  // picture already shown.
  void SetPicture(const QString& path);
  // Maps a ground position (x, 0, z) onto the picture's texture
  // coordinates (u, v in the first two components), inside the image part
  // of a padded texture.
  void GetTextureMatrix(Matrix4& out) const;

  Texture* GetTexture() const { return picture_.Get(); }
  Model* GetModel() const { return model_; }

 private:
  void BuildMesh();
  // The picture's width over its height, loading it first (1 when it has
  // no size).
  float Aspect() const;
  // The picture's texture coordinates of the image part: (uMin, vMin) and
  // (uMax, vMax), centred inside a padded texture.
  void ImageRange(float& uMin, float& vMin, float& uMax, float& vMax) const;

  std::shared_ptr<BackPictureHost> host_;
  ResRef<Texture> picture_;
  NamedModels models_;
  Model* model_ = nullptr;
};

// Makes the scene's back picture through the host from now on (replacing
// any factory installed before); a null host removes the factory, so that
// scenes made afterwards have no back picture.
void InstallBackPictureFactory(std::shared_ptr<BackPictureHost> host);
