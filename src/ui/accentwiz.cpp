/*
 * Runs the accent wizard: three pages, of which only the second holds a choice, and the placing of
 * the chosen style. Registration gives each page a name and a maker. Finish on the last page looks
 * up the second page in the same wizard, reads the style from its window and hands the path to
 * PlaceStyle, so nothing is copied between pages on the way.
 */
#include "ui/accentwiz.h"

#include <QGroupBox>
#include <QVBoxLayout>
#include <memory>

#include "core/classes.h"
#include "platform/stringtable.h"
#include "ui/previewwnd.h"
#include "ui/stylewizards.h"
#include "ui/wizardpages.h"

namespace accentwiz {

std::vector<Object*> PlaceStyle(const QString& stylePath, QWidget* parent) {
  stylewizards::PlaceOptions options;
  options.nameId = kWizardNameId;
  // Centring goes by the accents alone; objects of other classes in the style do not shift the
  // middle.
  options.centreClasses = {kClassAccentObject};
  return stylewizards::PlaceStyleObjects(stylePath, parent, options);
}

}  // namespace accentwiz

void RegisterAccentWizardPages() {
  // The makers ignore the object they are given, as these pages edit no existing object.
  wizardpages::RegisterPage("AccentWizPage1", [](Object*) { return std::make_unique<AccentWizPage1>(); });
  wizardpages::RegisterPage("AccentWizPage2", [](Object*) { return std::make_unique<AccentWizPage2>(); });
  wizardpages::RegisterPage("AccentWizPage3", [](Object*) { return std::make_unique<AccentWizPage3>(); });
}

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
  // Until Create succeeds the unique_ptr owns the window, so a failure deletes it and leaves
  // style_ null; GetSelectedStyle then gives an empty path. Afterwards the page owns it as its
  // child.
  if (!style->Create(GetContentFrame(), QPoint(0, 0), kStyleId)) return false;
  style_ = style.release();
  // Pins the size that Create gave the window, which the layout could otherwise change.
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
  // The page is found by its template id. If there is no wizard or no such page, the style path
  // stays empty and is passed on as such.
  WizardPage* page = wizard ? wizard->FindPage(AccentWizPage2::kTemplateId) : nullptr;
  auto* styles = dynamic_cast<AccentWizPage2*>(page);
  const QString style = styles ? styles->GetSelectedStyle() : QString();
  accentwiz::PlaceStyle(style, wizard);
  return true;
}
