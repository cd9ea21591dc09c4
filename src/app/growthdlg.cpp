/*
 * Lets the user age all plants with a slider and shows the result live. Each move goes through
 * OnSliderMoved to ApplyGrowth, which updates the setting and tells the scene; Cancel applies the
 * value from opening again. growth_ follows the slider, while appliedGrowth_ remembers what the
 * scene was last told.
 */
#include "app/growthdlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/settings.h"
#include "app/smoothnessdlg.h"
#include "core/scene.h"
#include "ui/slider.h"
#include "util/units.h"

GrowthDlg::GrowthDlg(QWidget* parent) : BaseDialog(parent, kHelpTopic) {
  setObjectName(QStringLiteral("GrowthDlg"));
  setWindowTitle(QStringLiteral("Plant Growth"));
  if (const Settings* settings = GetSettings()) growth_ = settings->plantGrowth;
  // Starting all three equal means that closing the dialog without a move does not notify the
  // scene.
  openingGrowth_ = appliedGrowth_ = growth_;

  auto* group = new QGroupBox(QStringLiteral("Plant Growth"), this);
  auto* text = new QLabel(
      QStringLiteral("Drag the slider below to grow all of the plants in the landscape.\n\nNote: "
                     "The size of each plant is determined by its 'Starting age' plus this "
                     "growth amount."),
      group);
  text->setWordWrap(true);
  slider_ = CreateDialogSlider(group, kSliderId, 0, kMaximum, growth_);
  slider_->SetValueSink([this](int, float, bool) { OnSliderMoved(); });
  age_ = new QLabel(FormatAge(static_cast<float>(growth_), kMaximum, true), group);
  age_->setObjectName(QStringLiteral("GrowthAge"));

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Growth amount:"), group));
  row->addWidget(slider_, 1);
  row->addWidget(age_);
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(text);
  inner->addLayout(row);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(MakeButtons(true));
  SetItem(kSliderId, slider_);
  SetItem(kAgeId, age_);
}

GrowthDlg::~GrowthDlg() = default;

void GrowthDlg::OnSliderMoved() {
  // Reads the slider's position into growth_, which the label and the scene update then use.
  slider_->DDX(true, growth_);
  age_->setText(FormatAge(static_cast<float>(growth_), kMaximum, true));
  ApplyGrowth(growth_);
}

void GrowthDlg::ApplyGrowth(int growth) {
  // Written before the scene is told, because OnGrowthChanged receives no amount. An unchanged
  // value stops at the next line and spares a repaint.
  if (Settings* settings = GetSettings()) settings->plantGrowth = growth;
  if (growth == appliedGrowth_) return;
  appliedGrowth_ = growth;
  // The scene tells every plant, marks the design modified and repaints.
  if (Scene* scene = GetScene()) scene->Document().OnGrowthChanged();
}

void GrowthDlg::accept() {
  BaseDialog::accept();
  ApplyGrowth(growth_);
}

void GrowthDlg::reject() {
  // Opened at 10 and dragged to 60, the setting returns to 10 and the scene is notified once more.
  ApplyGrowth(openingGrowth_);
  BaseDialog::reject();
}
