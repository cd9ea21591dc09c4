/*
 * Builds the option panels and carries values between their controls and the shared
 * EditorSettings. CreateOptionsPanel picks the panel for a tool class, and the constructor stacks
 * the rows downwards with a running top. Apart from the paste panel, each works in two directions
 * through DoDataExchange: a load brings the settings to the controls, a save brings the controls
 * to the settings. The value panels hold private copies in between, which must be reread on a load
 * before they are stored again. The paste panel keeps no values; its two buttons act on the
 * scene's current tool.
 */
#include "piceditor/dialogs/optionpanels.h"

#include <QApplication>
#include <QStyle>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/toolbase.h"
#include "piceditor/dialogs/commanddialogs.h"
#include "piceditor/tools/pastetool.h"
#include "piceditor/window/appwin.h"
#include "piceditor/window/editorskin.h"

namespace dantrel {

namespace {

using Ids = OptionPanelIds;

// The panels' layout, in pixels: a label column, then the edit and the
// slider of a value field, or the swatch and the eyedropper.
constexpr int kOptionPanelsMargin = 10;
constexpr int kOptionPanelsLabelWidth = 56;
constexpr int kOptionPanelsRowHeight = 30;
constexpr int kOptionPanelsEditWidth = 36;
constexpr int kOptionPanelsFieldHeight = 20;
constexpr int kOptionPanelsSliderWidth = 130;
constexpr int kOptionPanelsSwatchWidth = 60;
constexpr int kOptionPanelsSwatchHeight = 24;
constexpr int kOptionPanelsPickerSide = 24;
constexpr int kOptionPanelsCheckHeight = 18;
constexpr int kOptionPanelsToggleHeight = 26;
// The two left edges and the width add up from the columns: 10 + 56 = 66 for the field, 66 + 36 +
// 6 = 108 for the slider, and 108 + 130 + 10 = 248 for the panel. A change to one column width
// moves everything to its right.
constexpr int kOptionPanelsFieldLeft = kOptionPanelsMargin + kOptionPanelsLabelWidth;
constexpr int kOptionPanelsSliderLeft = kOptionPanelsFieldLeft + kOptionPanelsEditWidth + 6;
constexpr int kOptionPanelsWidth = kOptionPanelsSliderLeft + kOptionPanelsSliderWidth +
                                   kOptionPanelsMargin;

void OptionPanelsShowHelp(int topic) {
  if (App* app = App::Instance()) app->Ui().ShowHelpTopic(topic);
}

// Text colour comes from the skin through the label's own palette, so it doesn't depend on the
// colours the panel would pass down. The panel is the parent, and Qt deletes the label with it.
QLabel* OptionPanelsLabel(QWidget* panel, const QString& text, int top) {
  auto* label = new QLabel(text, panel);
  label->setGeometry(kOptionPanelsMargin, top, kOptionPanelsLabelWidth,
                     kOptionPanelsFieldHeight);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, EditorSkin::EnabledTextColor());
  label->setPalette(palette);
  return label;
}

// A value field on the row at top: label, edit and slider.
void OptionPanelsValueRow(GlassDialog* panel, ValueField* field, int* member,
                          const QString& label, int top, int editId, int sliderId, int minimum,
                          int maximum) {
  OptionPanelsLabel(panel, label, top);
  // The edit's place is passed as a rectangle, the slider's as a widget that already has its
  // geometry.
  auto* placeholder = new QWidget(panel);
  placeholder->setGeometry(kOptionPanelsSliderLeft, top, kOptionPanelsSliderWidth,
                           kOptionPanelsFieldHeight);
  // Exchange and ShowValue are later called without an address, so the member must live as long as
  // the field. The callers here meet this by keeping both in the same panel object.
  field->Create(panel, member,
                QRect(kOptionPanelsFieldLeft, top, kOptionPanelsEditWidth,
                      kOptionPanelsFieldHeight),
                editId, placeholder, sliderId, minimum, maximum);
}

// The colour row at top: label, swatch over its placeholder, eyedropper.
void OptionPanelsColorRow(GlassDialog* panel, ColorField* field, uint32_t* member,
                          EditorSettings* settings, int top) {
  // The label is 20 high and the swatch 24, so 2 pixels down centres the text beside it.
  OptionPanelsLabel(panel, QStringLiteral("Color:"), top + 2);
  auto* placeholder = new QWidget(panel);
  placeholder->setGeometry(kOptionPanelsFieldLeft, top, kOptionPanelsSwatchWidth,
                           kOptionPanelsSwatchHeight);
  field->Create(panel, member, settings, placeholder, Ids::kColorSwatch);
  // The eyedropper starts 8 pixels right of the swatch, at 66 + 60 + 8 = 134.
  field->CreateEyedropper(QRect(kOptionPanelsFieldLeft + kOptionPanelsSwatchWidth + 8, top,
                                kOptionPanelsPickerSide, kOptionPanelsPickerSide),
                          Ids::kEyedropper);
}

// The box spans the panel between its margins, 248 - 20 = 228 pixels, since its caption needs more
// room than the label column has.
Checkbox* OptionPanelsCheck(QWidget* panel, int id, const QString& caption, int top) {
  auto* box = new Checkbox(id, caption, panel);
  box->setGeometry(kOptionPanelsMargin, top, kOptionPanelsWidth - 2 * kOptionPanelsMargin,
                   kOptionPanelsCheckHeight);
  return box;
}

void OptionPanelsExchangeCheck(bool save, Checkbox* box, bool* member) {
  // An erase panel has no check box and passes null here; its member then keeps its value in both
  // directions.
  if (box == nullptr) return;
  if (save)
    *member = box->Checked();
  else
    box->SetChecked(*member);
}

// Decides which tools share the plain selection panel. The magic wand is left out because it has a
// panel class of its own. Class 0 means no tool and is ruled out before the comparisons.
bool OptionPanelsIsSelectionTool(int toolClassId) {
  return toolClassId != 0 &&
         (toolClassId == classids::SelectRectTool || toolClassId == classids::SelectEllipseTool ||
          toolClassId == classids::SelectPolyTool ||
          toolClassId == classids::SelectFreehandTool);
}

// Each step tolerates a missing object, so without an application, scene or tool the result is 0,
// which HelpTopicOf maps to no topic.
int OptionPanelsCurrentToolClass() {
  App* app = App::Instance();
  Scene* scene = app ? app->CurrentScene() : nullptr;
  ToolBase* tool = scene ? scene->CurrentTool() : nullptr;
  return tool ? tool->GetClassId() : 0;
}

}  // namespace

// ---- Brush panels ------------------------------------------------------------------------

BrushOptionsPanel::BrushOptionsPanel(Kind kind, OptionsPanelHost* host,
                                     EditorSettings& settings, QWidget* parent)
    : OptionsDlg(host, settings, parent), kind_(kind) {
  // Runs before any row is built, so the members whose addresses go to the fields already hold the
  // settings' values. It depends on kind_, which the initialiser list has set by now.
  ReadSettings();
  int top = kOptionPanelsMargin;
  // Optional rows are skipped without leaving a gap, as top only advances for rows that exist. For
  // a draw panel the colour is at 10, size at 42, softness at 72 and the check box at 102.
  if (kind_ == Kind::kDraw) {
    colorField_ = std::make_unique<ColorField>();
    OptionPanelsColorRow(this, colorField_.get(), &colorValue_, &settings, top);
    top += kOptionPanelsSwatchHeight + 8;
  }
  OptionPanelsValueRow(this, &size_, &sizeValue_, QStringLiteral("Size:"), top, Ids::kSizeEdit,
                       Ids::kSizeSlider, Ids::kSizeMin, Ids::kSizeMax);
  top += kOptionPanelsRowHeight;
  if (kind_ != Kind::kErase) {
    softnessField_ = std::make_unique<ValueField>();
    OptionPanelsValueRow(this, softnessField_.get(), &softnessValue_,
                         QStringLiteral("Softness:"), top, Ids::kSoftnessEdit,
                         Ids::kSoftnessSlider, Ids::kSoftnessMin, Ids::kSoftnessMax);
    top += kOptionPanelsRowHeight;
    preserve_ = OptionPanelsCheck(this, Ids::kPreserveCheck,
                                  QStringLiteral("Preserve transparency"), top);
    top += kOptionPanelsCheckHeight + 6;
  }
  if (kind_ == Kind::kClone) {
    auto* note = new QLabel(QStringLiteral("Right-click to set clone source."), this);
    note->setGeometry(kOptionPanelsMargin, top, kOptionPanelsWidth - 2 * kOptionPanelsMargin,
                      kOptionPanelsFieldHeight);
    top += kOptionPanelsFieldHeight + 2;
  }
  // After the last row top is 126 for draw, 40 for erase and 116 for clone, which with the bottom
  // margin gives heights of 136, 50 and 126.
  resize(kOptionPanelsWidth, top + kOptionPanelsMargin);
}

// Copies only the settings that belong to this kind. An erase panel therefore keeps softness 0,
// preserve false and colour 0, and the getters return those defaults.
void BrushOptionsPanel::ReadSettings() {
  const EditorSettings& settings = Settings();
  switch (kind_) {
    case Kind::kDraw:
      sizeValue_ = settings.drawSize;
      softnessValue_ = settings.drawSoftness;
      preserveValue_ = settings.drawPreserveTransparency;
      colorValue_ = settings.drawColor;
      break;
    case Kind::kErase:
      sizeValue_ = settings.eraseSize;
      break;
    case Kind::kClone:
      sizeValue_ = settings.cloneSize;
      softnessValue_ = settings.cloneSoftness;
      preserveValue_ = settings.clonePreserveTransparency;
      break;
  }
}

void BrushOptionsPanel::DoDataExchange(bool save) {
  // UpdateFields stores the members in both directions. Without this reread, a load after the
  // settings were reset would write the panel's old values back over them.
  if (!save) ReadSettings();
  size_.Exchange(save);
  if (softnessField_) softnessField_->Exchange(save);
  OptionPanelsExchangeCheck(save, preserve_, &preserveValue_);
  // Has to come after the exchanges: on a save the members hold the controls' values only from
  // here on.
  UpdateFields();
}

// Refreshes the fields from the members, then stores the members in the settings. The switch
// mirrors ReadSettings, so a new option must be added to both; a kind's unused members must not be
// stored, since they were never read.
void BrushOptionsPanel::UpdateFields() {
  size_.ShowValue();
  if (softnessField_) softnessField_->ShowValue();
  if (colorField_) colorField_->ShowValue();
  EditorSettings& settings = Settings();
  switch (kind_) {
    case Kind::kDraw:
      settings.drawSize = sizeValue_;
      settings.drawSoftness = softnessValue_;
      settings.drawPreserveTransparency = preserveValue_;
      settings.drawColor = colorValue_;
      break;
    case Kind::kErase:
      settings.eraseSize = sizeValue_;
      break;
    case Kind::kClone:
      settings.cloneSize = sizeValue_;
      settings.cloneSoftness = softnessValue_;
      settings.clonePreserveTransparency = preserveValue_;
      break;
  }
}

void BrushOptionsPanel::OnCommand(int id) {
  // The colour field gets the first look at a command and ends the handling if it takes it. Panels
  // without a colour row skip this step.
  if (colorField_ && colorField_->OnCommand(id)) return;
  // The save pulls the box's new state into preserveValue_ and on into the settings through
  // DoDataExchange.
  if (preserve_ && id == preserve_->Id()) UpdateData(true);
}

DrawOptionsDlg::DrawOptionsDlg(OptionsPanelHost* host, EditorSettings& settings, QWidget* parent)
    : BrushOptionsPanel(Kind::kDraw, host, settings, parent) {
  setWindowTitle(QStringLiteral("Draw Options"));
}

// Class 0 means no tool and is ruled out first, so it can't match whatever value the class
// constant holds. The other panels test in the same way.
bool DrawOptionsDlg::IsForTool(int toolClassId) const {
  return toolClassId != 0 && toolClassId == classids::DrawTool;
}

void DrawOptionsDlg::OnHelp() { OptionPanelsShowHelp(kHelpTopic); }

EraseOptionsDlg::EraseOptionsDlg(OptionsPanelHost* host, EditorSettings& settings,
                                 QWidget* parent)
    : BrushOptionsPanel(Kind::kErase, host, settings, parent) {
  setWindowTitle(QStringLiteral("Erase Options"));
}

bool EraseOptionsDlg::IsForTool(int toolClassId) const {
  return toolClassId != 0 && toolClassId == classids::EraseTool;
}

void EraseOptionsDlg::OnHelp() { OptionPanelsShowHelp(kHelpTopic); }

CloneOptionsDlg::CloneOptionsDlg(OptionsPanelHost* host, EditorSettings& settings,
                                 QWidget* parent)
    : BrushOptionsPanel(Kind::kClone, host, settings, parent) {
  setWindowTitle(QStringLiteral("Clone Options"));
}

bool CloneOptionsDlg::IsForTool(int toolClassId) const {
  return toolClassId != 0 && toolClassId == classids::CloneTool;
}

void CloneOptionsDlg::OnHelp() { OptionPanelsShowHelp(kHelpTopic); }

// ---- Fill panel --------------------------------------------------------------------------

FillOptionsDlg::FillOptionsDlg(OptionsPanelHost* host, EditorSettings& settings, QWidget* parent)
    : OptionsDlg(host, settings, parent),
      toleranceValue_(settings.fillTolerance),
      colorValue_(settings.fillColor),
      contiguousValue_(settings.fillContiguous) {
  setWindowTitle(QStringLiteral("Fill Options"));
  int top = kOptionPanelsMargin;
  // The rows land at 10 for the colour, 42 for the tolerance and 72 for the check box; the panel
  // ends up 96 + 10 = 106 high.
  OptionPanelsColorRow(this, &color_, &colorValue_, &settings, top);
  top += kOptionPanelsSwatchHeight + 8;
  OptionPanelsValueRow(this, &tolerance_, &toleranceValue_, QStringLiteral("Tolerance:"), top,
                       Ids::kToleranceEdit, Ids::kToleranceSlider, Ids::kToleranceMin,
                       Ids::kToleranceMax);
  top += kOptionPanelsRowHeight;
  contiguous_ = OptionPanelsCheck(this, Ids::kContiguousCheck,
                                  QStringLiteral("Fill contiguous pixels only"), top);
  top += kOptionPanelsCheckHeight + 6;
  resize(kOptionPanelsWidth, top + kOptionPanelsMargin);
}

bool FillOptionsDlg::IsForTool(int toolClassId) const {
  return toolClassId != 0 && toolClassId == classids::FillTool;
}

void FillOptionsDlg::OnHelp() { OptionPanelsShowHelp(kHelpTopic); }

void FillOptionsDlg::DoDataExchange(bool save) {
  // As in the brush panels, the members are reread before UpdateFields stores them, so that a load
  // can't undo a reset of the settings.
  if (!save) {
    const EditorSettings& settings = Settings();
    toleranceValue_ = settings.fillTolerance;
    colorValue_ = settings.fillColor;
    contiguousValue_ = settings.fillContiguous;
  }
  tolerance_.Exchange(save);
  OptionPanelsExchangeCheck(save, contiguous_, &contiguousValue_);
  // Both directions end here. The colour has no exchange step of its own in this method;
  // UpdateFields shows and stores colorValue_ as it stands.
  UpdateFields();
}

void FillOptionsDlg::UpdateFields() {
  tolerance_.ShowValue();
  color_.ShowValue();
  EditorSettings& settings = Settings();
  settings.fillTolerance = toleranceValue_;
  settings.fillColor = colorValue_;
  settings.fillContiguous = contiguousValue_;
}

void FillOptionsDlg::OnCommand(int id) {
  // A command the colour field handles goes no further; only the check box's own id leads to a
  // save.
  if (color_.OnCommand(id)) return;
  if (contiguous_ && id == contiguous_->Id()) UpdateData(true);
}

// ---- Selection panels --------------------------------------------------------------------

SelectOptionsDlg::SelectOptionsDlg(OptionsPanelHost* host, EditorSettings& settings,
                                   QWidget* parent)
    : OptionsDlg(host, settings, parent) {
  setWindowTitle(QStringLiteral("Selection Options"));
  int top = kOptionPanelsMargin;
  // The toggles sit at 10, 40 and 70, each 26 high with 4 between them. Their checked state isn't
  // set here but by UpdateModeButtons.
  replace_ = MakeToggle(Ids::kReplaceToggle, kReplaceIcon,
                        QStringLiteral("Replace current selection"), top);
  top += kOptionPanelsToggleHeight + 4;
  add_ = MakeToggle(Ids::kAddToggle, kAddIcon, QStringLiteral("Add to current selection"), top);
  top += kOptionPanelsToggleHeight + 4;
  subtract_ = MakeToggle(Ids::kSubtractToggle, kSubtractIcon,
                         QStringLiteral("Subtract from current selection"), top);
  resize(kOptionPanelsWidth, ModeBlockBottom() + kOptionPanelsMargin);
}

// The panel is the toggle's parent, so Qt deletes it and the raw pointers kept in the panel need
// no cleanup. The id must be one that OnCommand maps to a mode.
Toggle* SelectOptionsDlg::MakeToggle(int id, int icon, const QString& caption, int top) {
  auto* toggle = new Toggle(&ControlSkin(), false, this);
  toggle->SetId(id);
  toggle->SetIconIndex(icon);
  toggle->SetCaption(caption);
  toggle->setGeometry(kOptionPanelsMargin, top, kOptionPanelsWidth - 2 * kOptionPanelsMargin,
                      kOptionPanelsToggleHeight);
  return toggle;
}

int SelectOptionsDlg::ModeBlockBottom() const {
  // QRect::bottom() is the last row inside the rectangle, hence the 1: a toggle at 70 with height
  // 26 has bottom 95, and the next free row is 96. The subtract toggle must already exist and stay
  // the lowest of the three.
  return subtract_->geometry().bottom() + 1;
}

bool SelectOptionsDlg::IsForTool(int toolClassId) const {
  return OptionPanelsIsSelectionTool(toolClassId);
}

// Covers the same four classes as OptionPanelsIsSelectionTool; a class added only there would get
// the panel but no help topic.
int SelectOptionsDlg::HelpTopicOf(int toolClassId) {
  if (toolClassId == 0) return 0;
  if (toolClassId == classids::SelectRectTool) return kRectHelp;
  if (toolClassId == classids::SelectEllipseTool) return kEllipseHelp;
  if (toolClassId == classids::SelectPolyTool) return kPolygonHelp;
  if (toolClassId == classids::SelectFreehandTool) return kFreehandHelp;
  return 0;
}

void SelectOptionsDlg::OnHelp() {
  // One panel serves four tools, so the topic is looked up from the current tool at the moment
  // help is asked for.
  const int topic = HelpTopicOf(OptionPanelsCurrentToolClass());
  if (topic != 0) OptionPanelsShowHelp(topic);
}

// selectMode is 0 for add, 1 for subtract and 2 for replace, the same numbers OnCommand stores.
// The state is derived from the setting each time, so at most one toggle is checked; another value
// would leave all three released.
void SelectOptionsDlg::UpdateModeButtons() {
  const int mode = Settings().selectMode;
  replace_->SetChecked(mode == 2);
  add_->SetChecked(mode == 0);
  subtract_->SetChecked(mode == 1);
}

// The direction doesn't matter, because OnCommand stores the mode directly. The call is virtual:
// in a magic wand panel it reaches the override, which stores the tolerance and contiguity too.
void SelectOptionsDlg::DoDataExchange(bool /*save*/) { UpdateModeButtons(); }

void SelectOptionsDlg::OnCommand(int id) {
  // Stays -1 for an id that isn't one of the toggles, since 0 is a real mode.
  int mode = -1;
  if (id == Ids::kAddToggle) mode = 0;
  if (id == Ids::kSubtractToggle) mode = 1;
  if (id == Ids::kReplaceToggle) mode = 2;
  if (mode < 0) {
    // The magic wand's check box.
    UpdateData(true);
    return;
  }
  // Must be stored before the refresh, which reads the mode back from the settings.
  Settings().selectMode = mode;
  UpdateModeButtons();
}

MagicWandOptionsDlg::MagicWandOptionsDlg(OptionsPanelHost* host, EditorSettings& settings,
                                         QWidget* parent)
    : SelectOptionsDlg(host, settings, parent),
      toleranceValue_(settings.wandTolerance),
      contiguousValue_(settings.wandContiguous) {
  setWindowTitle(QStringLiteral("Magic Wand Options"));
  // The base constructor has already placed the toggles, so their bottom edge is known: 96 + 10
  // puts the tolerance row at 106, the check box at 136 and the panel's height at 170.
  int top = ModeBlockBottom() + 10;
  OptionPanelsValueRow(this, &tolerance_, &toleranceValue_, QStringLiteral("Tolerance:"), top,
                       Ids::kToleranceEdit, Ids::kToleranceSlider, Ids::kToleranceMin,
                       Ids::kToleranceMax);
  top += kOptionPanelsRowHeight;
  contiguous_ = OptionPanelsCheck(this, Ids::kContiguousCheck,
                                  QStringLiteral("Select contiguous pixels only"), top);
  top += kOptionPanelsCheckHeight + 6;
  resize(kOptionPanelsWidth, top + kOptionPanelsMargin);
}

bool MagicWandOptionsDlg::IsForTool(int toolClassId) const {
  return toolClassId != 0 && toolClassId == classids::MagicWandTool;
}

void MagicWandOptionsDlg::OnHelp() { OptionPanelsShowHelp(kHelpTopic); }

void MagicWandOptionsDlg::DoDataExchange(bool save) {
  // Needed before the base call below, which ends in this class's UpdateModeButtons and stores
  // both members.
  if (!save) {
    toleranceValue_ = Settings().wandTolerance;
    contiguousValue_ = Settings().wandContiguous;
  }
  tolerance_.Exchange(save);
  OptionPanelsExchangeCheck(save, contiguous_, &contiguousValue_);
  // Comes last, because it leads through the virtual UpdateModeButtons to the lines that write the
  // exchanged members to the settings.
  SelectOptionsDlg::DoDataExchange(save);
}

// Also runs when a mode toggle is clicked, and then stores the members as they last were, without
// reading the controls.
void MagicWandOptionsDlg::UpdateModeButtons() {
  tolerance_.ShowValue();
  Settings().wandTolerance = toleranceValue_;
  Settings().wandContiguous = contiguousValue_;
  // The qualified name is essential: an unqualified call would come back to this override and
  // recurse without end.
  SelectOptionsDlg::UpdateModeButtons();
}

// ---- Paste panel -------------------------------------------------------------------------

PasteOptionsDlg::PasteOptionsDlg(OptionsPanelHost* host, EditorSettings& settings,
                                 QWidget* parent)
    : OptionsDlg(host, settings, parent) {
  setWindowTitle(QStringLiteral("Paste Picture"));
  constexpr int kIconSide = 32;
  auto* icon = new QLabel(this);
  // A QLabel has no numeric control id, so the id is kept as the object name, "3050", by which the
  // icon can be found.
  icon->setObjectName(QString::number(Ids::kQuestionIcon));
  icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion)
                      .pixmap(kIconSide, kIconSide));
  icon->setGeometry(kOptionPanelsMargin, kOptionPanelsMargin, kIconSide, kIconSide);
  const int textLeft = kOptionPanelsMargin + kIconSide + 10;
  auto* text = new QLabel(QStringLiteral("Move and/or size the picture as needed. Click Apply "
                                         "when finished, or Cancel to discard changes."),
                          this);
  text->setWordWrap(true);
  // The text takes what the icon leaves: it starts at 10 + 32 + 10 = 52 and is 248 - 52 - 8 = 188
  // wide, so it has to wrap.
  text->setGeometry(textLeft, kOptionPanelsMargin, kOptionPanelsWidth - textLeft - 8, 52);
  constexpr int kButtonWidth = 75;
  constexpr int kButtonHeight = 24;
  const int buttonTop = kOptionPanelsMargin + 52 + 10;
  apply_ = new Button(kIdOk, QStringLiteral("Apply"), this);
  // The buttons stand 5 pixels either side of the middle at 124: Apply starts at 44, Cancel at
  // 129.
  apply_->setGeometry(kOptionPanelsWidth / 2 - kButtonWidth - 5, buttonTop, kButtonWidth,
                      kButtonHeight);
  cancel_ = new Button(kIdCancel, QStringLiteral("Cancel"), this);
  cancel_->setGeometry(kOptionPanelsWidth / 2 + 5, buttonTop, kButtonWidth, kButtonHeight);
  resize(kOptionPanelsWidth, buttonTop + kButtonHeight + kOptionPanelsMargin);
}

bool PasteOptionsDlg::IsForTool(int toolClassId) const {
  return toolClassId != 0 && toolClassId == classids::PasteTool;
}

void PasteOptionsDlg::OnHelp() { OptionPanelsShowHelp(kHelpTopic); }

void PasteOptionsDlg::OnOK() {
  App* app = App::Instance();
  Scene* scene = app ? app->CurrentScene() : nullptr;
  // A dynamic_cast of null gives null, so a missing application, a missing scene and a current
  // tool of another kind all end in the same return, with nothing changed.
  auto* paste = dynamic_cast<PasteTool*>(scene ? scene->CurrentTool() : nullptr);
  if (paste == nullptr) return;
  // A paste that could not be applied (the user was told) keeps floating:
  // switching tools now would throw it away.
  if (!paste->Apply()) return;
  scene->SetTool(classids::SelectRectTool);
}

void PasteOptionsDlg::OnCancel() {
  App* app = App::Instance();
  Scene* scene = app ? app->CurrentScene() : nullptr;
  auto* paste = dynamic_cast<PasteTool*>(scene ? scene->CurrentTool() : nullptr);
  if (paste == nullptr) return;
  // The paste is dropped before the tool changes, and the pointer isn't used after SetTool. Unlike
  // Apply, there is no result to wait for, so the switch follows unconditionally.
  paste->Discard();
  scene->SetTool(classids::SelectRectTool);
}

// ---- The main window's entry -------------------------------------------------------------

QWidget* CreateOptionsPanel(int toolClass, AppWin* owner) {
  // Null is a normal result: it is returned for class 0, for a window without an application and,
  // at the end, for a tool that has no option panel. Callers have to check for it.
  if (owner == nullptr || owner->TheApp() == nullptr || toolClass == 0) return nullptr;
  EditorSettings& settings = owner->TheApp()->Settings();
  // The window is passed twice, as the panel's host and as its parent widget. The settings go in
  // by reference and must outlive the panel.
  if (toolClass == classids::DrawTool) return new DrawOptionsDlg(owner, settings, owner);
  if (toolClass == classids::EraseTool) return new EraseOptionsDlg(owner, settings, owner);
  if (toolClass == classids::CloneTool) return new CloneOptionsDlg(owner, settings, owner);
  if (toolClass == classids::FillTool) return new FillOptionsDlg(owner, settings, owner);
  if (toolClass == classids::MagicWandTool)
    return new MagicWandOptionsDlg(owner, settings, owner);
  if (OptionPanelsIsSelectionTool(toolClass))
    return new SelectOptionsDlg(owner, settings, owner);
  if (toolClass == classids::PasteTool) return new PasteOptionsDlg(owner, settings, owner);
  return nullptr;
}

}  // namespace dantrel
