#include "ui/pickerdialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "app/settings.h"
#include "core/filemgr.h"
#include "render/texture.h"
#include "ui/previewmgr.h"
#include "util/paths.h"

namespace {

PickerDialogs& DefaultDialogs() {
  static PickerDialogs dialogs;
  return dialogs;
}

PickerDialogs*& Registered() {
  static PickerDialogs* dialogs = nullptr;
  return dialogs;
}

PictureEditFunction& EditFunction() {
  static PictureEditFunction edit;
  return edit;
}

// ARGB 0xAARRGGBB <-> the dialog's colours.
QColor ColorOfArgb(uint32_t argb) { return QColor::fromRgb(QRgb(0xFF000000u | argb)); }
uint32_t OpaqueArgbOf(const QColor& colour) { return 0xFF000000u | (colour.rgb() & 0x00FFFFFFu); }

// The settings keep the custom colours as 0x00BBGGRR.
QColor ColorOfColorRef(uint32_t ref) {
  return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                static_cast<int>((ref >> 16) & 0xFF));
}
uint32_t ColorRefOf(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
         static_cast<uint32_t>(colour.blue()) << 16;
}

bool RunColorDialog(QWidget* parent, const QColor& initial, QColor& chosen) {
  Settings* settings = GetSettings();
  if (settings) {
    for (int i = 0; i < Settings::kCustomColorCount; ++i)
      QColorDialog::setCustomColor(i, ColorOfColorRef(settings->customColors[i]));
  }
  QColorDialog dialog(initial, parent);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  chosen = dialog.selectedColor();
  if (settings) {
    uint32_t colours[Settings::kCustomColorCount];
    for (int i = 0; i < Settings::kCustomColorCount; ++i)
      colours[i] = ColorRefOf(QColorDialog::customColor(i));
    settings->SetCustomColors(colours);
  }
  return chosen.isValid();
}

// A stand-in for the gradient editor: the start and end colours, each
// picked with the colour dialog.
class GradientStandIn : public QDialog {
 public:
  GradientStandIn(QWidget* parent, TextureKey key) : QDialog(parent), key_(std::move(key)) {
    setWindowTitle(QStringLiteral("Gradient"));
    auto* layout = new QVBoxLayout(this);
    start_ = new QPushButton(this);
    end_ = new QPushButton(this);
    layout->addWidget(start_);
    layout->addWidget(end_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(start_, &QPushButton::clicked, this, [this] { Pick(key_.gradientStart); });
    connect(end_, &QPushButton::clicked, this, [this] { Pick(key_.gradientEnd); });
    ShowColours();
  }
  const TextureKey& Key() const { return key_; }

 private:
  void Pick(uint32_t& colour) {
    QColor chosen;
    if (RunColorDialog(this, ColorOfArgb(colour), chosen)) colour = OpaqueArgbOf(chosen);
    ShowColours();
  }
  void ShowColours() {
    start_->setText(ColorOfArgb(key_.gradientStart).name());
    end_->setText(ColorOfArgb(key_.gradientEnd).name());
  }
  TextureKey key_;
  QPushButton* start_ = nullptr;
  QPushButton* end_ = nullptr;
};

// A stand-in for the colour and brightness editor: the four adjustments
// of a picture key in percent.
class BrightnessStandIn : public QDialog {
 public:
  BrightnessStandIn(QWidget* parent, const TextureKey& key) : QDialog(parent), key_(key) {
    setWindowTitle(QStringLiteral("Color and Brightness"));
    auto* form = new QFormLayout(this);
    const std::array<std::pair<const char*, int32_t*>, 4> fields = {{
        {"Brightness", &key_.brightness},
        {"Contrast", &key_.contrast},
        {"Saturation", &key_.saturation},
        {"Hue", &key_.hue},
    }};
    for (const auto& [label, value] : fields) {
      auto* box = new QSpinBox(this);
      box->setRange(-100, 100);
      box->setValue(*value);
      int32_t* target = value;
      connect(box, &QSpinBox::valueChanged, this, [target](int v) { *target = v; });
      form->addRow(QString::fromLatin1(label), box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  const TextureKey& Key() const { return key_; }

 private:
  TextureKey key_;
};

// A stand-in for the line-style dialog: type, width, corner and colour.
// Mixed values (-1, colour 0) stay as they are unless the user sets them.
class LineStyleStandIn : public QDialog {
 public:
  LineStyleStandIn(QWidget* parent, const ViewMaterial::LineStyle& style, bool typeNone)
      : QDialog(parent), style_(style) {
    setWindowTitle(QStringLiteral("Line Style"));
    auto* form = new QFormLayout(this);
    auto* type = new QComboBox(this);
    const int firstType = typeNone ? 0 : 1;
    const char* const kTypes[] = {"None", "Solid", "Dotted", "Dashed", "Dash-Dot", "Dash-Dot-Dot"};
    for (int i = firstType; i < 6; ++i) type->addItem(QString::fromLatin1(kTypes[i]), i);
    type->setCurrentIndex(style.type >= firstType ? style.type - firstType : -1);
    connect(type, &QComboBox::currentIndexChanged, this,
            [this, type](int) { style_.type = type->currentData().toInt(); });
    form->addRow(QStringLiteral("Type"), type);
    auto* width = new QDoubleSpinBox(this);
    width->setRange(0.1, 72.0);
    width->setDecimals(2);
    width->setValue(style.width > 0.0f ? style.width : 0.1);
    connect(width, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { style_.width = static_cast<float>(v); });
    form->addRow(QStringLiteral("Width"), width);
    auto* corner = new QComboBox(this);
    for (const char* name : {"Round", "Square", "Bevel"})
      corner->addItem(QString::fromLatin1(name));
    corner->setCurrentIndex(style.corner);
    connect(corner, &QComboBox::currentIndexChanged, this, [this](int i) { style_.corner = i; });
    form->addRow(QStringLiteral("Corners"), corner);
    auto* colour = new QPushButton(this);
    auto showColour = [colour, this] {
      colour->setText(style_.colour ? ColorOfArgb(style_.colour).name() : QString());
    };
    showColour();
    connect(colour, &QPushButton::clicked, this, [this, showColour] {
      QColor chosen;
      if (RunColorDialog(this, ColorOfArgb(style_.colour), chosen))
        style_.colour = OpaqueArgbOf(chosen);
      showColour();
    });
    form->addRow(QStringLiteral("Color"), colour);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  const ViewMaterial::LineStyle& Style() const { return style_; }

 private:
  ViewMaterial::LineStyle style_;
};

PreviewBitmap PreviewOf(const QString& item) {
  PreviewMgr* previews = GetPreviewMgr();
  if (!previews) return PreviewBitmap();
  switch (GetFileType(item)) {
    case kFileModel:
      return previews->GetModelPreview(item);
    case kFileStyle:
      return previews->GetStylePreview(item);
    case kFileShape:
      return previews->GetShapePreview(item);
    case kFileSymbol:
      return previews->GetSymbolPreview(item);
    default:
      return previews->GetTexturePreview(item);
  }
}

// A stand-in for the content library browser: the items of the request
// with their previews; a double click or OK takes the selected one.
class LibraryStandIn : public QDialog {
 public:
  LibraryStandIn(QWidget* parent, const LibraryBrowseRequest& request) : QDialog(parent) {
    setWindowTitle(request.label);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(kPreviewSide, kPreviewSide));
    list_->setResizeMode(QListView::Adjust);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list_);
    for (const QString& item : ListLibraryItems(request)) {
      PreviewBitmap preview = PreviewOf(item);
      const QImage picture = preview.GetBitmap();
      auto* row = new QListWidgetItem(GetFileBaseName(item), list_);
      row->setData(Qt::UserRole, item);
      if (!picture.isNull()) row->setIcon(QIcon(QPixmap::fromImage(picture)));
      if (item.compare(MakePathRelative(request.current), Qt::CaseInsensitive) == 0)
        list_->setCurrentItem(row);
      previews_.push_back(std::move(preview));
    }
    if (!list_->currentItem()) list_->clearSelection();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(560, 420);
  }
  // The selected item; none when the user selected nothing.
  QString Chosen() const {
    const QList<QListWidgetItem*> rows = list_->selectedItems();
    return rows.isEmpty() ? QString() : rows.front()->data(Qt::UserRole).toString();
  }

 private:
  QListWidget* list_ = nullptr;
  std::vector<PreviewBitmap> previews_;
};

}  // namespace

PickerDialogs::~PickerDialogs() = default;

bool PickerDialogs::ChooseColor(QWidget* parent, uint32_t initialArgb, uint32_t& chosenArgb) {
  QColor chosen;
  if (!RunColorDialog(parent, ColorOfArgb(initialArgb), chosen)) return false;
  chosenArgb = OpaqueArgbOf(chosen);
  return true;
}

bool PickerDialogs::BrowseLibrary(QWidget* parent, const LibraryBrowseRequest& request,
                                  QString& chosen) {
  LibraryStandIn dialog(parent, request);
  if (dialog.exec() != QDialog::Accepted) return false;
  chosen = dialog.Chosen();
  return !chosen.isEmpty();
}

bool PickerDialogs::EditGradient(QWidget* parent, const QString& material, QString& edited) {
  GradientStandIn dialog(parent, ParseTextureKey(material));
  if (dialog.exec() != QDialog::Accepted) return false;
  edited = FormatTextureKey(dialog.Key());
  return true;
}

bool PickerDialogs::EditBrightness(QWidget* parent, const QString& material, QString& edited) {
  BrightnessStandIn dialog(parent, ParseTextureKey(material));
  if (dialog.exec() != QDialog::Accepted) return false;
  edited = FormatTextureKey(dialog.Key());
  return true;
}

bool PickerDialogs::EditLineStyle(QWidget* parent, const ViewMaterial::LineStyle& style,
                                  bool typeNone, ViewMaterial::LineStyle& edited) {
  LineStyleStandIn dialog(parent, style, typeNone);
  if (dialog.exec() != QDialog::Accepted) return false;
  edited = dialog.Style();
  return true;
}

QString PickerDialogs::EditPicture(const QString& picture, bool symbol) {
  return EditFunction() ? EditFunction()(picture, symbol) : QString();
}

PickerDialogs* GetPickerDialogs() {
  PickerDialogs* dialogs = Registered();
  return dialogs ? dialogs : &DefaultDialogs();
}

PickerDialogs* SetPickerDialogs(PickerDialogs* dialogs) {
  PickerDialogs* previous = Registered();
  Registered() = dialogs;
  return previous;
}

void SetPictureEditFunction(PictureEditFunction edit) { EditFunction() = std::move(edit); }

QStringList ListLibraryItems(const LibraryBrowseRequest& request) {
  QStringList found;
  SuperFileMgr* files = GetSuperFileMgr();
  if (!files) return found;
  const QStringList folders = request.folders.isEmpty() ? QStringList{QString()} : request.folders;
  for (const QString& folder : folders) files->ListFilesOfTypes(request.kinds, folder, found);
  QStringList items;
  for (const QString& path : found) {
    const QString item = MakePathRelative(path);
    const bool seen = std::any_of(items.begin(), items.end(), [&item](const QString& other) {
      return other.compare(item, Qt::CaseInsensitive) == 0;
    });
    if (!seen) items.append(item);
  }
  std::sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return items;
}
