/*
 * Runs the modal choices of the pickers through a replaceable PickerDialogs object.
 * GetPickerDialogs returns the registered object or a shared default, whose methods run a dialog
 * and leave the output argument alone on cancel. Picture editing goes instead through a function
 * set with SetPictureEditFunction. ListLibraryItems opens no dialog and works straight on the file
 * manager.
 */
#include "ui/pickerdialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <algorithm>

#include "app/settings.h"
#include "core/filemgr.h"
#include "ui/artbrowser.h"
#include "ui/brightnessdlg.h"
#include "ui/gradientdlg.h"
#include "ui/linestyledlg.h"
#include "util/paths.h"

namespace {

PickerDialogs& DefaultDialogs() {
  static PickerDialogs dialogs;
  return dialogs;
}

// Returns a reference so that SetPickerDialogs can assign through it. The pointer is not owned:
// the registered object must outlive its registration.
PickerDialogs*& Registered() {
  static PickerDialogs* dialogs = nullptr;
  return dialogs;
}

PictureEditFunction& EditFunction() {
  static PictureEditFunction edit;
  return edit;
}

// ARGB 0xAARRGGBB <-> the colour dialog's colours.
QColor ColorOfArgb(uint32_t argb) { return QColor::fromRgb(QRgb(0xFF000000u | argb)); }
// Alpha is forced to 255 in both directions: 0x80336699 opens as 0xFF336699 and, if left
// unchanged, comes back as that.
uint32_t OpaqueArgbOf(const QColor& colour) { return 0xFF000000u | (colour.rgb() & 0x00FFFFFFu); }

// The settings keep the custom colours as 0x00BBGGRR.
QColor ColorOfColorRef(uint32_t ref) {
  // Red is the lowest byte, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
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
    // Qt keeps the custom colours in one static table for the whole program, so it is filled from
    // the settings before the dialog is built.
    for (int i = 0; i < Settings::kCustomColorCount; ++i)
      QColorDialog::setCustomColor(i, ColorOfColorRef(settings->customColors[i]));
  }
  QColorDialog dialog(initial, parent);
  // Qt's own dialog uses that table, while a native one may not, as on macOS.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // A cancel skips the write-back. Custom colours changed in the dialog are then overwritten from
  // the settings at the next opening.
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
  // Without folders the browser shows the whole data folder.
  const QStringList folders =
      request.folders.isEmpty() ? QStringList{QStringLiteral("data\\")} : request.folders;
  ArtBrowser browser(parent, request.kinds, request.current, folders, request.label,
                     static_cast<int>(request.context));
  if (browser.DoModal() != QDialog::Accepted) return false;
  chosen = browser.GetSelection();
  // Accepting with nothing selected counts as no choice.
  return !chosen.isEmpty();
}

bool PickerDialogs::EditGradient(QWidget* parent, const QString& material, QString& edited) {
  GradientDlg dialog(parent, material);
  // The output is written only after acceptance, so the caller's text survives a cancel. The
  // brightness and line-style editors keep the same rule.
  if (dialog.exec() != QDialog::Accepted) return false;
  edited = dialog.GetTextureKey();
  return true;
}

bool PickerDialogs::EditBrightness(QWidget* parent, const QString& material, QString& edited) {
  BrightnessDlg dialog(parent, material);
  if (dialog.exec() != QDialog::Accepted) return false;
  edited = dialog.GetTextureKey();
  return true;
}

bool PickerDialogs::EditLineStyle(QWidget* parent, const ViewMaterial::LineStyle& style,
                                  bool typeNone, ViewMaterial::LineStyle& edited) {
  LineStyleDlg dialog(parent, style, typeNone);
  if (dialog.exec() != QDialog::Accepted) return false;
  edited = dialog.GetLineStyle();
  return true;
}

QString PickerDialogs::EditPicture(const QString& picture, bool symbol) {
  // The test is needed because calling an empty std::function throws.
  return EditFunction() ? EditFunction()(picture, symbol) : QString();
}

PickerDialogs* GetPickerDialogs() {
  PickerDialogs* dialogs = Registered();
  return dialogs ? dialogs : &DefaultDialogs();
}

// Passing the returned pointer back undoes a temporary registration, even when it is null, since
// null selects the default.
PickerDialogs* SetPickerDialogs(PickerDialogs* dialogs) {
  PickerDialogs* previous = Registered();
  Registered() = dialogs;
  return previous;
}

// An empty function removes the hand-off, and EditPicture then answers with an empty text.
void SetPictureEditFunction(PictureEditFunction edit) { EditFunction() = std::move(edit); }

QStringList ListLibraryItems(const LibraryBrowseRequest& request) {
  QStringList found;
  SuperFileMgr* files = GetSuperFileMgr();
  if (!files) return found;
  // The loop needs at least one entry, or a request without folders would list nothing.
  const QStringList folders = request.folders.isEmpty() ? QStringList{QString()} : request.folders;
  for (const QString& folder : folders) files->ListFilesOfTypes(request.kinds, folder, found);
  QStringList items;
  for (const QString& path : found) {
    // Paths are made relative before the comparison, so one item found in two data locations can
    // count as a repeat.
    const QString item = MakePathRelative(path);
    const bool seen = std::any_of(items.begin(), items.end(), [&item](const QString& other) {
      return other.compare(item, Qt::CaseInsensitive) == 0;
    });
    // The first spelling found is kept: after "Oak.png", "oak.PNG" is dropped.
    if (!seen) items.append(item);
  }
  // No two items are equal under this comparison, so the order does not depend on the sort being
  // stable.
  std::sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return items;
}
