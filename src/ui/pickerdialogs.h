#pragma once
// The modal choices behind the pickers and the material and model option
// buttons: the colour dialog, the content library browser, the gradient and
// brightness editors of a material, the line-style dialog and the hand-off
// of a picture to the picture editor. The controls ask the registered
// PickerDialogs; the default one opens the program's dialogs (the library
// browser is ArtBrowser, ui/artbrowser.h), and tests register a fake that
// answers at once.
//
// Every choice answers false (or an empty text) when the user cancelled:
// the caller then changes nothing.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/viewmaterial.h"

class QWidget;

// What the library browser is opened on.
struct LibraryBrowseRequest {
  // The item kinds listed (FileKind values: 0 pictures, 2 models, 8 styles,
  // 12 plan symbols).
  std::vector<int> kinds;
  // The item shown now (selected when listed).
  QString current;
  // The data folders listed (stored form); empty: the whole data folder.
  QStringList folders;
  // The category text, and the number of the place the browser is opened
  // from (the browser remembers its last category and search per number).
  QString category;
  intptr_t context = 0;
  // The browser's title (the picker's label).
  QString label;
};

class PickerDialogs {
 public:
  virtual ~PickerDialogs();

  // The colour dialog (full, with the 16 custom colours of the settings,
  // which are stored back on OK) starting at the ARGB colour; on OK the
  // chosen colour with alpha 255.
  virtual bool ChooseColor(QWidget* parent, uint32_t initialArgb, uint32_t& chosenArgb);
  // The library browser (ArtBrowser) on the request's kinds, current item,
  // folders, label and context; on OK the chosen item (stored form).
  virtual bool BrowseLibrary(QWidget* parent, const LibraryBrowseRequest& request, QString& chosen);
  // The gradient editor on a gradient material text; on OK the edited text.
  virtual bool EditGradient(QWidget* parent, const QString& material, QString& edited);
  // The colour and brightness editor on a material text; on OK the edited
  // text.
  virtual bool EditBrightness(QWidget* parent, const QString& material, QString& edited);
  // The line-style dialog starting from the style (a type or corner of -1,
  // a width of -1 or a colour of 0 shows as mixed); with typeNone clear
  // its types start at 1 (a line is always drawn). On OK the edited style.
  virtual bool EditLineStyle(QWidget* parent, const ViewMaterial::LineStyle& style, bool typeNone,
                             ViewMaterial::LineStyle& edited);
  // Hands the picture to the picture editor; the path of the edited copy,
  // or an empty text (nothing edited, or no editor hand-off registered).
  virtual QString EditPicture(const QString& picture, bool symbol);
};

// The registered dialogs; never null (the default ones without a
// registration).
PickerDialogs* GetPickerDialogs();
// Registers the dialogs (null restores the default) and answers the
// previous registration.
PickerDialogs* SetPickerDialogs(PickerDialogs* dialogs);

// How the default dialogs reach the picture editor: the main window
// registers its hand-off (picture, symbol) -> edited copy at start-up.
using PictureEditFunction = std::function<QString(const QString& picture, bool symbol)>;
void SetPictureEditFunction(PictureEditFunction edit);

// The items of the kinds in the folders (every data location, through the
// file managers), in stored form, without repeats, sorted without regard
// to case.
QStringList ListLibraryItems(const LibraryBrowseRequest& request);
