#pragma once
// The picture import wizard: a photograph or other picture copied into the
// content library as one of the picture types (materials for fences,
// hedges, height maps, overlays, pictures, pool parts, picture plants,
// ground fills, walls, rockeries, roofs, siding and terrain). The user
// picks the type, selects the picture (shown as a thumbnail), names the
// destination inside the type's library folder, describes the plant when
// the type is Plant, and finishes: the picture is converted into the
// destination file and becomes the type's default. A terrain picture may
// go onto the design's terrain at once.

#include <QString>

#include "ui/modelwizards.h"

class Button;
class Static;
class TextureImage;

namespace picturewiz {
inline constexpr int kWizardNameId = 6139;  // "Picture Import Wizard"
// The proposed destination's extension for a source: ".png" becomes
// ".tga", any other keeps its own.
QString ProposedExtension(const QString& source);
}  // namespace picturewiz

class PicWizPage1 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 4037;
  PicWizPage1();

 protected:
  bool OnInitDialog() override;
};

class PicWizPage2 : public LibraryTypePage {
 public:
  static constexpr int kTemplateId = 4038;
  PicWizPage2();
};

// The source picture, shown as a thumbnail.
class PicWizPage3 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 4039;
  static constexpr int kThumbnailId = 3211;
  static constexpr int kPathLabelId = 3213;
  static constexpr int kBrowseId = 3077;
  PicWizPage3();

  const QString& GetSource() const { return source_; }
  TextureImage* GetThumbnail() const { return thumbnail_; }
  Static* GetPathLabel() const { return pathLabel_; }

  // Takes the file as the source when it reads as a picture (shown in the
  // thumbnail); false, after the message, when it does not.
  bool SetSource(const QString& path);
  // Asks for a picture once; a file that is no picture is reported.
  void OnSelectPicture();

  void OnEnter() override;
  int GetPrevPageId() override { return 4038; }
  // Next only with a picture.
  int Validate() override;

 protected:
  bool OnInitDialog() override;

 private:
  // One file dialog: 1 a picture was taken, 0 a file that is no picture
  // (reported), -1 cancelled.
  int AskOnce();

  QString source_;
  TextureImage* thumbnail_ = nullptr;
  Static* pathLabel_ = nullptr;
  Button* browse_ = nullptr;
};

// The destination, proposed from the source picture's name.
class PicWizPage4 : public LibraryFilePage {
 public:
  static constexpr int kTemplateId = 2219;
  PicWizPage4();

 protected:
  void ProposeName() override;
};

class PicWizPage5 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 2220;
  PicWizPage5();
  int GetPrevPageId() override;
  // Converts the picture into the library; a terrain picture may become
  // the terrain's ground at once.
  bool Finish() override;

 protected:
  bool OnInitDialog() override;

 private:
  int Type() const;
};
