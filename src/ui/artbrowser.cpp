/*
 * Lets the user pick an artwork file from the library by category, search or favorites. Refresh
 * turns the wanted folders and file kinds into one list of paths, ListItems filters that list by
 * the current category for the thumbnails, and Select makes one path the current choice. The
 * category, selection, search text and material switch are kept per context id in records that
 * outlive the window. Refresh(true) reads the category and the switch back from the record, so a
 * change to either must be stored there first. An item can also be dragged out of the window,
 * which selects it and closes the browser.
 */
#include "ui/artbrowser.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "app/app.h"
#include "app/helpcommands.h"
#include "app/settings.h"
#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "core/scene.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "ui/artcategories.h"
#include "ui/artinfo.h"
#include "ui/artthumbnails.h"
#include "ui/button.h"
#include "ui/splitter.h"
#include "ui/statics.h"
#include "ui/uimetrics.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/paths.h"

namespace artbrowser_detail {

// The context records and the information panel's height live for the
// program's run, shared by every browser.
std::vector<ArtBrowserState>& States() {
  // Being local to the function, the list is built on first use and so does not depend on the
  // order in which globals are set up.
  static std::vector<ArtBrowserState> states;
  return states;
}
// In vertical dialog units, not pixels, so the height keeps its proportion to the font when the
// metrics change.
int g_infoPanelHeight = 120;
ResourceInfo* g_resourceInfo = nullptr;

constexpr int kMinInfoHeight = 8;
constexpr int kMaxInfoHeight = 200;
constexpr int kMinWidth = 240;
constexpr int kMinHeight = 200;
// The placed size: the main window's less this, but at least 700 x 500.
constexpr int kSizeMargin = 50;
constexpr int kMinPlacedWidth = 700;
constexpr int kMinPlacedHeight = 500;
// Link files: the target is one line of at most this many characters.
constexpr int kMaxLinkLine = 259;
// Enough for the longest line as AddFavorite writes it: 2 bytes of byte order mark, 259 characters
// of 2 bytes and 4 bytes of line end make 524.
constexpr qint64 kMaxLinkBytes = 1024;
// The longest item path taken from a drag (bytes).
constexpr qsizetype kMaxDraggedBytes = 4096;
// The titles of the plant types in the order of the search's type flags:
// Annuals, Perennials, Water Garden, Trees, Shrubs, Tropical, Cactus.
constexpr int kPlantTypeStringIds[PlantSearchCriteria::kTypeCount] = {7037, 7038, 7042, 7039,
                                                                      7040, 7041, 8610};

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// These two are lists of their own kind rather than groups of the library, so several places must
// not replace or skip them as they would a normal category.
bool IsSearchOrFavorites(const QString& category) {
  return SameText(category, ArtBrowser::kSearch) || SameText(category, ArtBrowser::kFavorites);
}

bool StartsWithNoCase(const QString& text, const QString& prefix) {
  return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool ContainsNoCase(const QStringList& list, const QString& text) {
  return std::any_of(list.begin(), list.end(),
                     [&text](const QString& item) { return SameText(item, text); });
}

QString InternedText(int index) { return ResourceInfo::Text(index); }

// The name of the folder that holds the file (the last folder of its path).
QString HoldingFolderName(const QString& path) {
  // For "data\plant\rose.jpg" the last separator is at 10 and the one before at 4, which gives the
  // 5 characters "plant". With a single separator, `previous` is -1 and the text from the start is
  // taken. A path without a folder gives an empty text.
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
  if (slash <= 0) return {};
  const qsizetype previous = p.lastIndexOf(QLatin1Char('/'), slash - 1);
  return p.mid(previous + 1, slash - previous - 1);
}

// The leading whole number of a text, as the C library reads it (blanks,
// a sign, digits); 0 without digits.
int LeadingInt(const QString& text) {
  // " 5a" gives 5, "-3" gives -3 and "a5" gives 0.
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    value = value * 10 + (text[i].unicode() - '0');
    // Stopping here bounds the value: it was at most 1000000 before the last digit, so it is at
    // most 10000009 now and fits an int.
    if (value > 1000000) break;  // far beyond any zone
  }
  return static_cast<int>(negative ? -value : value);
}

const QStringList& PlantTypeNames() {
  static QStringList names;
  // Loaded on the first call and kept, in the same order as the type flags, so an index into one
  // is an index into the other.
  if (names.isEmpty()) {
    for (int id : kPlantTypeStringIds) names.append(platform::LoadString(id));
  }
  return names;
}

// The real folder of the user's custom data, ending in '/'.
QString CustomDataRoot() {
  // An empty answer stays empty instead of becoming "/", because callers test for it to find out
  // whether there is custom data at all.
  QString folder = GetAppServices()->GetFolderPath(kFolderCustomData);
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// A relative data folder ("data\plant\") with '/' separators and its
// trailing separator, without the leading "data\".
QString BelowData(const QString& relativeFolder) {
  // Cuts five characters, the length of "data\", without looking at them; callers check for that
  // prefix first. "data\plant\" gives "plant/" and "data\" alone gives an empty text.
  QString rest = relativeFolder.mid(5);
  rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
  if (!rest.isEmpty() && !rest.endsWith(QLatin1Char('/'))) rest += QLatin1Char('/');
  return rest;
}

bool FileExistsInLibrary(const QString& path) {
  // The file manager's answer is final when there is one; the plain disk check serves only without
  // it.
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->Exists(path);
  return QFileInfo(path).isFile();
}

}  // namespace artbrowser_detail

namespace artbrowser_d = artbrowser_detail;

// These names are compared with item categories, and Custom and Favorites are also the names of
// the folders Refresh creates on disk. Renaming those two would leave the user's existing folders
// unused.
const QString ArtBrowser::kAll = QStringLiteral("All");
const QString ArtBrowser::kSearch = QStringLiteral("Search");
const QString ArtBrowser::kFavorites = QStringLiteral("Favorites");
const QString ArtBrowser::kCustom = QStringLiteral("Custom");
const QString ArtBrowser::kCompanyPrefix = QStringLiteral("[#COMPANY]");

const QStringList& ArtBrowser::MaterialFolders() {
  // The constructor adds these behind the caller's own folders in this order, each marked with '#'
  // as optional. Refresh lists files folder by folder, so the order here carries through to the
  // item list.
  static const QStringList folders = {QStringLiteral("data\\accessory\\texture\\"),
                                      QStringLiteral("data\\building\\door\\"),
                                      QStringLiteral("data\\building\\light\\"),
                                      QStringLiteral("data\\building\\roof\\"),
                                      QStringLiteral("data\\building\\wall\\"),
                                      QStringLiteral("data\\building\\window\\"),
                                      QStringLiteral("data\\deck_fence\\"),
                                      QStringLiteral("data\\deck_fence\\board\\"),
                                      QStringLiteral("data\\retwall\\"),
                                      QStringLiteral("data\\region\\"),
                                      QStringLiteral("data\\terrain\\"),
                                      QStringLiteral("data\\rock\\"),
                                      QStringLiteral("data\\pool\\accessory\\texture\\"),
                                      QStringLiteral("data\\pool\\coping\\"),
                                      QStringLiteral("data\\pool\\finish\\"),
                                      QStringLiteral("data\\pool\\tile\\"),
                                      QStringLiteral("data\\road\\accessory\\texture\\"),
                                      QStringLiteral("data\\road\\surface\\"),
                                      QStringLiteral("data\\washes\\"),
                                      QStringLiteral("data\\hatch\\")};
  return folders;
}

const QStringList& ArtBrowser::PlantModelFolders() {
  static const QStringList folders =
      QStringLiteral(
          "data\\plant\\,data\\plant2\\,data\\plant3\\,data\\tree\\,data\\tree2\\,"
          "data\\shrub\\,data\\shrub2\\")
          .split(QLatin1Char(','), Qt::SkipEmptyParts);
  return folders;
}

const QStringList& ArtBrowser::PlantPictureFolders() {
  static const QStringList folders =
      QStringLiteral("data\\plant_picture\\,data\\plant_picture2\\,data\\plant_picture3\\")
          .split(QLatin1Char(','), Qt::SkipEmptyParts);
  return folders;
}

// Puts a library index in front of the application's own. The previous one is returned so that the
// caller can put it back; null goes back to the application's. Ownership stays with the caller, as
// nothing here deletes it.
ResourceInfo* ArtBrowser::SetResourceInfo(ResourceInfo* info) {
  ResourceInfo* previous = artbrowser_d::g_resourceInfo;
  artbrowser_d::g_resourceInfo = info;
  return previous;
}

ResourceInfo* ArtBrowser::GetResourceInfo() {
  if (artbrowser_d::g_resourceInfo) return artbrowser_d::g_resourceInfo;
  App* app = App::Get();
  return app ? app->GetResourceInfo() : nullptr;
}

// ---------------------------------------------------------------------------
// Construction

ArtBrowser::ArtBrowser(QWidget* parent, const std::vector<int>& kinds, const QString& selection,
                       const QStringList& folders, const QString& title, int contextId)
    : BaseDialog(parent, HelpCommands::kDefaultTopic),
      title_(title),
      kinds_(kinds),
      selection_(selection),
      folders_(folders),
      contextId_(contextId),
      category_(kAll),
      tempItem_(std::make_unique<ResourceItem>()) {
  setWindowTitle(QStringLiteral("Choose artwork"));
  setMinimumSize(artbrowser_d::kMinWidth, artbrowser_d::kMinHeight);
  setAcceptDrops(true);
  RememberPlacement(QStringLiteral("ArtBrowser"));
  Settings* settings = GetSettings();
  sortByBotanical_ = settings && settings->sortPlantsByBot;

  // Must come before the first Refresh, which takes the category and the material switch from the
  // record found here.
  FindOrAddState();
  // A failed model preview turned model previews off; the browser tries
  // again.
  if (settings) settings->previewsEnabled = true;

  const QString first = folders_.isEmpty() ? QString() : folders_.front();
  static const char* const kPlantFolderMarks[] = {
      "data\\plant\\", "data\\plant_picture\\", "data\\plant_picture2\\", "data\\plant_picture3\\"};
  // The marks are written with backslashes, while a caller may pass the folder with either
  // separator.
  QString firstBackslashed = first;
  firstBackslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
  const bool plant =
      std::any_of(std::begin(kPlantFolderMarks), std::end(kPlantFolderMarks),
                  [&firstBackslashed](const char* mark) {
                    return firstBackslashed.contains(QLatin1String(mark), Qt::CaseInsensitive);
                  });
  if (plant) {
    plantMode_ = true;
    // The photo edition designs with plant pictures only, whatever the
    // current plant's file is.
    const int kind = IsPhotoEdition() ? kPicture
                     : selection_.isEmpty() ? kFileUnknown
                                            : GetFileType(selection_);
    // Plant mode replaces the kinds the caller asked for by a single one. Refresh sets it again
    // from showModels_, so that flag is what decides from then on.
    kinds_.assign(1, kind);
    showModels_ = kind == kModel;
  } else if (artbrowser_d::SameText(first, QStringLiteral("#material"))) {
    materialMode_ = true;
    // "#material" is a marker and no folder, so it must leave the list before the folders are
    // resolved.
    folders_.removeFirst();
    for (const QString& folder : MaterialFolders()) {
      // A folder the caller already named, plain or optional, is not added twice. One named
      // plainly thus stays in view whatever the material switch says.
      const QString optional = QLatin1Char('#') + folder;
      if (!artbrowser_d::ContainsNoCase(folders_, folder) &&
          !artbrowser_d::ContainsNoCase(folders_, optional))
        folders_.append(optional);
    }
  }

  // Drops everything from the first '*' on, so "data\rock\a.jpg*2" becomes "data\rock\a.jpg"; the
  // lookups below need the bare path.
  const qsizetype star = selection_.indexOf(QLatin1Char('*'));
  if (star >= 0) selection_.truncate(star);

  // A current material from an optional folder would not be in the list while those folders are
  // hidden, so the switch is turned on for it. For "data\rock\a.jpg" this happens when the folders
  // hold "#data\rock\".
  if (materialMode_ && !showAllMaterials_ && !selection_.isEmpty()) {
    const QString folder = GetRelativeFolder(selection_);
    for (const QString& entry : folders_) {
      if (entry.startsWith(QLatin1Char('#')) && artbrowser_d::SameText(entry.mid(1), folder)) {
        showAllMaterials_ = true;
        // Stored in the record as well, since Refresh(true) below overwrites the member from
        // there.
        State()->showAllMaterials = true;
        break;
      }
    }
  }

  // The order matters. Refresh settles the category, and its null checks skip the panels not made
  // yet; CreatePanels builds the category panel with that result; Select then fills the
  // information panel, status line and OK button, which must exist by now.
  Refresh(true);
  CreatePanels();
  Select(selection_);
  Layout();
}

ArtBrowser::~ArtBrowser() {
  // The panels go before the model they read.
  delete thumbnails_;
  delete categories_;
  delete splitter_;
  delete info_;
  if (Settings* settings = GetSettings()) settings->previewsEnabled = true;
}

int ArtBrowser::DoModal() { return exec(); }

// Makes the child windows with placeholder rectangles of one pixel; Layout gives them their real
// places. The thumbnails and categories take a reference to the browser, which is why the
// destructor deletes them itself.
void ArtBrowser::CreatePanels() {
  thumbnails_ = new ArtThumbnails(*this, this);
  categories_ = new ArtCategories(*this, this, title_, category_);
  splitter_ = new Splitter();
  splitter_->Create(this, QRect(0, 0, 1, 1), kSplitterId);
  splitter_->SetCommandSink([this](int id, int position) {
    if (id == kSplitterId) OnSplitterMoved(position);
  });
  splitter_->show();
  info_ = new ArtInfo(*this, this);

  status_ = new Static();
  status_->Create(this, QRect(0, 0, 1, 1), kStatusId, QString());
  ok_ = new Button();
  ok_->Create(this, QRect(0, 0, 1, 1), 1, QStringLiteral("OK"));
  cancel_ = new Button();
  cancel_->Create(this, QRect(0, 0, 1, 1), 2, QStringLiteral("Cancel"));
  // The sink guards against a button command that arrives after the browser is gone; the copy of
  // the QPointer is null by then.
  const QPointer<ArtBrowser> self(this);
  auto command = [self](int id) {
    if (!self) return;
    if (id == 1)
      self->OnOK();
    else if (id == 2)
      self->reject();
  };
  ok_->SetCommandSink(command);
  cancel_->SetCommandSink(command);
  SetItem(kStatusId, status_);
  SetItem(1, ok_);
  SetItem(2, cancel_);
  SetItem(kSplitterId, splitter_);
}

// ---------------------------------------------------------------------------
// Context records

void ArtBrowser::FindOrAddState() {
  // Finds the record of this context id or adds a fresh one that starts on "All". An index is kept
  // rather than a pointer, because adding a record for another context can move the whole vector
  // in memory.
  std::vector<ArtBrowserState>& states = artbrowser_d::States();
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].contextId == contextId_) {
      stateIndex_ = static_cast<int>(i);
      return;
    }
  }
  ArtBrowserState state;
  state.contextId = contextId_;
  state.category = kAll;
  state.selection = selection_;
  states.push_back(state);
  stateIndex_ = static_cast<int>(states.size() - 1);
}

ArtBrowserState* ArtBrowser::State() {
  std::vector<ArtBrowserState>& states = artbrowser_d::States();
  // ResetStates can empty the list while a browser is open, so the index is checked on each use
  // and the record made anew if it is gone. The pointer returned holds only until the list next
  // grows or is cleared.
  if (stateIndex_ < 0 || stateIndex_ >= static_cast<int>(states.size())) FindOrAddState();
  return &states[static_cast<size_t>(stateIndex_)];
}

void ArtBrowser::SaveState() {
  // The search text is left out on purpose: SetSearchText writes it straight into the record, and
  // the browser has no copy of its own.
  ArtBrowserState* state = State();
  state->contextId = contextId_;
  state->category = category_;
  state->selection = selection_;
  state->showAllMaterials = showAllMaterials_;
}

void ArtBrowser::ResetStates() { artbrowser_d::States().clear(); }

const ArtBrowserState* ArtBrowser::FindState(int contextId) {
  // Unlike State, this adds nothing: an unknown context gives null. The pointer goes stale when
  // the list grows or is cleared.
  for (const ArtBrowserState& state : artbrowser_d::States()) {
    if (state.contextId == contextId) return &state;
  }
  return nullptr;
}

void ArtBrowser::SetSearchText(const QString& text) { State()->searchText = text; }

QString ArtBrowser::GetSearchText() const {
  const ArtBrowserState* state = FindState(contextId_);
  return state ? state->searchText : QString();
}

// ---------------------------------------------------------------------------
// The lists

void ArtBrowser::Refresh(bool reload) {
  // Rebuilds the item list from the folders and kinds. With `reload` it also takes the category
  // and material switch from the record and fits the category to the selection; without it the
  // current category stands. The wait cursor set here is undone on the last line, so a return
  // added in between would leave it showing.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  listStale_ = false;
  infoCache_.clear();
  resolvedFolders_.clear();
  itemList_.clear();
  QStringList folders = folders_;

  if (reload) {
    const ArtBrowserState* state = State();
    category_ = state->category;
    showAllMaterials_ = state->showAllMaterials;
    // A search or favorites view is resumed only if the record's selection is still the current
    // one. Otherwise the category is emptied, and the selected item's own category can take its
    // place further down.
    if (artbrowser_d::IsSearchOrFavorites(category_) &&
        !artbrowser_d::SameText(state->selection, selection_))
      category_.clear();
  }

  if (plantMode_) {
    // In plant mode the folders given to the constructor no longer count; only the choice between
    // models and pictures does.
    folders = showModels_ ? PlantModelFolders() : PlantPictureFolders();
    kinds_.assign(1, showModels_ ? kModel : kPicture);
  } else if (materialMode_) {
    QStringList kept;
    for (const QString& folder : folders) {
      // With the material switch off, "#data\rock\" is dropped; with it on, the folder is listed
      // as "data\rock\". Names without the mark are kept either way.
      if (!folder.startsWith(QLatin1Char('#')))
        kept.append(folder);
      else if (showAllMaterials_)
        kept.append(folder.mid(1));
    }
    folders = kept;
  }

  // The library's own Custom and Favorites folders under the custom data.
  const QString customData = artbrowser_d::CustomDataRoot();
  QString subPath;
  // The first folder alone decides where this library keeps its own files: "data\plant\" leads to
  // "plant/Custom/" and "plant/Favorites/" below the custom data. If it does not lie under
  // "data\", the two folders sit directly in the custom data root.
  if (!folders.isEmpty()) {
    const QString relative = GetRelativeFolder(folders.front());
    if (artbrowser_d::StartsWithNoCase(relative, QStringLiteral("data\\")))
      subPath = artbrowser_d::BelowData(relative);
  }
  if (!customData.isEmpty()) {
    customFolder_ = customData + subPath + kCustom + QLatin1Char('/');
    favoritesFolder_ = customData + subPath + kFavorites + QLatin1Char('/');
    CreateFolderPath(customFolder_);
    CreateFolderPath(favoritesFolder_);
  } else {
    customFolder_.clear();
    favoritesFolder_.clear();
  }

  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    // Different entries can resolve to the same folder; listing it twice would show each of its
    // files twice.
    const QString full = GetFolderOfPath(folder);
    if (!full.isEmpty() && !artbrowser_d::ContainsNoCase(resolvedFolders_, full))
      resolvedFolders_.append(full);
  }

  SuperFileMgr* files = GetSuperFileMgr();
  if (files && !customData.isEmpty()) {
    // Looks at the custom data counterpart of every data folder and adds the subfolders found
    // there. Folders outside "data\" have no counterpart and are passed over.
    for (const QString& folder : folders) {
      if (folder.isEmpty()) continue;
      const QString relative = GetRelativeFolder(folder);
      if (!artbrowser_d::StartsWithNoCase(relative, QStringLiteral("data\\"))) continue;
      QStringList subfolders;
      files->ListFolder(customData + artbrowser_d::BelowData(relative), subfolders);
      for (QString sub : subfolders) {
        if (!sub.endsWith(QLatin1Char('/'))) sub += QLatin1Char('/');
        if (artbrowser_d::ContainsNoCase(resolvedFolders_, sub)) continue;
        // The favorites folder is taken without looking inside, as it may hold nothing but link
        // files, which are not among the listed kinds. Other subfolders are taken only when they
        // hold a file that can be shown.
        if (artbrowser_d::SameText(sub, favoritesFolder_)) {
          resolvedFolders_.append(sub);
          continue;
        }
        QStringList held;
        files->ListFilesOfTypes(kinds_, sub, held);
        if (!held.isEmpty()) resolvedFolders_.append(sub);
      }
    }
  }

  if (files) {
    for (const QString& folder : resolvedFolders_)
      files->ListFilesOfTypes(kinds_, folder, itemList_);
  }

  if (reload) {
    if (!selection_.isEmpty()) {
      // Moves the category to one that contains the selected item, so that the browser opens where
      // the item can be seen. If the record says "Trees" and the item is filed under "Shrubs",
      // "Shrubs" is taken. "All" gives way in the same manner unless the item has a category of
      // that name, while search and favorites are left as they are.
      const ResourceItem* entry = GetItemInfo(selection_);
      if (entry && !entry->categories.empty() && !artbrowser_d::IsSearchOrFavorites(category_)) {
        bool among = false;
        for (int category : entry->categories) {
          if (artbrowser_d::SameText(artbrowser_d::InternedText(category), category_)) among = true;
        }
        const int kind = GetFileType(selection_);
        const bool kindListed = std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end();
        // An item of a kind not listed here cannot appear under any category, so it may fill an
        // empty category but not replace a chosen one.
        if (!among && (category_.isEmpty() || kindListed))
          category_ = artbrowser_d::InternedText(entry->categories.front());
      }
    }
    // The buttons are built after the category is settled, because they are told which one is
    // current.
    if (categories_) categories_->BuildButtons(category_);
  }
  if (thumbnails_) thumbnails_->Rebuild();
  QGuiApplication::restoreOverrideCursor();
}

const ResourceItem* ArtBrowser::GetItemInfo(const QString& path) {
  if (path.isEmpty()) return nullptr;
  // Entries are stored as copies, since LookUpItemInfo may answer with tempItem_, which its next
  // call overwrites. Refresh clears the cache, so a pointer from here must not be kept across it.
  auto cached = infoCache_.find(path);
  if (cached != infoCache_.end()) return &cached->second;
  const ResourceItem* found = LookUpItemInfo(path);
  if (!found) return nullptr;
  return &infoCache_.emplace(path, *found).first->second;
}

const ResourceItem* ArtBrowser::LookUpItemInfo(const QString& path) {
  ResourceInfo* info = GetResourceInfo();
  const ResourceItem* item = info ? info->FindFileInSets(path, kinds_) : nullptr;
  // Plant entries are given at least four values, so that code reading the later ones finds zeros
  // instead of running past the end.
  const size_t valueCount = plantMode_ ? 4 : 2;
  if (!item) {
    // A file the library index does not know, such as one the user added, gets a made-up entry:
    // its lower-case name, and its folder as the only category. "data\plant\rose.jpg" is thus
    // filed under "plant".
    AppServices* app = GetAppServices();
    *tempItem_ = ResourceItem();
    tempItem_->name = app->InternString(FileBaseName(path).toLower());
    const int folder = app->InternString(artbrowser_d::HoldingFolderName(path));
    // Index 0 stands for no text, so a path without a folder gets no category and shows up only in
    // lists that do not go by category.
    if (folder != 0) tempItem_->categories.push_back(folder);
    tempItem_->values.assign(valueCount, 0);
    return tempItem_.get();
  }
  // Pads a copy, because the entry found belongs to the shared index.
  if (plantMode_ && item->values.size() < valueCount) {
    *tempItem_ = *item;
    tempItem_->values.resize(valueCount, 0);
    return tempItem_.get();
  }
  return item;
}

QString ArtBrowser::GetItemName(const QString& path, const ResourceItem& info) const {
  if (plantMode_) {
    // Plants take this name only while the botanical order is on, other artwork its display name.
    // Where that text is empty, the name comes from the file.
    if (sortByBotanical_ && info.values.size() >= 4) {
      const QString botanical = artbrowser_d::InternedText(info.values[0]);
      if (!botanical.isEmpty()) return botanical;
    }
  } else {
    const QString display = artbrowser_d::InternedText(info.displayName);
    if (!display.isEmpty()) return display;
  }
  return FileBaseName(path);
}

bool ArtBrowser::MatchesPlantSearch(const ResourceItem& info) const {
  static const PlantSearchCriteria kEverything;
  Settings* settings = GetSettings();
  // Without settings a default set of criteria is used. The tests below are joined by "and": the
  // first one that fails rejects the plant.
  const PlantSearchCriteria& criteria = settings ? settings->GetLibraryPlantSearch() : kEverything;
  if (!criteria.commonName.isEmpty()) {
    const QString name = artbrowser_d::InternedText(info.name);
    if (name.isEmpty() || !name.contains(criteria.commonName, Qt::CaseInsensitive)) return false;
  }
  if (!criteria.botanicalName.isEmpty()) {
    const QString botanical = artbrowser_d::InternedText(info.Value(2));
    if (botanical.isEmpty() || !botanical.contains(criteria.botanicalName, Qt::CaseInsensitive))
      return false;
  }
  if (!criteria.allZones) {
    // One shared zone is enough. With "4,5,6" on the plant and only zone 5 ticked, the second part
    // gives n = 5, which reads zones[4]. A part without digits gives 0 and is out of range, so a
    // plant without zone data fails as soon as not all zones are allowed.
    bool inZone = false;
    const QStringList zones = artbrowser_d::InternedText(info.Value(3)).split(QLatin1Char(','));
    for (const QString& zone : zones) {
      const int n = artbrowser_d::LeadingInt(zone);
      if (n >= 1 && n <= PlantSearchCriteria::kZoneCount && criteria.zones[size_t(n - 1)])
        inZone = true;
    }
    if (!inZone) return false;
  }
  if (criteria.allTypes) return true;
  const QStringList& typeNames = artbrowser_d::PlantTypeNames();
  for (int i = 0; i < PlantSearchCriteria::kTypeCount; ++i) {
    // A title that could not be loaded is skipped, as an empty text would match a category whose
    // text is also empty.
    if (!criteria.types[size_t(i)] || typeNames[i].isEmpty()) continue;
    for (int category : info.categories) {
      if (artbrowser_d::SameText(artbrowser_d::InternedText(category), typeNames[i])) return true;
    }
  }
  // Reached also when no type is ticked at all: then no plant matches.
  return false;
}

bool ArtBrowser::AcceptItem(const QString& path, QString* name) {
  // Decides whether an item belongs to the current category and, only if so, writes its name.
  // Items marked as excluded are refused everywhere, even under "All".
  const ResourceItem* info = GetItemInfo(path);
  if (!info || info->excluded) return false;
  bool accepted = false;
  if (artbrowser_d::SameText(category_, kAll)) {
    accepted = true;
  } else if (artbrowser_d::SameText(category_, kSearch)) {
    if (plantMode_) {
      accepted = MatchesPlantSearch(*info);
    } else {
      const QString text = GetSearchText();
      const QString itemName = GetItemName(path, *info);
      // An empty search text accepts every item, so a search starts with the full list.
      accepted =
          text.isEmpty() || (!itemName.isEmpty() && itemName.contains(text, Qt::CaseInsensitive));
    }
  } else {
    // Favorites and Custom come here too. A file lying in one of those folders without an index
    // entry has the folder's name as its category, and so matches without a link.
    for (int category : info->categories) {
      if (artbrowser_d::SameText(artbrowser_d::InternedText(category), category_)) accepted = true;
    }
  }
  if (accepted && name) *name = GetItemName(path, *info);
  return accepted;
}

void ArtBrowser::ListItems(QStringList& paths, QStringList& names) {
  // Fills two lists that run in step: names[i] belongs to paths[i]. For favorites, the targets of
  // the link files follow the items that passed the filter.
  paths.clear();
  names.clear();
  for (const QString& path : itemList_) {
    QString name;
    if (!AcceptItem(path, &name)) continue;
    paths.append(path);
    names.append(name);
  }
  if (!artbrowser_d::SameText(category_, kFavorites) || favoritesFolder_.isEmpty()) return;
  SuperFileMgr* files = GetSuperFileMgr();
  if (!files) return;
  QStringList links;
  files->ListFilesOfType(kFavorite, favoritesFolder_, links);
  ResourceInfo* info = GetResourceInfo();
  for (const QString& link : links) {
    const QString target = ReadFavoriteLink(link);
    // A link that cannot be read or whose target no longer exists is passed over silently; its
    // file stays on disk.
    if (target.isEmpty()) continue;
    const ResourceItem* entry = info ? info->FindFileInSets(target, kinds_) : nullptr;
    if (entry && entry->excluded) continue;
    paths.append(target);
    // A target the index does not know is still listed, under its file name.
    names.append(entry ? GetItemName(target, *entry) : FileBaseName(target));
  }
}

// ---------------------------------------------------------------------------
// Selection and categories

void ArtBrowser::Select(const QString& path) {
  // Makes the path the current choice and brings the panel, status line, OK button and record in
  // line with it. An empty path clears the choice, which turns OK off.
  selection_ = path.isEmpty() ? QString() : MakePathRelative(path);
  if (info_) info_->ShowItem(selection_);
  // The status line names the item as the library and the designs do (its
  // stored path), not where the file happens to lie on this machine.
  if (status_) status_->SetText(selection_);
  if (ok_) ok_->setEnabled(!selection_.isEmpty());
  SaveState();
}

void ArtBrowser::SetCategory(const QString& category) {
  // Search and favorites are rebuilt even when chosen again, since the search text or the links
  // may have changed while the category stayed the same.
  const bool reload =
      !artbrowser_d::SameText(category, category_) || artbrowser_d::IsSearchOrFavorites(category);
  category_ = category;
  // The category is already set at this point, so the thumbnails that Refresh rebuilds show the
  // new one. Passing false matters: a reload would bring back the old category from the record,
  // which is saved only below.
  if (listStale_) Refresh(false);
  if (reload) {
    if (thumbnails_) thumbnails_->Rebuild();
    SaveState();
  }
}

void ArtBrowser::SetShowModels(bool show) {
  // The photo edition's plant browser stays on the pictures.
  if (show && IsPhotoEdition()) return;
  if (show == showModels_) return;
  showModels_ = show;
  Refresh(true);
}

void ArtBrowser::SetSortByBotanical(bool sort) {
  if (sort == sortByBotanical_) return;
  sortByBotanical_ = sort;
  // Goes into the settings as well, where the next browser's constructor reads it.
  if (Settings* settings = GetSettings()) settings->SetSortPlantsByBot(sort);
  Refresh(true);
}

void ArtBrowser::SetShowAllMaterials(bool show) {
  if (show == showAllMaterials_) return;
  showAllMaterials_ = show;
  // Refresh(true) reads the switch back from the record; without this line the change would be
  // undone at once.
  State()->showAllMaterials = show;
  Refresh(true);
}

// ---------------------------------------------------------------------------
// Favorite links

QString ArtBrowser::GetFavoriteLinkPath(const QString& item) const {
  // Builds the link's name from the item's file name: "rose.jpg" gives "rose_jpg.fav" in the
  // favorites folder. Keeping the extension lets "rose.jpg" and "rose.png" have a link each. Add
  // and remove both go through here, so they agree on the file.
  if (favoritesFolder_.isEmpty() || item.isEmpty()) return {};
  const QString name = GetFileName(SplitEntryPath(item));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString base = dot >= 0 ? name.left(dot) : name;
  const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
  if (base.isEmpty() && extension.isEmpty()) return {};
  return favoritesFolder_ + base + QLatin1Char('_') + extension + QStringLiteral(".fav");
}

bool ArtBrowser::AddFavorite(const QString& item) {
  const QString link = GetFavoriteLinkPath(item);
  const QString target = MakePathRelative(SplitEntryPath(item));
  if (link.isEmpty() || target.isEmpty()) return false;
  // The folder was made by Refresh but may have been deleted since.
  CreateFolderPath(favoritesFolder_);
  const QString line = target + QStringLiteral("\r\n");
  // The link is UTF-16 text, low byte first, behind its byte order mark. Splitting each unit by
  // hand gives the same bytes on every machine: 'A' becomes 41 00.
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : line) {
    const char16_t unit = c.unicode();
    bytes.append(static_cast<char>(unit & 0xFF));
    bytes.append(static_cast<char>(unit >> 8));
  }
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves
  // an existing link as it was.
  QSaveFile file(link);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool ArtBrowser::RemoveFavorite(const QString& item) {
  const QString link = GetFavoriteLinkPath(item);
  if (link.isEmpty()) return false;
  QFileInfo info(link);
  // A link that is already gone counts as removed. The symlink test is needed because exists()
  // answers false for a symlink whose target is missing, though the symlink itself can still be
  // deleted.
  if (!info.exists() && !info.isSymLink()) return true;
  if (QFile::remove(link)) return true;
  SuperFileMgr* files = GetSuperFileMgr();
  // Asked only after the removal failed, to choose between the two messages.
  const bool readOnly = files ? files->IsReadOnly(link) : !info.isWritable();
  ShowErrorMessage(readOnly ? 7048 : 7049, link, this);
  return false;
}

QString ArtBrowser::ReadFavoriteLink(const QString& linkFile) {
  QFile file(linkFile);
  if (linkFile.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  // Reads no more than a link needs, however large the file is, and tells the encoding by the
  // leading bytes; text without a mark is taken as UTF-8.
  const QByteArray bytes = file.read(artbrowser_d::kMaxLinkBytes);
  QString text;
  if (bytes.startsWith("\xFF\xFE")) {
    // A stray last byte is left out: 7 bytes hold the mark and two whole units, and the loop then
    // never reads past the end.
    const qsizetype units = (bytes.size() - 2) / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
      const auto low = static_cast<uint8_t>(bytes[2 + 2 * i]);
      const auto high = static_cast<uint8_t>(bytes[3 + 2 * i]);
      text.append(QChar(static_cast<char16_t>(low | (high << 8))));
    }
  } else if (bytes.startsWith("\xEF\xBB\xBF")) {
    text = QString::fromUtf8(bytes.mid(3));
  } else {
    text = QString::fromUtf8(bytes);
  }
  qsizetype end = 0;
  // Only the first line counts; a null character ends it too.
  while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n') &&
         text[end] != QChar(0)) {
    ++end;
  }
  // A longer line is no path this program wrote.
  if (end == 0 || end > artbrowser_d::kMaxLinkLine) return {};
  const QString target = text.left(end);
  // The target must lie in the library: the data folder or the custom data.
  const QString real = NormalizeConfinedPath(target);
  if (real.isEmpty()) return {};
  const QString relative = MakePathRelative(real);
  // Checked on the normalized path, not on the text of the link, so ".." parts have been dealt
  // with before the prefix is compared.
  if (!artbrowser_d::StartsWithNoCase(relative, QStringLiteral("data\\")) &&
      !artbrowser_d::StartsWithNoCase(relative, QStringLiteral("Custom Data\\"))) {
    return {};
  }
  if (!artbrowser_d::FileExistsInLibrary(real)) return {};
  return real;
}

// ---------------------------------------------------------------------------
// The window

void ArtBrowser::OnOK() {
  // OK does nothing without a choice, and the window stays open. The base class is called by name
  // because accept() below leads back here and would otherwise recurse without end.
  if (selection_.isEmpty()) return;
  BaseDialog::accept();
}

// Qt's own ways of accepting a dialog, such as the Enter key, thus pass the same check as the OK
// button.
void ArtBrowser::accept() { OnOK(); }

void ArtBrowser::done(int result) {
  // A browser that never showed has no placement worth keeping.
  if (placed_)
    BaseDialog::done(result);
  else
    QDialog::done(result);
}

void ArtBrowser::ShowHelp() {
  if (Scene* scene = GetScene()) scene->Tools().ShowContextHelp();
}

int ArtBrowser::InfoPanelHeight() { return artbrowser_d::g_infoPanelHeight; }

void ArtBrowser::SetInfoPanelHeight(int units) {
  // Changes the shared height only; an open browser shows it at its next Layout.
  artbrowser_d::g_infoPanelHeight =
      std::clamp(units, artbrowser_d::kMinInfoHeight, artbrowser_d::kMaxInfoHeight);
}

void ArtBrowser::Layout() {
  // Works from the bottom up: a strip of 20 units for the buttons and status line, above it the
  // categories on the left, and on the right the information panel, the splitter and the
  // thumbnails, which get what is left.
  const UiMetrics& metrics = GetUiMetrics();
  auto dx = [&metrics](int units) { return metrics.DialogX(units); };
  auto dy = [&metrics](int units) { return metrics.DialogY(units); };
  const int left = 0;
  const int top = 0;
  const int right = std::max(width(), dy(160));
  const int bottom = std::max(height(), dy(160));
  auto place = [](QWidget* widget, int l, int t, int r, int b) {
    // Callers give right and bottom edges that lie just outside the widget, while a QRect made
    // from two points includes both, hence the minus one. Widgets not made yet are skipped, as a
    // resize may come before CreatePanels.
    if (widget) widget->setGeometry(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
  };

  // Counted in units from the right edge, OK runs from 108 to 58 and Cancel from 56 to 6, which
  // leaves a gap of 2 between them.
  place(ok_, right - dx(108), bottom - dy(17), right - dx(108) + dx(50), bottom - dy(17) + dy(12));
  place(cancel_, right - dx(56), bottom - dy(17), right - dx(56) + dx(50),
        bottom - dy(17) + dy(12));
  if (ok_) ok_->update();
  if (cancel_) cancel_->update();
  // Ends about 6 units before the OK button: 4 + (right - 118) is right - 114. The width never
  // drops below one pixel.
  place(status_, left + dx(4), bottom - dy(16), left + dx(4) + std::max(1, right - dx(118)),
        bottom - dy(16) + dy(12));

  const int panelBottom = std::max(top, bottom - dy(20));
  place(categories_, left, top, left + dx(130), panelBottom);
  const int x = std::min(dx(130), right);
  // The height is stored in units and turned into pixels at each layout, so the browser follows
  // the metrics in use.
  const int infoHeight = dy(artbrowser_d::g_infoPanelHeight);
  place(info_, x, panelBottom - infoHeight, right, panelBottom);
  const int splitterTop = panelBottom - infoHeight - dy(3);
  place(splitter_, x + 1, splitterTop, right, splitterTop + dy(3));
  if (splitter_)
    splitter_->SetRange(QPoint(x, panelBottom - dy(artbrowser_d::kMaxInfoHeight)),
                        QPoint(right, panelBottom - dy(artbrowser_d::kMinInfoHeight)));
  place(thumbnails_, x, top, right, std::max(top + 1, splitterTop));
}

void ArtBrowser::OnSplitterMoved(int position) {
  if (!info_) return;
  const int by = std::max(1, GetUiMetrics().by);
  // QRect::bottom() is the last row inside the panel, so one is added to get its edge. With that
  // edge at 600, the splitter at 360 and `by` at 16, 240 pixels give 240 * 8 / 16 = 120 units.
  const int pixels = info_->geometry().bottom() + 1 - position;
  const int units =
      std::clamp(pixels * 8 / by, artbrowser_d::kMinInfoHeight, artbrowser_d::kMaxInfoHeight);
  // Small movements can round to the same unit; there is nothing to lay out again then.
  if (units == artbrowser_d::g_infoPanelHeight) return;
  artbrowser_d::g_infoPanelHeight = units;
  Layout();
}

void ArtBrowser::resizeEvent(QResizeEvent* event) {
  BaseDialog::resizeEvent(event);
  Layout();
}

void ArtBrowser::PlaceWindow() {
  App* app = App::Get();
  QWidget* main = app ? app->MainWindow() : nullptr;
  // Without the application's main window, the window that holds the parent serves to size and
  // centre the browser.
  if (!main && parentWidget()) main = parentWidget()->window();
  // A remembered placement wins over the computed one, and the size below is used only when there
  // is none.
  if (RestorePlacement()) {
    // The author mode's browser covers the main window.
    if (app && main && app->GetCmdLine().authorMode) {
      // The maximized state has to go first, or the window would stay maximized instead of taking
      // the main window's rectangle.
      setWindowState(windowState() & ~Qt::WindowMaximized);
      setGeometry(main->geometry());
    }
    return;
  }
  QRect area;
  if (main) {
    area = main->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // A main window of 1280 x 800 gives 1230 x 750, and one 720 wide still gives 700. With neither a
  // window nor a screen the area is empty, the least size applies and the window is not moved.
  const int w = std::max(area.width() - artbrowser_d::kSizeMargin, artbrowser_d::kMinPlacedWidth);
  const int h = std::max(area.height() - artbrowser_d::kSizeMargin, artbrowser_d::kMinPlacedHeight);
  resize(w, h);
  if (area.isValid()) move(area.center() - QPoint(w / 2, h / 2));
}

void ArtBrowser::showEvent(QShowEvent* event) {
  // Placed once, at the first show the program asks for. Spontaneous events come from the window
  // system, for instance when a minimized window is restored, and must not move the window.
  // `placed_` also tells done() whether there is a placement to keep.
  if (!placed_ && !event->spontaneous()) {
    placed_ = true;
    PlaceWindow();
    Layout();
  }
  // The panel is made hidden; the placed browser shows it.
  if (info_) info_->show();
  // The placement is restored above; the base's own restore is skipped.
  QDialog::showEvent(event);
}

// ---------------------------------------------------------------------------
// Dragging an item out

QString ArtBrowser::DraggedItem(const QMimeData* data) {
  // Reads the item path from a drag and holds it to the same conditions as a favorite link: inside
  // the library and existing. Anything else gives an empty text, which the drag handlers take as a
  // foreign drag.
  const QLatin1String type(kItemMimeType);
  if (data == nullptr || !data->hasFormat(type)) return {};
  const QByteArray bytes = data->data(type);
  if (bytes.isEmpty() || bytes.size() > artbrowser_d::kMaxDraggedBytes) return {};
  const QString real = NormalizeConfinedPath(QString::fromUtf8(bytes));
  if (real.isEmpty()) return {};
  const QString relative = MakePathRelative(real);
  if (!artbrowser_d::StartsWithNoCase(relative, QStringLiteral("data\\")) &&
      !artbrowser_d::StartsWithNoCase(relative, QStringLiteral("Custom Data\\"))) {
    return {};
  }
  if (!artbrowser_d::FileExistsInLibrary(real)) return {};
  // The stored form of the path is returned, not the real one that was just checked.
  return relative;
}

void ArtBrowser::dragEnterEvent(QDragEnterEvent* event) {
  const QString item = DraggedItem(event->mimeData());
  if (!item.isEmpty()) {
    draggedItem_ = item;
    // Nothing is dropped on the browser itself.
    event->setDropAction(Qt::IgnoreAction);
    // Accepted even though nothing can be dropped here: Qt sends the later move and leave events
    // only to a widget that accepted the enter event, and the leave event is what takes the item
    // out.
    event->accept();
    return;
  }
  // Forgets an item from an earlier drag, so that a foreign drag leaving the window does not
  // select it.
  draggedItem_.clear();
  BaseDialog::dragEnterEvent(event);
}

void ArtBrowser::dragMoveEvent(QDragMoveEvent* event) {
  if (!draggedItem_.isEmpty()) {
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    return;
  }
  BaseDialog::dragMoveEvent(event);
}

void ArtBrowser::dropEvent(QDropEvent* event) {
  // Dropped back on the browser: nothing happens.
  draggedItem_.clear();
  event->ignore();
}

void ArtBrowser::dragLeaveEvent(QDragLeaveEvent* event) {
  // Copied before it is cleared: the drag over this window is finished whatever happens next, but
  // the item is still needed below.
  const QString item = draggedItem_;
  draggedItem_.clear();
  BaseDialog::dragLeaveEvent(event);
  // A drag cancelled over the browser leaves it too; only a pointer
  // outside the browser's window takes the item out.
  if (item.isEmpty() || frameGeometry().contains(QCursor::pos())) return;
  Select(item);
  if (selection_.isEmpty()) return;
  // Ended after the event: the modal loop lets go of the other windows
  // while the drag goes on.
  const QPointer<ArtBrowser> self(this);
  // The browser may be closed or deleted before the timer fires. Qt drops the call when the
  // context object is gone, and the visibility test keeps a browser that was closed in the
  // meantime from being accepted.
  QTimer::singleShot(0, this, [self] {
    if (self && self->isVisible()) self->OnOK();
  });
}
