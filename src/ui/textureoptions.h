#pragma once
// The material options button: a small toggle beside a material preview
// that drops down the material menu: choose another material, switch
// between a picture, a solid colour and a gradient, edit the colour and
// brightness of a picture, hand the picture to the picture editor, and copy
// and paste the material.
//
// Materials are texture-key texts (ParseTextureKey, FormatTextureKey): a
// picture name, optionally with its colour adjustment, a solid colour or a
// gradient. The button reads and writes the material of its host (the
// texture and symbol pickers of the panels, dialogs that show a material)
// through MaterialTextHost, so that any owner can hold it.
//
// On the clipboard a material travels as its text under the scene's
// material format (WriteClipboardMaterial); what is read back is checked
// there for its size, and here for its kind and that it is not empty.

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "ui/optionsmenubutton.h"

// The owner of a material that an options button edits.
class MaterialTextHost {
 public:
  virtual ~MaterialTextHost();
  // The material shown now.
  virtual QString GetMaterialText() = 0;
  // The user chose a new material.
  virtual void SetMaterialText(const QString& text) = 0;
};

// The clipboard offers a material that may be pasted: any kind with
// allowGradient, else anything but a gradient.
bool ClipboardHasPastableMaterial(bool allowGradient);

class TextureOptionsButton : public OptionsMenuButton {
 public:
  // What the menu offers.
  enum Mode : int {
    kPictureOrColour = 0,  // picture or solid colour
    kAnyKind = 1,          // picture, solid colour or gradient
    kPictureOnly = 2,
    kSymbolPicture = 3,  // picture only, the browser also lists plan symbols
  };
  // The inner toggle and the menu's command ids.
  static constexpr int kToggleId = 106;
  static constexpr int kPicture = 100;
  static constexpr int kSolidColour = 101;
  static constexpr int kGradient = 102;
  static constexpr int kEditColour = 103;
  static constexpr int kEditPicture = 104;
  static constexpr int kChange = 105;
  static constexpr int kCopy = 108;
  static constexpr int kPaste = 109;

  // browserOptions: the comma-separated data folders the browser lists;
  // label: the browser's category text; context: the owning type's class
  // id; mode: a Mode.
  TextureOptionsButton(const QString& browserOptions, const QString& label, intptr_t context,
                       int mode);
  ~TextureOptionsButton() override;

  // Makes the button a visible child of the parent in the rectangle with
  // the control id, with the toggle over all of it; the host is asked for
  // and told the material. Without a parent the fatal path ("Error creating
  // TextureOptionsButton window") and false.
  bool Create(QWidget* parent, const QRect& rect, int id, MaterialTextHost* host);

  int GetId() const { return id_; }
  int GetMode() const { return mode_; }
  const QStringList& GetBrowserOptions() const { return browserOptions_; }

  // The menu for the host's material now.
  std::vector<MenuItem> MenuItems() override;
  void RunCommand(int command) override;

 private:
  void Send(const QString& text);
  // The picture lies in the program's own data (not to be edited).
  static bool IsProgramData(const QString& picture);

  QStringList browserOptions_;
  QString label_;
  intptr_t context_ = 0;
  int mode_ = kPictureOrColour;
  int id_ = 0;
  MaterialTextHost* host_ = nullptr;
};
