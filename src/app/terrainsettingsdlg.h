#pragma once
// "Terrain settings": the ground's material (picture, colour or gradient)
// with its size and angle, overhead lighting, the detail texture, soft
// region edges and the grid's resolution. OK stores the values in the
// design's settings, gives the terrain its material and sizes the terrain's
// grid again for the drawing extent (its heights are rebuilt from the
// objects that shape them); Cancel keeps everything, a material chosen
// through the picture too.

#include <QString>

#include "ui/entrydlgs.h"
#include "ui/textureoptions.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Slider;
class Terrain;
class TextureImage;

class TerrainSettings : public BaseDialog, public MaterialTextHost {
 public:
  static constexpr int kDialogId = 4066;
  static constexpr int kCommand = 1038;
  static constexpr int kHelpTopic = 792;
  static constexpr int kPictureId = 3218;
  static constexpr int kOptionsId = 3219;
  static constexpr int kSizeSliderId = 3292;
  static constexpr int kSizeEditId = 4400;
  static constexpr int kAngleSliderId = 3057;
  static constexpr int kAngleEditId = 3055;
  static constexpr int kOverheadId = 9199;
  static constexpr int kDetailId = 7208;
  static constexpr int kSoftenId = 8567;
  static constexpr int kResolutionId = 3224;
  static constexpr int kResolutionLabelId = 3223;
  static constexpr int kPageSetupId = 903;
  // The material's size in scene units and its angle in degrees.
  static constexpr int kMinSize = 6;
  static constexpr int kMaxSize = 120;
  static constexpr int kMaxAngle = 359;

  // The grid's cell size of each resolution: low (coarse), medium, high
  // (fine).
  static constexpr float kCellSizes[3] = {12.0f, 6.0f, 4.0f};
  // The resolution a stored cell size opens as: 12 low, 4 high, anything
  // else (any value a settings file may hold) medium.
  static int ResolutionIndexOf(float cellSize);
  // A typed material size: read as a length, rounded to the nearest whole
  // unit (halves away from zero), kept within 6 .. 120.
  static int ClampTypedSize(const QString& text);
  // A typed angle: read in degrees, rounded likewise, kept within 0 .. 359.
  static int ClampTypedAngle(const QString& text);

  // The terrain that OK sizes; by default the scene's (none when the scene
  // has no real terrain).
  explicit TerrainSettings(QWidget* parent, Terrain* terrain = nullptr);
  ~TerrainSettings() override;

  // MaterialTextHost: the options button and the material editors read and
  // hand over the material here.
  QString GetMaterialText() override;
  void SetMaterialText(const QString& text) override;

  // OK: the fields corrected and read, the settings stored, the terrain
  // given its material and sized again, the compass placed again when the
  // resolution changed, the view redrawn.
  void accept() override;

  int GetSize() const { return size_; }
  int GetAngle() const { return angle_; }
  int GetResolution() const { return resolution_; }
  const QString& GetTexture() const { return texture_; }

  Slider* GetSizeSlider() const { return sizeSlider_; }
  Slider* GetAngleSlider() const { return angleSlider_; }
  Slider* GetResolutionSlider() const { return resolutionSlider_; }
  QLineEdit* GetSizeEdit() const { return sizeEdit_; }
  QLineEdit* GetAngleEdit() const { return angleEdit_; }
  QCheckBox* GetOverheadBox() const { return overhead_; }
  QCheckBox* GetDetailBox() const { return detail_; }
  QCheckBox* GetSoftenBox() const { return soften_; }
  QLabel* GetResolutionLabel() const { return resolutionLabel_; }
  QPushButton* GetPageSetupButton() const { return pageSetup_; }
  TextureImage* GetPicture() const { return picture_; }
  TextureOptionsButton* GetOptionsButton() const { return options_; }

 protected:
  void DoDataExchange(DataExchange& dx) override;
  // The edits show the size and angle; the detail texture only goes with a
  // plain picture; the label names the resolution.
  void UpdateControls() override;
  void ValidateFields() override;

 private:
  // A typed value corrected, written back and put on its slider.
  void TakeTypedSize();
  void TakeTypedAngle();
  void OnSizeEdited();
  void OnAngleEdited();

  Terrain* terrain_ = nullptr;
  QString texture_;
  int size_ = 72;
  int angle_ = 0;
  bool overheadLighting_ = true;
  bool renderDetail_ = true;
  bool softenEdges_ = false;
  int resolution_ = 1;

  TextureImage* picture_ = nullptr;
  TextureOptionsButton* options_ = nullptr;
  Slider* sizeSlider_ = nullptr;
  Slider* angleSlider_ = nullptr;
  Slider* resolutionSlider_ = nullptr;
  QLineEdit* sizeEdit_ = nullptr;
  QLineEdit* angleEdit_ = nullptr;
  QCheckBox* overhead_ = nullptr;
  QCheckBox* detail_ = nullptr;
  QCheckBox* soften_ = nullptr;
  QLabel* resolutionLabel_ = nullptr;
  QPushButton* pageSetup_ = nullptr;
};
