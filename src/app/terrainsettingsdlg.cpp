/*
 * Edits the ground material, its size and angle, the lighting and edge options and the grid
 * resolution, and applies them to the settings and the terrain at OK. The members hold the working
 * values: UpdateData moves them to and from the sliders and boxes, and UpdateControls derives the
 * typed fields and the label from them. A typed value therefore travels from field to slider to
 * member, and the slider must be set before the exchange. Until accept runs, the dialog's own
 * changes stay in the members. The terrain, scene, settings and view may each be absent.
 */
#include "app/terrainsettingsdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/appterrain.h"
#include "app/pagesetupdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/plan/compass.h"
#include "objects/terrain/terrain.h"
#include "platform/stringtable.h"
#include "render/texture.h"
#include "ui/slider.h"
#include "ui/textureimage.h"
#include "util/units.h"

namespace {

constexpr int kIdTerrainLabel = 5339;  // "Terrain", the browser's category
constexpr int kPictureSide = 64;
constexpr int kOptionsSide = 16;
constexpr int kSliderWidth = 160;
constexpr int kSliderHeight = 20;
// Decides both which slider step a stored cell size belongs to and whether OK changed the
// resolution.
constexpr float kResolutionTolerance = 0.00001f;
const char* const kResolutionTexts[3] = {"Low (coarse)", "Medium", "High (fine)"};

// A typed value rounded to the nearest whole number (halves away from zero)
// within the limits; text that is no value counts as 0.
int ClampRounded(float value, int minimum, int maximum) {
  // Clamping below would not cure a NaN, so it is replaced first. An infinite value also becomes 0
  // and ends at the minimum, not the maximum.
  if (!std::isfinite(value)) value = 0.0f;
  // Clamped before the conversion, because casting a float outside int's range is undefined. The
  // limits are whole, so rounding cannot leave them: with 0 to 10, 2.5 gives 3 and 12.7 gives 10.
  value = std::clamp(value, static_cast<float>(minimum), static_cast<float>(maximum));
  return static_cast<int>(std::round(value));
}

// The material's picture: a left click edits the material as its kind
// wants, a right click opens the options button's menu.
class TerrainPicture final : public TextureImage {
 public:
  // Keeps a reference to the dialog, which owns the picture through the widget tree and so
  // outlives it.
  explicit TerrainPicture(TerrainSettings& dialog)
      : TextureImage(1, true, true, 0, false), dialog_(dialog) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Asked for at each click, because the picture is created before the options button and the
    // pointer may still be null.
    TextureOptionsButton* options = dialog_.GetOptionsButton();
    if (event->button() == Qt::LeftButton && options) {
      options->RunCommand(TextureOptionsButton::kChange);
    } else if (event->button() == Qt::RightButton && options && options->IsEnabled()) {
      options->ShowMenuAt(event->globalPosition().toPoint());
    }
    // Accepted for other buttons as well, so the press does not travel on to the parent widgets.
    event->accept();
  }

 private:
  TerrainSettings& dialog_;
};

Slider* MakeSlider(QWidget* parent, int id, float minimum, float maximum) {
  auto* slider = new Slider;
  slider->Create(parent, QRect(0, 0, kSliderWidth, kSliderHeight), id);
  slider->SetRange(minimum, maximum);
  // The layout may stretch the slider but not squeeze it below this size.
  slider->setMinimumSize(kSliderWidth, kSliderHeight);
  return slider;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaximumWidth(90);
  return edit;
}

// The scene's terrain when it is the real one.
Terrain* SceneTerrain() {
  Scene* scene = GetScene();
  // The cast gives null both for a scene without a terrain and for one whose terrain is of another
  // class.
  return scene ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr;
}

}  // namespace

// A size near neither the first nor the last entry counts as the middle step, even if it is no
// listed size. Pressing OK with the slider untouched then stores kCellSizes[1] in its place.
int TerrainSettings::ResolutionIndexOf(float cellSize) {
  if (std::fabs(cellSize - kCellSizes[0]) < kResolutionTolerance) return 0;
  if (std::fabs(cellSize - kCellSizes[2]) < kResolutionTolerance) return 2;
  return 1;
}

// Text that does not parse to a finite number ends up at a limit or at 0, whichever the range
// allows, so callers always get a usable size.
int TerrainSettings::ClampTypedSize(const QString& text) {
  return ClampRounded(ParseValue(ValueKind::Length, text), kMinSize, kMaxSize);
}

int TerrainSettings::ClampTypedAngle(const QString& text) {
  return ClampRounded(ParseValue(ValueKind::Angle, text), 0, kMaxAngle);
}

// A null terrain falls back to the scene's. If that is missing too, the dialog still opens,
// showing the default ground texture.
TerrainSettings::TerrainSettings(QWidget* parent, Terrain* terrain)
    : BaseDialog(parent, kHelpTopic), terrain_(terrain ? terrain : SceneTerrain()) {
  setObjectName(QStringLiteral("TerrainSettings"));
  setWindowTitle(QStringLiteral("Terrain settings"));
  // Stands in when there are no settings, so the reading below needs no further checks.
  const SettingsFields defaults;
  const SettingsFields& s = GetSettings() ? *GetSettings() : defaults;
  texture_ = terrain_ ? terrain_->GetGroundTexture()
                      : QString::fromLatin1(Terrain::kDefaultGroundTexture);
  // Stored values lose their fraction while typed ones are rounded: within the limits, a stored
  // 24.9 opens as 24 but a typed 24.9 becomes 25.
  size_ = ClampRounded(std::trunc(s.terrainMaterialSize), kMinSize, kMaxSize);
  angle_ = ClampRounded(std::trunc(s.terrainMaterialAngle), 0, kMaxAngle);
  overheadLighting_ = s.terrainOverheadLighting;
  renderDetail_ = s.renderTerrainDetail;
  softenEdges_ = s.softenRegionEdges;
  resolution_ = ResolutionIndexOf(s.terrainRes);

  // Material.
  auto* material = new QGroupBox(QStringLiteral("Material"), this);
  auto* picture = new TerrainPicture(*this);
  picture->Create(material, QRect(0, 0, kPictureSide, kPictureSide), kPictureId);
  picture->setFixedSize(kPictureSide, kPictureSide);
  picture->setToolTip(QStringLiteral("Click to change the terrain material."));
  picture_ = picture;
  options_ = new TextureOptionsButton(QStringLiteral("data\\terrain\\"),
                                      platform::LoadString(kIdTerrainLabel), Terrain::kClassId,
                                      TextureOptionsButton::kAnyKind);
  options_->Create(material, QRect(0, 0, kOptionsSide + 4, kOptionsSide), kOptionsId, this);
  options_->setFixedSize(kOptionsSide + 4, kOptionsSide);
  auto* pictureRow = new QHBoxLayout;
  pictureRow->addWidget(picture_);
  pictureRow->addWidget(options_, 0, Qt::AlignVCenter);
  pictureRow->addWidget(new QLabel(QStringLiteral("Click to change the terrain material."),
                                   material));
  pictureRow->addStretch(1);

  auto* size = new QGroupBox(QStringLiteral("Size"), material);
  sizeSlider_ = MakeSlider(size, kSizeSliderId, kMinSize, kMaxSize);
  sizeEdit_ = MakeEdit(size, "TerrainMaterialSize");
  angleSlider_ = MakeSlider(size, kAngleSliderId, 0, kMaxAngle);
  angleEdit_ = MakeEdit(size, "TerrainMaterialAngle");
  auto* sizeGrid = new QGridLayout(size);
  sizeGrid->addWidget(new QLabel(QStringLiteral("Material size:"), size), 0, 0);
  sizeGrid->addWidget(sizeSlider_, 0, 1);
  sizeGrid->addWidget(sizeEdit_, 0, 2);
  sizeGrid->addWidget(new QLabel(QStringLiteral("Material angle:"), size), 1, 0);
  sizeGrid->addWidget(angleSlider_, 1, 1);
  sizeGrid->addWidget(angleEdit_, 1, 2);

  overhead_ = new QCheckBox(QStringLiteral("Use overhead lighting"), material);
  detail_ = new QCheckBox(QStringLiteral("Render detail texture"), material);
  soften_ = new QCheckBox(QStringLiteral("Soften region edge transitions"), material);
  auto* materialLayout = new QVBoxLayout(material);
  materialLayout->addLayout(pictureRow);
  materialLayout->addWidget(size);
  materialLayout->addWidget(overhead_);
  materialLayout->addWidget(detail_);
  materialLayout->addWidget(soften_);

  // Resolution.
  auto* resolution = new QGroupBox(QStringLiteral("Resolution"), this);
  resolutionSlider_ = MakeSlider(resolution, kResolutionId, 0, 2);
  resolutionLabel_ = new QLabel(resolution);
  auto* resolutionRow = new QHBoxLayout;
  resolutionRow->addWidget(new QLabel(QStringLiteral("Terrain resolution:"), resolution));
  resolutionRow->addWidget(resolutionSlider_);
  resolutionRow->addWidget(resolutionLabel_);
  auto* caution = new QLabel(QStringLiteral("Caution: Increasing the terrain resolution may "
                                            "reduce performance. Click Help for details."),
                             resolution);
  caution->setWordWrap(true);
  pageSetup_ = new QPushButton(QStringLiteral("Page Setup..."), resolution);
  // The page setup dialog runs modally on top of this one, and this one stays open afterwards.
  connect(pageSetup_, &QPushButton::clicked, this, [this] { PageSetup(this).exec(); });
  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(new QLabel(QStringLiteral("Use Page Setup to set the lot size."), resolution));
  pageRow->addWidget(pageSetup_);
  auto* resolutionLayout = new QVBoxLayout(resolution);
  resolutionLayout->addLayout(resolutionRow);
  resolutionLayout->addWidget(caution);
  resolutionLayout->addLayout(pageRow);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(material);
  layout->addWidget(resolution);
  layout->addWidget(MakeButtons(true));

  const std::pair<int, QWidget*> items[] = {
      {kPictureId, picture_},       {kOptionsId, options_},         {kSizeSliderId, sizeSlider_},
      {kSizeEditId, sizeEdit_},     {kAngleSliderId, angleSlider_}, {kAngleEditId, angleEdit_},
      {kOverheadId, overhead_},     {kDetailId, detail_},           {kSoftenId, soften_},
      {kResolutionId, resolutionSlider_}, {kResolutionLabelId, resolutionLabel_},
      {kPageSetupId, pageSetup_}};
  // Controls are registered under their ids before the calls below, which refer to them by id.
  for (const auto& [id, control] : items) SetItem(id, control);
  for (int id : {kSizeSliderId, kAngleSliderId, kResolutionId}) ExchangeOnChange(id);

  // Typed text is taken when the field is left or Enter is pressed, not at each keystroke, so a
  // half-typed number is not corrected.
  connect(sizeEdit_, &QLineEdit::editingFinished, this, [this] { OnSizeEdited(); });
  connect(angleEdit_, &QLineEdit::editingFinished, this, [this] { OnAngleEdited(); });

  picture_->SetTexture(texture_, 0);
  // Fills the controls from the members set above, so it has to come after the controls are built
  // and registered.
  UpdateData(false);
}

TerrainSettings::~TerrainSettings() = default;

// The two typed fields are left out on purpose of this list: their values pass through the
// sliders, which keeps one source for each number.
void TerrainSettings::DoDataExchange(DataExchange& dx) {
  ExchangeSlider(dx, kSizeSliderId, size_);
  ExchangeSlider(dx, kAngleSliderId, angle_);
  ExchangeSlider(dx, kResolutionId, resolution_);
  ExchangeCheck(dx, kOverheadId, overheadLighting_);
  ExchangeCheck(dx, kDetailId, renderDetail_);
  ExchangeCheck(dx, kSoftenId, softenEdges_);
}

void TerrainSettings::UpdateControls() {
  // Overwrites whatever the fields contain, so typed text must have been taken into the members
  // before this runs.
  sizeEdit_->setText(FormatValue(ValueKind::Length, static_cast<float>(size_), 0));
  angleEdit_->setText(FormatValue(ValueKind::Angle, static_cast<float>(angle_), 0));
  // Only a picture has the detail texture laid over it.
  EnableItem(kDetailId, TextureKindOfName(texture_) == TextureKey::kPicture);
  // The clamp keeps the index inside the three texts.
  resolutionLabel_->setText(QString::fromLatin1(kResolutionTexts[std::clamp(resolution_, 0, 2)]));
}

// Corrects the field and moves the slider, but leaves size_ alone; the caller must follow with
// UpdateData(true) to bring the value into the member.
void TerrainSettings::TakeTypedSize() {
  const int value = ClampTypedSize(sizeEdit_->text());
  sizeEdit_->setText(FormatValue(ValueKind::Length, static_cast<float>(value), 0));
  sizeSlider_->SetValue(static_cast<float>(value));
}

void TerrainSettings::TakeTypedAngle() {
  // A typed -10 comes back as 0, and an angle above the maximum as the maximum.
  const int value = ClampTypedAngle(angleEdit_->text());
  angleEdit_->setText(FormatValue(ValueKind::Angle, static_cast<float>(value), 0));
  angleSlider_->SetValue(static_cast<float>(value));
}

void TerrainSettings::OnSizeEdited() {
  TakeTypedSize();
  UpdateData(true);
}

void TerrainSettings::OnAngleEdited() {
  TakeTypedAngle();
  UpdateData(true);
}

void TerrainSettings::ValidateFields() {
  // Both fields are read before the exchange rewrites them from the
  // sliders: a value typed in the other field would be lost.
  TakeTypedSize();
  TakeTypedAngle();
  // One exchange after both fields are taken reads the two sliders together.
  UpdateData(true);
}

QString TerrainSettings::GetMaterialText() { return texture_; }

// Takes the new material's name into the dialog only; the terrain gets it at OK. The controls are
// refreshed because the kind of material decides whether the detail box is enabled.
void TerrainSettings::SetMaterialText(const QString& text) {
  texture_ = text;
  picture_->SetTexture(texture_, 0);
  UpdateControls();
}

// Stores the members, not the controls, so the typed values must be in them by the time the base
// call returns. Without settings the dialog closes and nothing is applied, the ground texture
// included.
void TerrainSettings::accept() {
  BaseDialog::accept();
  Settings* settings = GetSettings();
  if (!settings) return;
  settings->renderTerrainDetail = renderDetail_;
  settings->softenRegionEdges = softenEdges_;
  settings->terrainOverheadLighting = overheadLighting_;
  settings->terrainMaterialSize = static_cast<float>(size_);
  settings->terrainMaterialAngle = static_cast<float>(angle_);
  if (terrain_) terrain_->SetGroundTexture(texture_);
  // Marked on each OK that reaches this point, whether or not a value differs.
  if (Scene* scene = GetScene()) scene->SetModified();

  // Kept before the overwrite, for the comparison that decides about the compass.
  const float oldResolution = settings->terrainRes;
  settings->terrainRes = kCellSizes[std::clamp(resolution_, 0, 2)];

  // The grid is made again for the drawing extent at the new resolution;
  // the heights and the region painting follow on the next frame.
  if (terrain_) {
    TerrainSizing sizing = Terrain::GetDefaultSizing();
    // Comes after terrainRes is stored, as the sizing is worked out from the settings and must see
    // the new cell size. The option falls back to 256 when it is not set.
    TerrainSizingFromSettings(settings, ReadOptionInt(QStringLiteral("MaxRegionMaskSize"), 256),
                              sizing);
    terrain_->SetLotSize(sizing);
    // GridBounds is asked for after SetLotSize, so the area marked is that of the new grid and not
    // the old one.
    terrain_->InvalidateHeights(terrain_->GridBounds(), 4);
    terrain_->InvalidateRegions(terrain_->GridBounds());
  }
  // The compass is placed anew only when the cell size really changed, while the grid above is
  // remade even at the same resolution.
  if (std::fabs(settings->terrainRes - oldResolution) >= kResolutionTolerance) {
    ResetCompassPlacement();
  }
  // Requested last, so the next frame shows the finished state.
  if (View* view = GetView()) view->SetRedraw();
}
