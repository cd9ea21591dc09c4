#pragma once
// The 3D Design Wizard of the photo edition: a design made in the 3D
// designer (the design program configured at start-up, which takes the
// edit-design hand-over) comes into the photograph as one placed "3D
// Design". Three pages: a welcome, a page whose button runs the designer
// on a new design and waits for it, and a completion page whose Finish adds
// the design object to the scene as one undoable step.
//
// Page 2 owns the design file the designer wrote: a second run deletes the
// first file before it starts, and the page deletes its file when it goes
// (after Finish, which has copied the file's content into the object, or
// after Cancel).

#include <QString>
#include <functional>

#include "ui/modelwizards.h"

class Button;
class Static;

namespace designwiz {

inline constexpr int kWizardCommand = 8606;
inline constexpr int kHelpTopic = 294;
inline constexpr int kPictureId = 8597;
inline constexpr int kNameId = 8605;         // "3D Design Wizard"
inline constexpr int kEmptyDesignId = 9333;  // "The 3D design was empty ..."

// Where the new design goes: the centre of the lot on the ground, turned
// 16 degrees about x; its size comes from the design.
inline constexpr float kPlacementTilt = 16.0f;

// What the wizard needs of the program: the designer's display name (for
// the pages' texts) and the run of the designer on a new design (true with
// outCopy naming the file it wrote, which then belongs to the caller).
// Without a registration the application's designer is used.
struct DesignWizardHost {
  std::function<QString()> designerName;
  std::function<bool(QString& outCopy)> runDesigner;
};
// Registers the host (an empty one restores the application's) and returns
// the previous one.
DesignWizardHost SetDesignWizardHost(const DesignWizardHost& host);

QString DesignerName();

}  // namespace designwiz

class DesignWizPage1 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 8598;
  static constexpr int kIntroId = 8602;
  DesignWizPage1();

 protected:
  bool OnInitDialog() override;
};

class DesignWizPage2 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 8599;
  static constexpr int kRunId = 8601;
  static constexpr int kExplainId = 8603;
  static constexpr int kContinueId = 8604;
  DesignWizPage2();
  // Deletes the design file the page holds.
  ~DesignWizPage2() override;

  const QString& GetDesignFile() const { return designFile_; }
  Button* GetRunButton() const { return run_; }

  // Runs the designer on a new design (the run button).
  void OnRun();

  void OnEnter() override;
  // Next only with a design file.
  void SaveData() override;
  int Validate() override { return designFile_.isEmpty() ? -1 : 0; }

 protected:
  bool OnInitDialog() override;

 private:
  void DropDesignFile();

  QString designFile_;
  Button* run_ = nullptr;
};

class DesignWizPage3 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 8600;
  DesignWizPage3();
  // Adds the design of page 2 as a "3D Design" at the centre of the lot.
  bool Finish() override;

 protected:
  bool OnInitDialog() override;
};
