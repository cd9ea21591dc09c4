/*
 * Shows the browser's categories as a column of toggle buttons and passes clicks on to the
 * browser, which holds the current category and the modes. The constructor creates the title and
 * the controls for the browser's mode, then BuildButtons gathers the names, sorts them, fills a
 * new list, presses the current button and lays everything out. A click arrives in
 * OnCategoryButton, a mode control in OnModeCommand, and both end in a browser setter that may
 * rebuild the buttons while the handler is still running. Code that runs after such a call
 * therefore looks its button up by name again.
 */
#include "ui/artcategories.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <memory>

#include "app/settings.h"
#include "core/resourceinfo.h"
#include "platform/stringtable.h"
#include "ui/artbrowser.h"
#include "ui/artsearchdlg.h"
#include "ui/bitmap.h"
#include "ui/button.h"
#include "ui/plantsearchdlgs.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/uigroup.h"
#include "ui/uimetrics.h"
#include "ui/uitext.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/strings.h"

namespace artcategories_detail {

// CompanyName cuts off this many characters, so the number has to stay equal to the length of
// ArtBrowser::kCompanyPrefix.
constexpr int kPrefixLength = 10;  // "[#COMPANY]"
constexpr int kInset = 3;
constexpr int kModeGap = 6;
constexpr int kModeRow = 22;
constexpr int kModeHeight = 16;

// The panel's title: the browser's title in the property panels' title
// font and colour over the skin background, with the shaded band along the
// bottom edge; no icon and no help button.
class TitleWindow final : public QWidget {
 public:
  TitleWindow(QWidget* parent, const QString& title)
      : QWidget(parent), title_(title), font_(UITitle::TitleFont()) {}

  // As high as the property panels' titles.
  int TitleHeight() const { return std::max(QFontMetrics(font_).height(), 30) + 6; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const SkinPainter* skin = GetSkinPainter();
    QImage buffer(size(), QImage::Format_RGB32);
    {
      QPainter painter(&buffer);
      skin->FillBackground(painter, buffer.rect());
      const int textBottom = height() - UITitle::kBandHeight;
      painter.setFont(font_);
      painter.setPen(skin->Colour(SkinColour::kPanelTitle));
      painter.drawText(QRect(2, 0, std::max(0, width() - 2), textBottom),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
      skin->CreateDibSection(painter, QRect(0, textBottom, width(), UITitle::kBandHeight),
                             SkinPainter::kPanelBottomShade);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), buffer);
  }

 private:
  QString title_;
  QFont font_;
};

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool LessNoCase(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

// The folder's own name: its last component.
QString LastFolderName(QString folder) {
  while (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  // lastIndexOf gives -1 when there is no separator, and mid(0) then returns the whole text. For
  // "C:\Art\Trees" the cut is at 6 and the result is "Trees".
  const qsizetype cut =
      std::max(folder.lastIndexOf(QLatin1Char('\\')), folder.lastIndexOf(QLatin1Char('/')));
  return folder.mid(cut + 1);
}

RadioButton* MakeRadio(QWidget* parent, int id, int textId, bool startsGroup) {
  auto* radio = new RadioButton;
  radio->Create(parent, QRect(0, 0, 1, 1), id, platform::LoadString(textId), startsGroup);
  return radio;
}

}  // namespace artcategories_detail

namespace acat = artcategories_detail;

ArtCategories::ArtCategories(ArtBrowser& browser, QWidget* parent, const QString& title,
                             const QString& category)
    : QWidget(parent), UIControl(nullptr, 0), browser_(browser), title_(title) {
  // Qt does not clear the background of such a widget, so paintEvent has to cover the whole area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  titleWnd_ = new acat::TitleWindow(this, title_);
  auto mode = [this](int id) { OnModeCommand(id); };

  if (browser_.IsPlantMode()) {
    // The photo edition's plants are pictures only: no choice of what to
    // show.
    if (!IsPhotoEdition()) {
      showText_ = new Static;
      showText_->Create(this, QRect(0, 0, 1, 1), 0, platform::LoadString(kShowTextId));
      models_ = acat::MakeRadio(this, kModelsId, kModelsTextId, true);
      pictures_ = acat::MakeRadio(this, kPicturesId, kPicturesTextId, false);
      (browser_.GetShowModels() ? models_ : pictures_)->SetChecked(true);
    }
    sortText_ = new Static;
    sortText_->Create(this, QRect(0, 0, 1, 1), 0, platform::LoadString(kSortTextId));
    common_ = acat::MakeRadio(this, kCommonId, kCommonTextId, true);
    botanical_ = acat::MakeRadio(this, kBotanicalId, kBotanicalTextId, false);
    (browser_.GetSortByBotanical() ? botanical_ : common_)->SetChecked(true);
    // The sinks are connected after the initial SetChecked calls, so setting the start state does
    // not come back as a command. In the photo edition models_ and pictures_ are null, hence the
    // test.
    for (RadioButton* radio : {models_, pictures_, common_, botanical_})
      if (radio) radio->SetCommandSink(mode);
    divider_ = new UIDivider(this, 0, UIRect{0, 0, 1, 2});
  } else if (browser_.IsMaterialMode()) {
    showAll_ = new Checkbox;
    showAll_->Create(this, QRect(0, 0, 1, 1), kShowAllMaterialsId,
                     platform::LoadString(kShowAllTextId));
    showAll_->SetState(browser_.GetShowAllMaterials() ? Checkbox::kChecked
                                                      : Checkbox::kUnchecked);
    showAll_->SetCommandSink(mode);
    divider_ = new UIDivider(this, 0, UIRect{0, 0, 1, 2});
  }
  // Comes last because it also lays out the controls created above. For a category without a
  // button it calls browser_.SetCategory while this constructor is still running.
  BuildButtons(category);
}

ArtCategories::~ArtCategories() = default;

// ---- Company categories.

bool ArtCategories::IsCompanyCategory(const QString& text, QString* largeLogo,
                                      QString* smallLogo) {
  if (!text.startsWith(ArtBrowser::kCompanyPrefix, Qt::CaseInsensitive)) return false;
  if (largeLogo || smallLogo) {
    QString name = CompanyName(text);
    // The dots go first, so that ", I.N.C." is found as well. "[#COMPANY]Sample Tiles, Inc."
    // becomes "Sample Tiles, Inc", then "Sample Tiles", which gives data\logo\Sample Tiles.jpg and
    // data\logo\Sample Tiles_sm.tga.
    name.remove(QLatin1Char('.'));
    const qsizetype inc = name.indexOf(QStringLiteral(", inc"), 0, Qt::CaseInsensitive);
    if (inc >= 0) name.truncate(inc);
    const QString folder = QStringLiteral("data\\logo\\");
    if (largeLogo) *largeLogo = folder + name + QStringLiteral(".jpg");
    if (smallLogo) *smallLogo = folder + name + QStringLiteral("_sm.tga");
  }
  return true;
}

QString ArtCategories::CompanyName(const QString& text) {
  if (!text.startsWith(ArtBrowser::kCompanyPrefix, Qt::CaseInsensitive)) return QString();
  return text.mid(acat::kPrefixLength);
}

void ArtCategories::SortCategoryNames(QStringList& names) {
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const bool companyA = IsCompanyCategory(a);
    const bool companyB = IsCompanyCategory(b);
    // If one of the two is a company, a comes first exactly when b is that company. Thus "Wood",
    // "[#COMPANY]Sample" and "brick" end up as "brick", "Wood", "[#COMPANY]Sample".
    if (companyA != companyB) return companyB;
    return acat::LessNoCase(a, b);
  });
}

// ---- Buttons.

void ArtCategories::CollectNames(QStringList& names, QStringList& customNames) const {
  const QStringList& folders = browser_.GetResolvedFolders();
  const std::vector<int> kinds = browser_.GetKinds();
  if (const ResourceInfo* info = ArtBrowser::GetResourceInfo()) {
    for (const QString& folder : folders) info->CollectCategoriesOfKinds(folder, kinds, names);
  }
  for (const QString& folder : folders) {
    QString bare = folder;
    while (bare.endsWith(QLatin1Char('\\')) || bare.endsWith(QLatin1Char('/'))) bare.chop(1);
    // A folder inside the custom data is a category by itself, named after its last component. Two
    // such folders whose names are equal except for case share one button, with the spelling found
    // first.
    if (bare.isEmpty() || !IsInCustomDataFolder(bare)) continue;
    const QString name = acat::LastFolderName(bare);
    if (!name.isEmpty() && FindStringIndexNoCase(customNames, name) < 0) customNames.append(name);
  }
}

void ArtCategories::BuildButtons(const QString& category) {
  QStringList names;
  QStringList customNames;
  CollectNames(names, customNames);
  SortCategoryNames(names);
  std::sort(customNames.begin(), customNames.end(), acat::LessNoCase);

  // A new list: the old one goes with all its buttons.
  if (buttons_) {
    // This can run inside a click on the old list, through OnCategoryButton and SetCategory, so
    // the list is hidden and silenced now and deleted later, once control is back in the event
    // loop.
    buttons_->hide();
    buttons_->SetNotifyParent(false);
    buttons_->deleteLater();
  }
  buttons_ = new ButtonList(this);
  buttons_->SetCommandSink([this](int id) { OnCategoryButton(id); });

  // Ids have to follow the order of the buttons without gaps, because OnCategoryButton turns an id
  // back into an index. With three collected names and one custom folder, All gets 10004 and
  // Search 10005.
  int id = kFirstButtonId;
  for (const QString& name : names) {
    QString smallLogo;
    if (IsCompanyCategory(name, nullptr, &smallLogo)) {
      std::unique_ptr<Bitmap> alpha;
      auto logo = std::make_unique<Bitmap>(smallLogo, &alpha);
      if (logo->IsEmpty()) {
        // Without its logo the button shows the company's name.
        buttons_->AddButton(name, id++, nullptr, nullptr, CompanyName(name));
      } else {
        buttons_->AddButton(name, id++, std::move(logo), std::move(alpha));
      }
      continue;
    }
    buttons_->AddButton(name, id++);
  }
  for (const QString& name : customNames) {
    // Just the caption is translated; the key stays the folder name, which is what the browser and
    // FindButton work with.
    QString caption = name;
    if (acat::SameName(name, ArtBrowser::kCustom)) {
      caption = platform::LoadString(kCustomTextId);
    } else if (acat::SameName(name, ArtBrowser::kFavorites)) {
      caption = platform::LoadString(kFavoritesTextId);
    }
    buttons_->AddButton(name, id++, nullptr, nullptr, caption);
  }
  buttons_->AddButton(ArtBrowser::kAll, id++, nullptr, nullptr, platform::LoadString(kAllTextId));
  buttons_->AddButton(ArtBrowser::kSearch, id++, nullptr, nullptr,
                      platform::LoadString(kSearchTextId));

  SelectButton(category);
  ArrangeControls();
  buttons_->show();
  buttons_->ShowAll();
}

void ArtCategories::SelectButton(const QString& category) {
  if (!buttons_) return;
  buttons_->ReleaseAll();
  if (Toggle* button = buttons_->FindButton(category)) {
    button->SetChecked(true);
    return;
  }
  // No button for this category: the first one takes over, and the browser is told so that its
  // category and the pressed button agree. An empty list leaves the browser as it is.
  if (buttons_->GetCount() == 0) return;
  buttons_->GetButton(0)->SetChecked(true);
  browser_.SetCategory(buttons_->Keys().value(0));
}

QStringList ArtCategories::GetButtonNames() const {
  return buttons_ ? buttons_->Keys() : QStringList();
}

QStringList ArtCategories::GetPressedNames() const {
  QStringList pressed;
  if (!buttons_) return pressed;
  for (int i = 0; i < buttons_->GetCount(); ++i) {
    if (buttons_->GetButton(i)->IsChecked()) pressed.append(buttons_->Keys().value(i));
  }
  return pressed;
}

void ArtCategories::PressButton(const QString& name, bool on) {
  if (Toggle* button = buttons_ ? buttons_->FindButton(name) : nullptr) button->SetChecked(on);
}

void ArtCategories::OnCategoryButton(int id) {
  if (!buttons_) return;
  const int index = id - kFirstButtonId;
  if (index < 0 || index >= buttons_->GetCount()) return;
  const QString name = buttons_->Keys().value(index);
  ButtonList* list = buttons_;
  // The handler changes buttons itself, so the list is kept from reporting back. The local pointer
  // stays with the list that was clicked, even if buttons_ moves on to a new one.
  list->SetNotifyParent(false);

  bool take = true;
  if (!acat::SameName(name, ArtBrowser::kSearch)) {
    list->ReleaseAll();
  } else {
    // While the dialog is open, the previous category's button is released. If that category was
    // Search, no release is needed, since it is the button just clicked.
    const QString previous = browser_.GetCurrentCategory();
    if (!acat::SameName(previous, ArtBrowser::kSearch)) PressButton(previous, false);
    if (browser_.IsPlantMode()) {
      Settings* settings = GetSettings();
      const PlantSearchCriteria criteria =
          settings ? settings->GetLibraryPlantSearch() : PlantSearchCriteria();
      PlantSearchDlg dialog(criteria, &browser_);
      take = dialog.exec() == QDialog::Accepted;
      if (take && settings) settings->SetLibraryPlantSearch(dialog.GetCriteria());
    } else {
      ArtSearchDlg dialog(browser_.GetSearchText(), &browser_);
      take = dialog.exec() == QDialog::Accepted;
      if (take) browser_.SetSearchText(dialog.GetText());
    }
    if (!take) {
      // Cancelled: the previous category stays, its button pressed again.
      PressButton(ArtBrowser::kSearch, false);
      // Has to follow the release of Search: if the previous category was Search itself, this
      // presses it again.
      PressButton(previous, true);
    }
  }
  if (take) {
    browser_.SetCategory(name);
    // The browser may have rebuilt the buttons meanwhile.
    PressButton(name, true);
  }
  list->SetNotifyParent(true);
}

void ArtCategories::OnModeCommand(int id) {
  // Each switch refreshes the browser (and so these buttons) when its value
  // changes, and nothing happens otherwise.
  switch (id) {
    case kModelsId:
    case kPicturesId:
      browser_.SetShowModels(id == kModelsId);
      break;
    case kCommonId:
    case kBotanicalId:
      browser_.SetSortByBotanical(id == kBotanicalId);
      break;
    case kShowAllMaterialsId:
      // Checking and clearing send the same id, so the new state is read from the box.
      if (showAll_) browser_.SetShowAllMaterials(showAll_->GetState() == Checkbox::kChecked);
      break;
    default:
      break;
  }
}

// ---- Layout and painting.

void ArtCategories::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeControls();
}

void ArtCategories::ArrangeControls() {
  // A panel of 200 by 400 leaves r at 3, 3 with 194 by 394. QRect::bottom() is the last row
  // inside, 396 here, so the edge below it is bottom() + 1.
  const QRect r = rect().adjusted(acat::kInset, acat::kInset, -acat::kInset, -acat::kInset);
  auto* title = static_cast<acat::TitleWindow*>(titleWnd_);
  title->setGeometry(r.left(), r.top(), std::max(1, r.width()), title->TitleHeight());
  title->show();
  int y = std::min(r.top() + title->TitleHeight(), r.bottom() + 1);

  // Columns in pixels from the left edge of r: label 6 to 44, first button 50 to 110, second 116
  // to 182.
  auto place = [&r](QWidget* label, QWidget* first, QWidget* second, int y) {
    label->setGeometry(r.left() + 6, y, 38, acat::kModeHeight);
    first->setGeometry(r.left() + 50, y, 60, acat::kModeHeight);
    second->setGeometry(r.left() + 116, y, 66, acat::kModeHeight);
  };
  if (browser_.IsPlantMode()) {
    // With a title 36 high, y starts at 39: the first row is at 45, the second at 67, the divider
    // at 89, and the button area begins at 93 plus its margin. In the photo edition the first row
    // is missing and the rest moves up by 22.
    y += acat::kModeGap;
    if (showText_) {
      place(showText_, models_, pictures_, y);
      y += acat::kModeRow;
    }
    if (sortText_) {
      place(sortText_, common_, botanical_, y);
      y += acat::kModeRow;
    }
  } else if (showAll_) {
    y += acat::kModeGap;
    showAll_->setGeometry(r.left() + 12, y, std::max(1, r.width() - 20), acat::kModeHeight);
    y += acat::kModeRow;
  }
  if (divider_) {
    divider_->setGeometry(r.left(), y, std::max(1, r.width()), 2);
    y += 4;
  }
  if (buttons_) {
    const int u = GetUiMetrics().DialogY(4);
    // Both margins u come off the height, so the list ends u above the lower edge; the minimum of
    // 1 keeps the rectangle valid in a tiny panel.
    buttons_->setGeometry(r.left() + 3, y + u, std::max(1, r.width() - 6),
                          std::max(1, r.bottom() + 1 - y - 2 * u));
  }
}

void ArtCategories::paintEvent(QPaintEvent*) {
  const SkinPainter* skin = GetSkinPainter();
  QImage buffer(size(), QImage::Format_RGB32);
  {
    QPainter painter(&buffer);
    skin->FillBackground(painter, buffer.rect());
    skin->CreateDibSection(painter, buffer.rect(), SkinPainter::kPanelInset);
  }
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), buffer);
}
