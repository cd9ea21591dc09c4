/*
 * Leads the user through making a design in a separate designer and puts the result into the scene
 * as a PhotoDesign object. The second page holds the shared state: OnRun stores the path of the
 * written file, which opens Next, and the third page's Finish fetches it through the wizard by
 * page index. The designer's name and run come from a replaceable process-wide host, with the
 * application's own as the fallback. Page 2 must still exist when Finish runs, because its
 * destructor deletes the file.
 */
#include "ui/designwiz.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>
#include <vector>

#include "app/app.h"
#include "app/childprograms.h"
#include "core/commandhistory.h"
#include "core/control.h"
#include "core/controltable.h"
#include "core/objectcmds.h"
#include "core/scene.h"
#include "objects/terrain/terrain.h"
#include "platform/stringtable.h"
#include "render/environment/photodesign.h"
#include "ui/button.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/wizardpages.h"

namespace designwiz_detail {

// Both functions of the host start out empty, which is what makes DesignerName and OnRun fall back
// to the application.
designwiz::DesignWizardHost& Host() {
  static designwiz::DesignWizardHost host;
  return host;
}

// The page texts with every "%s" replaced by the designer's name.
QString WithDesigner(const QString& text) {
  // QString::replace works in place, so the constant argument is copied first.
  QString out = text;
  return out.replace(QStringLiteral("%s"), designwiz::DesignerName());
}

// A paragraph of the content frame under its control id.
Static* AddStatic(QWidget* parent, QLayout* layout, int id, const QString& text) {
  auto* label = new Static(false, false, true);
  // The rectangle is only a starting size, since the layout places the label later; the minimum
  // height is what keeps 40 pixels. A label that fails to create is deleted, and the pages take
  // the null as a failed initialisation.
  if (!label->Create(parent, QRect(0, 0, 300, 40), id, text)) {
    delete label;
    return nullptr;
  }
  label->setMinimumHeight(40);
  layout->addWidget(label);
  return label;
}

// Keeps the wait cursor for the life of the object.
class DesignWizWaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
  // covers every return of Finish, and copying is barred because a copy would restore twice.
  DesignWizWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~DesignWizWaitCursor() { QApplication::restoreOverrideCursor(); }
  DesignWizWaitCursor(const DesignWizWaitCursor&) = delete;
  DesignWizWaitCursor& operator=(const DesignWizWaitCursor&) = delete;
};

}  // namespace designwiz_detail

namespace dwd = designwiz_detail;

namespace designwiz {

DesignWizardHost SetDesignWizardHost(const DesignWizardHost& host) {
  DesignWizardHost previous = dwd::Host();
  dwd::Host() = host;
  return previous;
}

// The host is asked anew at each call. With neither a host name nor an application the result is
// empty, and "Run %s" becomes "Run ".
QString DesignerName() {
  if (dwd::Host().designerName) return dwd::Host().designerName();
  const App* app = App::Get();
  return app ? app->Designer().name : QString();
}

}  // namespace designwiz

// ---- Welcome.

DesignWizPage1::DesignWizPage1() : NamedWizPage(kTemplateId, true, designwiz::kNameId) {}

bool DesignWizPage1::OnInitDialog() {
  SetTitleText(QStringLiteral("Welcome to the 3D Design Wizard"));
  if (!dwd::AddStatic(GetContentFrame(), ContentLayout(), kIntroId,
                      dwd::WithDesigner(QStringLiteral(
                          "This wizard will help you import a 3D design created using %s.\n\n"
                          "For example, you could use it to import a custom deck, complete "
                          "with furniture and other objects."))))
    return false;
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To get started, click Next."));
  return true;
}

// ---- Running the designer.

DesignWizPage2::DesignWizPage2() : NamedWizPage(kTemplateId, false, designwiz::kNameId) {}

DesignWizPage2::~DesignWizPage2() { DropDesignFile(); }

// File and name go together, because an empty designFile_ is how Next, Validate and Finish know
// there is no design. With nothing held the call does nothing, so it can be repeated freely.
void DesignWizPage2::DropDesignFile() {
  if (designFile_.isEmpty()) return;
  QFile::remove(designFile_);
  designFile_.clear();
}

bool DesignWizPage2::OnInitDialog() {
  SetTitleText(dwd::WithDesigner(QStringLiteral("Run %s")));
  if (!dwd::AddStatic(GetContentFrame(), ContentLayout(), kExplainId,
                      dwd::WithDesigner(QStringLiteral(
                          "Click the button below to run %s. From there you can create a design "
                          "from scratch or open an existing design as a starting point."))))
    return false;
  run_ = new Button();
  if (!run_->Create(GetContentFrame(), QRect(0, 0, 240, 24), kRunId,
                    dwd::WithDesigner(QStringLiteral("Run %s")))) {
    delete run_;
    // Reset so that GetRunButton can't return the deleted button.
    run_ = nullptr;
    return false;
  }
  run_->setFixedSize(240, 24);
  ContentLayout()->addWidget(run_, 0, Qt::AlignHCenter);
  // The sink keeps a bare pointer to the page, so the button must not be pressed after the page
  // has gone.
  run_->SetCommandSink([this](int) { OnRun(); });
  if (!dwd::AddStatic(GetContentFrame(), ContentLayout(), kContinueId,
                      dwd::WithDesigner(
                          QStringLiteral("This wizard will continue after you close %s."))))
    return false;
  ContentLayout()->addStretch(1);
  return true;
}

// The state of Next is set again on each entry: coming back to this page with a design in hand
// must leave Next open.
void DesignWizPage2::OnEnter() {
  NamedWizPage::OnEnter();
  SaveData();
}

// Nothing is stored here; the call only brings Next into line with designFile_, and it has to
// follow each change of that name.
void DesignWizPage2::SaveData() {
  if (WizardDialog* wizard = GetWizard()) wizard->EnableNext(!designFile_.isEmpty());
}

void DesignWizPage2::OnRun() {
  // A second run replaces the first design: its file goes first.
  DropDesignFile();
  // With the name just cleared, this closes Next for as long as the designer runs.
  SaveData();
  QString copy;
  bool ran = false;
  if (dwd::Host().runDesigner) {
    ran = dwd::Host().runDesigner(copy);
  } else {
    ran = EditDesign(QString(), copy);
  }
  // A path that comes with a failed run is not taken over, so the page never owns or deletes that
  // file.
  if (ran && !copy.isEmpty()) designFile_ = copy;
  // QFileInfo gives size 0 for a file that doesn't exist, so a missing file counts as an empty
  // design.
  const bool empty = designFile_.isEmpty() || QFileInfo(designFile_).size() == 0;
  QPointer<WizardDialog> wizard = GetWizard();
  if (!ran || empty) {
    // The file is dropped before the question is asked, so either answer finds the page without a
    // design and with Next closed.
    DropDesignFile();
    SaveData();
    // Yes ends the wizard at once; No stays here for another run.
    if (wizard) wizard->ConfirmCancel(designwiz::kEmptyDesignId);
    return;
  }
  SaveData();
  // The wizard moves on by itself, as if Next had been pressed.
  if (wizard) {
    // The call is queued so that the button's handler returns before the page changes. The wizard
    // may be gone by then, hence the guarded pointer and the second test inside.
    QMetaObject::invokeMethod(
        wizard.data(),
        [wizard] {
          if (wizard) wizard->OnNext();
        },
        Qt::QueuedConnection);
  }
}

// ---- Completion.

DesignWizPage3::DesignWizPage3() : NamedWizPage(kTemplateId, true, designwiz::kNameId) {}

bool DesignWizPage3::OnInitDialog() {
  SetTitleText(QStringLiteral("Completing the 3D Design Wizard"));
  AddText(QStringLiteral("Your design is ready to be imported!"));
  AddText(QStringLiteral("To import your design, click Finish."));
  AddText(QStringLiteral(
      "Tip: Once your design has been imported, you can adjust the size, angles, and other "
      "properties to help it blend naturally with your background photo."));
  ContentLayout()->addStretch(1);
  return true;
}

// Returns true on each path, including those where a missing piece means that nothing is added.
bool DesignWizPage3::Finish() {
  dwd::DesignWizWaitCursor wait;
  WizardDialog* wizard = GetWizard();
  // Index 1 is the second page, counted from zero. The cast gives null if another kind of page
  // stands there.
  auto* run = wizard ? dynamic_cast<DesignWizPage2*>(wizard->GetPage(1)) : nullptr;
  Scene* scene = GetScene();
  ControlTable* table = ControlTable::Current();
  if (run == nullptr || run->GetDesignFile().isEmpty() || scene == nullptr || table == nullptr)
    return true;
  Control* control = table->CreateControl(PhotoDesign::kClassId);
  auto* design = dynamic_cast<PhotoDesign*>(control);
  if (design == nullptr) {
    // An object of another class is handed back to the table that made it.
    if (control != nullptr) table->DestroyControl(control);
    return true;
  }
  // A lot of 40 by 60 puts the design at (20, 0, 30). Without a terrain the lot stays zero and the
  // design goes to the origin.
  Point3 lot(0.0f, 0.0f, 0.0f);
  if (const auto* terrain = dynamic_cast<const Terrain*>(scene->GetTerrain()))
    lot = terrain->LotSize();
  // The centre of the lot on the ground; the design's own size; the usual
  // perspective; no shadow.
  design->Setup(run->GetDesignFile(), Point3(lot.x / 2.0f, 0.0f, lot.z / 2.0f),
                Point3(0.0f, 0.0f, 0.0f), Point3(designwiz::kPlacementTilt, 0.0f, 0.0f), true,
                false, 0.0f, Point2(0.0f, 0.0f));
  // Collected before the command runs, so the list shows the selection as the user left it.
  std::vector<Object*> selected;
  scene->CollectSelected(selected, true);
  const std::vector<Object*> added{design};
  ExecuteCmd(std::make_unique<PasteCmd>(selected, added, nullptr, designwiz::kNameId));
  return true;
}

// ---- Registration.

void RegisterDesignWizardPages() {
  // Each factory makes a new page per call and ignores the object, as these pages edit no existing
  // one. The names are the keys by which pages are looked up.
  wizardpages::RegisterPage(QStringLiteral("DesignWizPage1"),
                            [](Object*) { return std::make_unique<DesignWizPage1>(); });
  wizardpages::RegisterPage(QStringLiteral("DesignWizPage2"),
                            [](Object*) { return std::make_unique<DesignWizPage2>(); });
  wizardpages::RegisterPage(QStringLiteral("DesignWizPage3"),
                            [](Object*) { return std::make_unique<DesignWizPage3>(); });
}
