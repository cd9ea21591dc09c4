/*
 * Runs a list of pages inside one modal frame. DoModal calls Start, which builds the buttons and
 * shows the first page; a click then goes through OnButton to OnNext, OnBack, OnFinish or
 * OnCancel, which consult the pages' hooks before acting. Page changes go through ShowPage, which
 * builds a page on its first showing, hides the old one and sets shown_ on the new one.
 * CurrentPage finds the page by that mark. The first page has to be added before Start, which does
 * its work once.
 */
#include "ui/wizarddlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "ui/button.h"
#include "ui/textureimage.h"
#include "ui/tooltip.h"

namespace {

// The frame's layout in pixels: the page area, then the button row.
constexpr int kPageWidth = 540;
constexpr int kPageHeight = 420;
constexpr int kMargin = 3;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 24;
// The row starts at 3 + 420 + 12 = 435, which makes the frame 435 + 24 + 10 = 469 pixels high.
constexpr int kButtonRowY = kMargin + kPageHeight + 12;
constexpr int kFrameWidth = kPageWidth + 2 * kMargin;
constexpr int kFrameHeight = kButtonRowY + kButtonHeight + 10;
// The button columns: Back, Next and Finish (one place), Cancel, Help.
constexpr int kBackX = 180;
constexpr int kNextX = kBackX + kButtonWidth + 2;
constexpr int kCancelX = kNextX + kButtonWidth + 10;
// The columns come to 180, 266, 360 and 454, so Help ends at 538 within the frame's width of 546.
constexpr int kHelpX = kCancelX + kButtonWidth + 10;
// The picture frame of the welcome and completion pages.
constexpr int kPictureWidth = 200;

bool IsEnterOrEscape(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Escape;
}

}  // namespace

// ---- WizardPage.

WizardPage::WizardPage(int pageId, bool hasPicture) : pageId_(pageId), hasPicture_(hasPicture) {
  // A page is built disabled and hidden; the frame shows it.
  setEnabled(false);
  hide();
}

WizardPage::~WizardPage() = default;

bool WizardPage::CreatePage() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 5, 8, 5);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("title"));
  title_->setProperty("controlId", kTitleId);
  layout->addWidget(title_);
  auto* row = new QHBoxLayout();
  layout->addLayout(row, 1);
  if (hasPicture_) {
    pictureFrame_ = new QGroupBox(this);
    pictureFrame_->setProperty("controlId", kPictureFrameId);
    pictureFrame_->setFixedWidth(kPictureWidth);
    row->addWidget(pictureFrame_);
  }
  content_ = new QGroupBox(this);
  content_->setProperty("controlId", kContentFrameId);
  contentLayout_ = new QVBoxLayout(content_);
  row->addWidget(content_, 1);
  // This comes last because AddText needs content_ and contentLayout_. A false from it makes
  // BuildPage delete the controls made above.
  return OnInitDialog();
}

bool WizardPage::InitPage() {
  // BuildPage sets wizard_ before this call; without a frame there is no font, colour or picture
  // to take, and that is no failure.
  if (wizard_ == nullptr) return true;
  if (title_) {
    title_->setFont(wizard_->TitleFont());
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, wizard_->TitleColour());
    title_->setPalette(palette);
  }
  if (pictureFrame_ && wizard_->GetPictureId() != 0) {
    // The picture fills the frame's inside; the frame is not laid out
    // yet, so a layout keeps the picture at its size.
    picture_ = new TextureImage(0, false, false, 0, false);
    const QRect inside = pictureFrame_->contentsRect().adjusted(4, 4, -4, -4);
    if (picture_->Create(pictureFrame_, inside, -1)) {
      auto* fill = new QVBoxLayout(pictureFrame_);
      fill->setContentsMargins(4, 4, 4, 4);
      fill->addWidget(picture_);
      picture_->SetResourceImage(wizard_->GetPictureId());
    }
  }
  return true;
}

void WizardPage::SetTitleText(const QString& text) {
  if (title_) title_->setText(text);
}

// Usable from OnInitDialog on, when the content frame and its layout exist. The label is a child
// of the frame and is deleted with it.
QLabel* WizardPage::AddText(const QString& text) {
  auto* label = new QLabel(text, content_);
  label->setWordWrap(true);
  contentLayout_->addWidget(label);
  return label;
}

void WizardPage::keyPressEvent(QKeyEvent* event) {
  // Enter or Escape inside a page never closes it.
  if (IsEnterOrEscape(event)) {
    // An ignored key would travel on to the parent widgets and reach the dialog, where Escape
    // means Cancel.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---- WizardDialog.

WizardDialog::WizardDialog(int templateId, QWidget* parent, int helpId, int pictureId)
    : BaseDialog(parent, helpId), pictureId_(pictureId) {
  Q_UNUSED(templateId);
  setModal(true);
  setWindowTitle(QStringLiteral("Wizard"));
  setFixedSize(kFrameWidth, kFrameHeight);
  titleFont_ = QFont(QStringLiteral("Trebuchet MS"));
  titleFont_.setPixelSize(18);
  titleFont_.setBold(true);
  titleFont_.setItalic(true);
  pageArea_ = new QWidget(this);
  pageArea_->setGeometry(kMargin, kMargin, kPageWidth, kPageHeight);
}

WizardDialog::~WizardDialog() {
  // The pages belong to whoever built the wizard: they leave the frame
  // before it goes.
  for (const QPointer<WizardPage>& page : pages_) {
    // A widget deletes its children when it is destroyed, so a page still inside pageArea_ would
    // be deleted here although its owner also destroys it. Pages never built, or put back after a
    // failed build, have another parent and are left alone.
    if (page && page->parentWidget() == pageArea_) page->setParent(nullptr);
  }
}

QColor WizardDialog::TitleColour() const { return QColor(0, 0, 128); }

void WizardDialog::AddPage(WizardPage& page, int pageId) {
  page.SetPageId(pageId);
  // A page destroyed early turns null but keeps its slot, so the positions of the others do not
  // shift and loops over the list must test for null.
  pages_.emplace_back(&page);
}

WizardPage* WizardDialog::GetPage(int index) const {
  // OnNext on the last page and OnBack on the first ask for a position just outside the list and
  // rely on the null.
  if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

WizardPage* WizardDialog::FindPage(int pageId) const {
  for (WizardPage* page : pages_) {
    if (page && page->GetPageId() == pageId) return page;
  }
  return nullptr;
}

WizardPage* WizardDialog::CurrentPage() const {
  for (WizardPage* page : pages_) {
    if (page && page->shown_) return page;
  }
  return nullptr;
}

int WizardDialog::IndexOf(const WizardPage* page) const {
  for (size_t i = 0; i < pages_.size(); ++i) {
    // The null test keeps a null argument from matching the slot of a page that went; OnCancel
    // passes null when no page is shown and expects -1.
    if (page != nullptr && pages_[i].data() == page) return static_cast<int>(i);
  }
  return -1;
}

Button* WizardDialog::GetButton(int id) const {
  switch (id) {
    case kBackId: return back_;
    case kNextId: return next_;
    case kFinishId: return finish_;
    case kCancelId: return cancel_;
    case kHelpId: return help_;
    default: return nullptr;
  }
}

void WizardDialog::SetButton(int id, bool enabled, bool visible) {
  if (Button* button = GetButton(id)) {
    button->setEnabled(enabled);
    button->setVisible(visible);
  }
}

WizardDialog::ButtonStates WizardDialog::SaveButtons() const {
  ButtonStates states;
  const int ids[3] = {kBackId, kNextId, kFinishId};
  for (int i = 0; i < 3; ++i) {
    if (Button* button = GetButton(ids[i])) {
      // isHidden tells the button's own state; isVisible would also be false while the frame
      // itself is not on screen.
      states[i] = {button->isEnabled(), !button->isHidden()};
    }
  }
  return states;
}

void WizardDialog::RestoreButtons(const ButtonStates& states) {
  // The order must match SaveButtons, since the states are stored by position and not by id.
  const int ids[3] = {kBackId, kNextId, kFinishId};
  for (int i = 0; i < 3; ++i) SetButton(ids[i], states[i].first, states[i].second);
}

// Holds until the next change of page, where OnNext and OnBack set the button anew before the
// target's OnEnter runs.
void WizardDialog::EnableNext(bool on) {
  if (next_) next_->setEnabled(on);
}

bool WizardDialog::AskYesNo(int stringId) {
  platform::MessageBoxRequest request;
  request.text = platform::LoadString(stringId);
  request.caption = windowTitle();
  request.type = platform::kMbYesNo | platform::kMbIconQuestion;
  request.owner = this;
  // Any answer other than Yes counts as No.
  return platform::ShowMessageBox(request) == platform::kIdYes;
}

bool WizardDialog::ConfirmCancel(int stringId) {
  if (!AskYesNo(stringId)) return false;
  done(kCancelId);
  return true;
}

void WizardDialog::Start() {
  // A DoModal after a direct Start neither builds a second set of buttons nor goes back to the
  // first page.
  if (started_) return;
  started_ = true;
  auto make = [this](Button*& button, int id, int x, const QString& caption) {
    button = new Button();
    button->Create(this, QRect(x, kButtonRowY, kButtonWidth, kButtonHeight), id, caption);
    button->SetCommandSink([this](int clicked) { OnButton(clicked); });
  };
  make(back_, kBackId, kBackX, QStringLiteral("< Back"));
  make(next_, kNextId, kNextX, QStringLiteral("Next >"));
  // Finish lies exactly over Next, so the two must not be shown together.
  make(finish_, kFinishId, kNextX, QStringLiteral("Finish"));
  make(cancel_, kCancelId, kCancelX, QStringLiteral("Cancel"));
  make(help_, kHelpId, kHelpX, QStringLiteral("Help"));
  ShowFirstPage();
}

int WizardDialog::DoModal() {
  Start();
  return exec();
}

void WizardDialog::OnButton(int id) {
  switch (id) {
    case kBackId: OnBack(); break;
    case kNextId: OnNext(); break;
    case kFinishId: OnFinish(); break;
    case kCancelId: OnCancel(); break;
    case kHelpId: ShowHelp(); break;
    default: break;
  }
}

void WizardDialog::keyPressEvent(QKeyEvent* event) {
  // Enter never ends the wizard; F1 is the help and Escape is Cancel
  // (through reject), as in every dialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  BaseDialog::keyPressEvent(event);
}

void WizardDialog::ShowFirstPage() {
  if (pages_.empty() || pages_.front() == nullptr) return;
  if (!ShowPage(*pages_.front())) return;
  SetButton(kBackId, false, true);
  // One page gets Finish and no Next; with two or more it is the reverse.
  const bool single = pages_.size() < 2;
  SetButton(kFinishId, single, single);
  SetButton(kNextId, !single, !single);
}

void WizardDialog::HideCurrentPage() {
  WizardPage* page = CurrentPage();
  if (page == nullptr) return;
  // The hook runs while the page is still visible and current, so it can read its controls and
  // CurrentPage still returns it.
  page->OnLeave();
  page->hide();
  page->shown_ = false;
}

bool WizardDialog::BuildPage(WizardPage& page) {
  QWidget* const parent = page.parentWidget();
  // Remembers the children the page already had, so that a failed build deletes just those added
  // by this attempt.
  const QObjectList before = page.children();
  page.setParent(pageArea_);
  if (page.CreatePage()) {
    page.created_ = true;
    // Set after CreatePage and before InitPage: GetWizard is still null in OnInitDialog, while
    // InitPage can take the font, colour and picture from the frame.
    page.wizard_ = this;
    if (page.InitPage()) return true;
  }
  // What this attempt built goes, and the page goes back where it was:
  // its next showing builds it afresh, once.
  std::vector<QPointer<QObject>> built;
  for (QObject* child : page.children()) {
    if (!before.contains(child)) built.emplace_back(child);
  }
  for (const QPointer<QObject>& child : built) delete child.data();
  // These pointed at the controls just deleted. With created_ false as well, the next ShowPage
  // calls BuildPage again.
  page.title_ = nullptr;
  page.pictureFrame_ = nullptr;
  page.content_ = nullptr;
  page.contentLayout_ = nullptr;
  page.picture_ = nullptr;
  page.created_ = false;
  page.wizard_ = nullptr;
  page.setParent(parent);
  page.setEnabled(false);
  page.hide();
  return false;
}

bool WizardDialog::ShowPage(WizardPage& page) {
  // Building comes before the old page is hidden, so a failure leaves that page on screen without
  // a call to its OnLeave.
  if (!page.created_ && !BuildPage(page)) return false;
  HideCurrentPage();
  page.setGeometry(0, 0, kPageWidth, kPageHeight);
  page.setEnabled(true);
  page.show();
  page.update();
  // The old page's mark is already cleared and this one's is not yet set, so CurrentPage returns
  // null during OnEnter, and OnNext or OnBack called from there would do nothing.
  page.OnEnter();
  setFocus();
  page.shown_ = true;
  return true;
}

void WizardDialog::OnNext() {
  WizardPage* current = CurrentPage();
  if (current == nullptr) return;
  const int answer = current->Validate();
  if (answer == -1) return;
  WizardPage* target = nullptr;
  if (answer == 0) {
    // From position 1 this asks for position 2; on the last page the index equals the list's size
    // and the null target ends the move.
    const int index = IndexOf(current);
    target = GetPage(index + 1);
  } else {
    target = FindPage(answer);
  }
  if (target == nullptr) return;
  // The buttons are set for the target before it shows, so that its
  // OnEnter may change them (a page that refuses Next until it is filled
  // in); a target that fails to build leaves the frame as it was.
  const ButtonStates before = SaveButtons();
  // Being last depends on the place in the list, not on the route: with three pages, a redirect
  // from the first straight to the third also shows Finish.
  const bool last = target == pages_.back();
  SetButton(kNextId, !last, !last);
  SetButton(kFinishId, last, last);
  SetButton(kBackId, true, true);
  if (!ShowPage(*target)) RestoreButtons(before);
}

void WizardDialog::OnBack() {
  WizardPage* current = CurrentPage();
  if (current == nullptr) return;
  const int answer = current->GetPrevPageId();
  if (answer == -1) return;
  // On the first page, 0 - 1 = -1 gives no page and nothing happens.
  WizardPage* target = answer == 0 ? GetPage(IndexOf(current) - 1) : FindPage(answer);
  if (target == nullptr) return;
  const ButtonStates before = SaveButtons();
  if (target == pages_.front()) SetButton(kBackId, false, true);
  // Next comes back enabled even if the page being left had switched it off; the target's OnEnter
  // can switch it off again.
  SetButton(kNextId, true, true);
  SetButton(kFinishId, false, false);
  if (!ShowPage(*target)) RestoreButtons(before);
}

void WizardDialog::OnFinish() {
  // The page stays shown, but its OnLeave runs so that it can keep its values before the Finish
  // hooks use them.
  if (WizardPage* current = CurrentPage()) current->OnLeave();
  for (WizardPage* page : pages_) {
    // The hooks run in list order up to the first refusal. Pages before it have then already
    // finished and are called again at the next click, so a Finish hook has to bear repeating.
    if (page && page->created_ && !page->Finish()) return;
  }
  done(kFinishId);
}

void WizardDialog::OnCancel() {
  for (WizardPage* page : pages_) {
    // One veto is enough, and it comes before the user is asked anything.
    if (page && page->created_ && !page->CanCancel()) return;
  }
  const int position = IndexOf(CurrentPage());
  // On the first page (or with none shown) the wizard closes at once.
  if (position > 0 && !AskYesNo(kConfirmCancelId)) return;
  done(kCancelId);
}
