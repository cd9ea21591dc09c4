#pragma once
// The sky around the 3-D view: a model of five textured faces (front, back,
// left, right, up) drawn centred on the eye, scaled to stay inside the far
// plane and turned with the design's north angle. Its face pictures follow
// the design's time of day. In the walkthrough it also carries the sun's
// glow in the daylight presets, or draws the moon at night.
//
// Every scene has one sky box, made with the scene's other built-in
// objects; the time-of-day setting switches its faces (SetSky), and the
// preview renderer replaces them by one backdrop picture. It saves only the
// keys every object saves, so designs written before the sky box drew
// anything open unchanged.
//
// What it reads of the program's settings and views comes through
// SkyboxEnvironment, which the application registers; without one the
// defaults below hold (the morning preset, north at 0, the default far
// distance).

#include <QString>
#include <memory>

#include "core/creator.h"
#include "core/object.h"
#include "core/resource.h"
#include "geometry/box.h"

class Corona;
class Model;
class Texture;

// What the sky needs of one time-of-day preset.
struct SkyPreset {
  QString name;                                       // "sunrise" ... "evening"
  QString pictureExtension = QStringLiteral("jpg");  // of the face pictures
  bool daylight = false;                              // morning, noon, afternoon
  bool night = false;                                 // evening
};

class SkyboxEnvironment {
 public:
  // The default far distance of the perspective view.
  static constexpr float kDefaultFarDistance = 48000.0f;

  virtual ~SkyboxEnvironment();
  // The design's time-of-day preset index ("TimeOfDay", 0 .. 5).
  virtual int GetTimeOfDay() const { return 1; }
  // The preset of the index; by default the six presets of the program
  // (sunrise, morning, noon, afternoon, sunset, evening; the evening
  // pictures are "png"); an index out of range gives the morning one.
  virtual SkyPreset GetPreset(int index) const;
  // "CompassAngle", degrees.
  virtual float GetCompassAngle() const { return 0.0f; }
  // The settings' sun direction (turned by the compass angle); by default
  // the one the render contexts light with.
  virtual Point3 GetSunDirection() const;
  // The settings hide the sky: their flag 0x10 or the hiding of the view's
  // decorations (which also hides the compass).
  virtual bool HidesSky() const { return false; }
  // The current view camera's eye position (the sun follows it).
  virtual Point3 GetEyePosition() const { return Point3(); }
  // The view's far distance.
  virtual float GetFarDistance() const { return kDefaultFarDistance; }
  // The device's second drawing flag: the sky is drawn outside the 3-D
  // view too.
  virtual bool DrawsOutsideView() const { return false; }
  // The device is the low-end (software) one: no sun glow.
  virtual bool IsLowEndDevice() const;
};

// The registered environment, never null (a default answers without one).
SkyboxEnvironment& GetSkyboxEnvironment();
// Registers the environment (null: the default); returns the previous one.
SkyboxEnvironment* SetSkyboxEnvironment(SkyboxEnvironment* environment);

class Skybox : public Object {
 public:
  static constexpr int kClassId = kClassSkybox;

  static constexpr const char16_t* kModelPath = u"data\\skybox\\skybox.qvm";
  static constexpr const char16_t* kMoonPicture = u"data\\skybox\\moon.tga";
  static constexpr const char16_t* kSunPicture = u"data\\skybox\\sun.bmp";
  // The default face pictures; the text every face picture's name carries
  // until the sky changes.
  static constexpr const char16_t* kDefaultFaces[5] = {
      u"data\\skybox\\morning_fr.jpg", u"data\\skybox\\morning_bk.jpg",
      u"data\\skybox\\morning_lf.jpg", u"data\\skybox\\morning_rt.jpg",
      u"data\\skybox\\morning_up.jpg"};
  // The render kinds of the faces (skybox.fx) and of the moon sprite.
  static constexpr int kFaceRenderKind = 61;
  static constexpr int kMoonRenderKind = 62;
  // The model's scale as a share of the far distance.
  static constexpr float kScaleOfFar = 0.7f;
  // The sun's glow: sprite size and distance from the eye.
  static constexpr float kSunSize = 3200.0f;
  static constexpr float kSunDistance = 18000.0f;
  // The moon's sprite side.
  static constexpr float kMoonSize = 30.0f;
  // The walkthrough type that shows neither sun nor moon (the panorama).
  static constexpr int kPanoramaWalkthrough = 2;

  Skybox(int id, uint32_t serial);
  ~Skybox() override;

  void Draw(RenderContext* context) override;
  // Moves the sun's glow to stay at its distance from the eye.
  void Update() override;
  int GetClassId() const override { return kClassId; }
  // The object keys, then the faces.
  void Load(PersistStream& stream) override;
  // The object keys only (inherited).
  BoundingBox GetBounds() const override { return bounds_; }
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4& matrix) override {}
  // The sun's glow for the walkthrough in a daylight preset.
  void OnLivewalkStart() override;
  // The glow goes with the walkthrough.
  void OnLivewalkEnd() override;
  // The sky box is never selected.
  void Select(bool on) override;

  // Makes sure the default face pictures are loaded, switches to the
  // current preset when it differs from the one loaded, and zeroes the box
  // (the sky is never culled or picked by it).
  void LoadFaces();
  // Switches the faces to the preset, only when it differs from the one
  // loaded or with force: a new instance of the sky model (keeping the
  // root matrix), every face drawn with the sky effect, and every face
  // picture named "...morning_<face>..." replaced by the preset's
  // "<folder><name>_<face>.<extension>". The night preset holds the moon.
  void SetSky(int presetIndex, bool force);
  // Every face shows the one picture (the preview renderer's backdrop).
  void SetBackdrop(Texture* texture);

  // The picture name that replaces a face picture for the preset: the
  // folder, the preset's name, the rest of the file's stem after its first
  // 7 characters and the preset's extension. Names without "morning_" (any
  // case) come back unchanged.
  static QString FacePictureFor(const QString& faceName, const SkyPreset& preset);

  int GetPresetIndex() const { return presetIndex_; }
  float GetSkyScale() const { return scale_; }
  bool IsVisible() const { return visible_; }
  void SetVisible(bool on) { visible_ = on; }
  Model* GetSkyModel() const { return model_.Get(); }
  Corona* GetSunCorona() const { return sunCorona_.get(); }
  Texture* GetMoonTexture() const { return moonTexture_.Get(); }
  // The model's root matrix for the eye: scale, the north angle about y,
  // the eye's position.
  Matrix4 RootMatrixFor(const Point3& eye) const;

 private:
  void SwitchModel();

  ResRef<Model> model_;
  BoundingBox bounds_;
  std::unique_ptr<Corona> sunCorona_;
  ResRef<Texture> moonTexture_;
  // The default face pictures, held once loaded.
  ResRef<Texture> defaultFaces_[5];
  int presetIndex_ = -1;
  bool visible_ = true;
  float scale_ = 0.0f;
};

// The creator of the sky box (class "Skybox").
ControlCreator* GetCreatorSkybox();

// The scene's sky box, or null.
Skybox* GetSceneSkybox();
// Switches the scene's sky box to the preset (the time-of-day setting's
// sky change); nothing without a sky box.
void SetSceneSky(int presetIndex);
