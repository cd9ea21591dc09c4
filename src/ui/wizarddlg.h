#pragma once
// The wizard frame: one modal dialog that shows one page at a time and
// moves between them with Back and Next until Finish or Cancel. The frame
// knows nothing of a wizard's content; the pages do all the work through
// their hooks: a page fills itself when it is shown, keeps its values when
// it is left, refuses or redirects Next and Back, may veto Cancel, and
// builds the wizard's result in Finish.
//
// A page is created (its controls built, InitPage run) on its first
// showing and never destroyed by the frame; a page never shown gets no
// hooks at all and is skipped by Finish and Cancel. A page that cannot be
// built (CreatePage or InitPage fails) loses what was built of it and is
// not shown: the frame stays on its page with its buttons, and the next
// showing builds the page afresh. Back is disabled on the
// first page; exactly one of Next and Finish shows, Finish only on the
// last page of the list (or the only page). Enter and Escape inside a page
// do nothing; Escape and the close box on the frame are Cancel, which asks
// for confirmation on every page but the first.

#include <QPointer>
#include <QString>
#include <array>
#include <utility>
#include <vector>

#include "ui/entrydlgs.h"

class Button;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class TextureImage;
class WizardDialog;

class WizardPage : public QWidget {
 public:
  // Control ids of a page.
  static constexpr int kTitleId = 3348;
  static constexpr int kPictureFrameId = 3212;
  static constexpr int kContentFrameId = 3166;

  // The page's template id; hasPicture: the welcome and completion pages'
  // frame with the wizard's picture beside the content.
  WizardPage(int pageId, bool hasPicture);
  ~WizardPage() override;

  int GetPageId() const { return pageId_; }
  void SetPageId(int id) { pageId_ = id; }
  WizardDialog* GetWizard() const { return wizard_; }
  bool IsCreated() const { return created_; }
  bool IsShownPage() const { return shown_; }

  // ---- The hooks, with their defaults.

  // Once, right after the page's controls are built, before the first
  // showing: the title takes the wizard's title font and colour, the
  // picture frame the wizard's picture. False: the page is not shown.
  virtual bool InitPage();
  // The page is about to be hidden.
  virtual void OnLeave() {}
  // The page has just been shown (at every showing).
  virtual void OnEnter() {}
  // False vetoes Cancel.
  virtual bool CanCancel() { return true; }
  // Where Back goes: -1 stay, 0 the previous page in the list, otherwise
  // the page with that id.
  virtual int GetPrevPageId() { return 0; }
  // Where Next goes, asked before leaving: -1 stay (input refused), 0 the
  // next page in the list, otherwise the page with that id.
  virtual int Validate() { return 0; }
  // Builds the wizard's result; false keeps the wizard open.
  virtual bool Finish() { return true; }
  // Takes the controls' values into the page's members.
  virtual void SaveData() {}

  QLabel* GetTitle() const { return title_; }
  QGroupBox* GetContentFrame() const { return content_; }
  QGroupBox* GetPictureFrame() const { return pictureFrame_; }
  TextureImage* GetPicture() const { return picture_; }

 protected:
  // Builds the page's controls: the title and the frames, then
  // OnInitDialog. False when the page cannot be built.
  bool CreatePage();
  // The page's own controls (called once by CreatePage); the default adds
  // nothing.
  virtual bool OnInitDialog() { return true; }
  // Helpers of the page templates: the title and a paragraph of the
  // content frame.
  void SetTitleText(const QString& text);
  QLabel* AddText(const QString& text);
  QVBoxLayout* ContentLayout() const { return contentLayout_; }

  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class WizardDialog;

  int pageId_ = 0;
  bool hasPicture_ = false;
  bool created_ = false;
  bool shown_ = false;
  WizardDialog* wizard_ = nullptr;
  QLabel* title_ = nullptr;
  QGroupBox* pictureFrame_ = nullptr;
  QGroupBox* content_ = nullptr;
  QVBoxLayout* contentLayout_ = nullptr;
  TextureImage* picture_ = nullptr;
};

// The dialog base gives the frame the dialogs' colours and font and its
// help topic: the Help button and F1 open it.
class WizardDialog : public BaseDialog {
 public:
  static constexpr int kTemplateId = 4067;
  // Button ids; Finish is also the code Finish ends with.
  static constexpr int kBackId = 3345;
  static constexpr int kFinishId = 3346;
  static constexpr int kNextId = 3347;
  static constexpr int kCancelId = 2;
  static constexpr int kHelpId = 9;
  // "Are you sure you want to cancel the wizard?"
  static constexpr int kConfirmCancelId = 6168;

  // The frame over the template with the parent, the help topic its Help
  // button opens and the bitmap resource of the pages' picture (0: none).
  WizardDialog(int templateId, QWidget* parent, int helpId, int pictureId);
  ~WizardDialog() override;

  // Appends the page (not owned) and gives it the id.
  void AddPage(WizardPage& page, int pageId);
  // The page at the position in the list, or null.
  WizardPage* GetPage(int index) const;
  // The first page with the id, or null.
  WizardPage* FindPage(int pageId) const;
  // The current page, or null.
  WizardPage* CurrentPage() const;
  int GetPictureId() const { return pictureId_; }
  void EnableNext(bool on);
  // Asks the string with Yes and No; Yes ends the wizard at once with
  // Cancel (no page is asked) and answers true.
  bool ConfirmCancel(int stringId);

  // Shows the first page and runs the frame; kFinishId when ended by
  // Finish, kCancelId when cancelled.
  int DoModal();
  // Builds the buttons and shows the first page; DoModal calls it.
  void Start();

  // The buttons' work.
  void OnBack();
  void OnNext();
  void OnFinish();
  void OnCancel();
  // Enter never ends the wizard; Escape and the close box are Cancel.
  void accept() override {}
  void reject() override { OnCancel(); }

  Button* GetButton(int id) const;
  // The pages' title font and colour.
  const QFont& TitleFont() const { return titleFont_; }
  QColor TitleColour() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowFirstPage();
  void HideCurrentPage();
  // Builds the page's controls in the frame and runs InitPage; on failure
  // the page is left as it was before.
  bool BuildPage(WizardPage& page);
  bool ShowPage(WizardPage& page);
  void SetButton(int id, bool enabled, bool visible);
  // Back, Next and Finish: enabled and shown.
  using ButtonStates = std::array<std::pair<bool, bool>, 3>;
  ButtonStates SaveButtons() const;
  void RestoreButtons(const ButtonStates& states);
  int IndexOf(const WizardPage* page) const;
  void OnButton(int id);
  bool AskYesNo(int stringId);

  // The pages are not owned, and may go before or after the frame: a
  // page that went is null here.
  std::vector<QPointer<WizardPage>> pages_;
  int pictureId_ = 0;
  bool started_ = false;
  QFont titleFont_;
  Button* back_ = nullptr;
  Button* next_ = nullptr;
  Button* finish_ = nullptr;
  Button* cancel_ = nullptr;
  Button* help_ = nullptr;
  QWidget* pageArea_ = nullptr;
};
