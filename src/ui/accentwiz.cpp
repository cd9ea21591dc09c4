#include "ui/accentwiz.h"

#include <QApplication>
#include <QGroupBox>
#include <QVBoxLayout>
#include <memory>

#include "app/view.h"
#include "app/wizardlaunch.h"
#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/object.h"
#include "core/objectcmds.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "core/sceneobjectlist.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "objects/terrain/terrain.h"
#include "platform/stringtable.h"
#include "ui/previewwnd.h"

namespace accentwiz {

namespace {

// The wait cursor for the length of a step.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The lot: the terrain's size in x, y and z (none without a terrain).
Point3 LotExtent(Scene& scene) {
  if (auto* terrain = dynamic_cast<Terrain*>(scene.GetTerrain())) return terrain->LotSize();
  return Point3();
}

// The box of the outline points of every accent of the list; all zero
// when there is none.
BoundingBox AccentOutlineBox(const std::vector<Object*>& objects) {
  BoundingBox box;
  for (const Object* object : objects) {
    if (object == nullptr || !object->IsKindOf(kClassAccentObject)) continue;
    const Shape* shape = object->GetShape();
    if (shape == nullptr) continue;
    for (const Point3& p : shape->outline.points) box.Extend(p);
  }
  if (!box.IsValid()) box = BoundingBox(Point3(), Point3());
  return box;
}

}  // namespace

std::vector<Object*> PlaceStyle(const QString& stylePath, QWidget* parent) {
  Scene* scene = GetScene();
  if (scene == nullptr) return {};
  const WaitCursor wait;
  const Point3 lot = LotExtent(*scene);

  scene->SetSubObjectMode(false);
  if (View* view = GetView()) view->ResetCameras(lot, false);
  scene->SetTool(kClassMoveTool);

  SceneObjectList loaded;
  LoadObjectFile(stylePath, loaded, parent);
  const std::vector<Object*> objects = loaded.UpdateOrder();
  const Point3 centre = AccentOutlineBox(objects).Center();

  std::vector<Object*> selected;
  scene->CollectSelected(selected, false);
  ExecuteCmd(std::make_unique<PasteCmd>(selected, objects, nullptr, kWizardNameId));

  loaded.MoveAll(Point3(lot.x * 0.5f - centre.x, -centre.y, lot.z * 0.5f - centre.z));
  // The scene holds the objects now; the list only lent them.
  for (Object* object : objects) loaded.Remove(object);
  return objects;
}

// ---- The launcher's factory.

namespace {

class PageHandle : public WizardCommands::WizardPageHandle {
 public:
  explicit PageHandle(std::unique_ptr<WizardPage> page) : page_(std::move(page)) {}
  WizardPage& Page() { return *page_; }

 private:
  std::unique_ptr<WizardPage> page_;
};

class DialogHandle : public WizardCommands::WizardDialogHandle {
 public:
  DialogHandle(int resource, QWidget* parent, int helpTopic, int picture)
      : dialog_(resource, parent, helpTopic, picture) {}
  void AddPage(WizardCommands::WizardPageHandle& page, int step) override {
    if (auto* handle = dynamic_cast<PageHandle*>(&page)) dialog_.AddPage(handle->Page(), step);
  }
  int DoModal() override { return dialog_.DoModal(); }

 private:
  WizardDialog dialog_;
};

class AccentWizardFactory : public WizardCommands::WizardFactory {
 public:
  bool CanBuild(const WizardCommands::WizardInfo& wizard) const override {
    return wizard.command == accentwiz::kWizardCommand;
  }
  std::unique_ptr<WizardCommands::WizardDialogHandle> MakeDialog(int resource, QWidget* parent,
                                                                 int helpTopic,
                                                                 int picture) override {
    return std::make_unique<DialogHandle>(resource, parent, helpTopic, picture);
  }
  std::unique_ptr<WizardCommands::WizardPageHandle> MakePage(
      const WizardCommands::WizardPageInfo& page, Object*) override {
    const QString name = QString::fromLatin1(page.className);
    std::unique_ptr<WizardPage> made;
    if (name == QLatin1String("AccentWizPage1")) made = std::make_unique<AccentWizPage1>();
    if (name == QLatin1String("AccentWizPage2")) made = std::make_unique<AccentWizPage2>();
    if (name == QLatin1String("AccentWizPage3")) made = std::make_unique<AccentWizPage3>();
    if (!made) return nullptr;
    return std::make_unique<PageHandle>(std::move(made));
  }
};

AccentWizardFactory& Factory() {
  static AccentWizardFactory factory;
  return factory;
}

}  // namespace

void InstallWizardFactory() {
  WizardCommands::WizardFactory* previous = WizardCommands::SetWizardFactory(&Factory());
  // Another factory stays.
  if (previous != nullptr && previous != &Factory()) WizardCommands::SetWizardFactory(previous);
}

void RemoveWizardFactory() {
  WizardCommands::WizardFactory* current = WizardCommands::SetWizardFactory(nullptr);
  if (current != &Factory()) WizardCommands::SetWizardFactory(current);
}

}  // namespace accentwiz

// ---- The pages.

void AccentWizPage::OnEnter() {
  if (WizardDialog* wizard = GetWizard())
    wizard->setWindowTitle(platform::LoadString(accentwiz::kWizardNameId));
}

AccentWizPage1::AccentWizPage1() : AccentWizPage(kTemplateId, true) {}

bool AccentWizPage1::OnInitDialog() {
  SetTitleText(QStringLiteral("Welcome to the Accent Wizard"));
  AddText(QStringLiteral(
      "This wizard will help you add a patio, deck, or other accent to your design."));
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To get started, click Next."));
  return true;
}

AccentWizPage2::AccentWizPage2() : AccentWizPage(kTemplateId, false) {}

// The style window is a child of the page and goes with it.
AccentWizPage2::~AccentWizPage2() = default;

QString AccentWizPage2::GetSelectedStyle() const { return style_ ? style_->GetItem() : QString(); }

bool AccentWizPage2::OnInitDialog() {
  SetTitleText(QStringLiteral("Select Accent"));
  AddText(QStringLiteral("Select which accent you would like to add.\n\nWhen this wizard is "
                         "finished, you can customize the accent as desired."));
  AddText(QStringLiteral("To select a different accent, click the picture below."));
  auto style = std::make_unique<AccentStyle>(2);
  if (!style->Create(GetContentFrame(), QPoint(0, 0), kStyleId)) return false;
  style_ = style.release();
  style_->setFixedSize(style_->size());
  ContentLayout()->addWidget(style_, 0, Qt::AlignHCenter);
  ContentLayout()->addStretch(1);
  style_->SetItem(QString::fromLatin1(accentwiz::kFirstStyle));
  SaveData();
  return true;
}

AccentWizPage3::AccentWizPage3() : AccentWizPage(kTemplateId, true) {}

bool AccentWizPage3::OnInitDialog() {
  SetTitleText(QStringLiteral("Completing the Accent Wizard"));
  AddText(QStringLiteral("Your accent is ready to be built!"));
  AddText(QStringLiteral("Once you click Finish, your accent will be added to the center of your "
                         "landscape.  Next, click and drag the accent to the desired position."));
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To build your accent, click Finish."));
  return true;
}

bool AccentWizPage3::Finish() {
  WizardDialog* wizard = GetWizard();
  WizardPage* page = wizard ? wizard->FindPage(AccentWizPage2::kTemplateId) : nullptr;
  auto* styles = dynamic_cast<AccentWizPage2*>(page);
  const QString style = styles ? styles->GetSelectedStyle() : QString();
  accentwiz::PlaceStyle(style, wizard);
  return true;
}
