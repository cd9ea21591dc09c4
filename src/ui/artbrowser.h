#pragma once
// The library browser: the modal dialog through which the user chooses one
// item of the content library (a picture, a model, a style, a shape or a
// plan symbol). The library is the delivered data folders, their copies
// under the user's "Custom Data" folder, and a Favorites folder per
// library.
//
// The browser owns the library model as its panels see it: the folder
// list, the item list, the current category and filters, the per-opener
// memory of the last category and search, and the favorite links. The
// model is built in the constructor, before any window shows, so that the
// panels can fill themselves when they are made; it works without the
// window being shown, which is how the tests drive it.
//
//   ArtCategories  the category panel on the left (artcategories.h)
//   ArtThumbnails  the thumbnail grid on the right (artthumbnails.h)
//   ArtInfo        the item information panel below the grid (artinfo.h)
//
// Paths: the selection is kept in relative form (MakePathRelative: relative
// to the program folder, or beginning with "Custom Data\"); the item list
// holds full paths.

#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/entrydlgs.h"

class ArtCategories;
class ArtInfo;
class ArtThumbnails;
class Splitter;
class Static;
class Button;
class QMimeData;
class ResourceInfo;
struct ResourceItem;

// One record per opener (context id), kept for the program's run.
struct ArtBrowserState {
  int contextId = 0;
  QString category;
  QString selection;
  QString searchText;
  bool showAllMaterials = false;
};

class ArtBrowser : public BaseDialog {
 public:
  // Item kinds (GetFileType values).
  static constexpr int kPicture = 0;
  static constexpr int kModel = 2;
  static constexpr int kStyle = 8;
  static constexpr int kShape = 11;
  static constexpr int kSymbol = 12;
  static constexpr int kFavorite = 15;
  // Control ids.
  static constexpr int kStatusId = 3154;
  static constexpr int kSplitterId = 100;
  // The MIME type of an item dragged out of the grid: the item's relative
  // path as UTF-8 text.
  static constexpr const char* kItemMimeType = "application/x-hortane-library-item";
  // The item a drag of that type carries, in relative form, when it names
  // an existing file of the data folder or the custom data (a drag may come
  // from any program); empty otherwise.
  static QString DraggedItem(const QMimeData* data);

  // The special categories.
  static const QString kAll;        // "All"
  static const QString kSearch;     // "Search"
  static const QString kFavorites;  // "Favorites"
  static const QString kCustom;     // "Custom"
  static const QString kCompanyPrefix;  // "[#COMPANY]"

  ArtBrowser(QWidget* parent, const std::vector<int>& kinds, const QString& selection,
             const QStringList& folders, const QString& title, int contextId);
  ~ArtBrowser() override;

  // Runs the dialog; QDialog::Accepted when an item was chosen (read it
  // with GetSelection), else QDialog::Rejected.
  int DoModal();

  // The resource-information table the browser reads the items'
  // categories, names and values from: the registered one, else the
  // application's. Returns the previous registration (null: none).
  static ResourceInfo* SetResourceInfo(ResourceInfo* info);
  static ResourceInfo* GetResourceInfo();

  // The material folders that a "#material" folder list stands for.
  static const QStringList& MaterialFolders();
  // The plant libraries' model and picture folders.
  static const QStringList& PlantModelFolders();
  static const QStringList& PlantPictureFolders();

  // ---- Operations for the panels.

  // Makes the path the selection (relative form; empty: none), shows it in
  // the information panel and the status line, enables OK, saves the
  // context's state.
  void Select(const QString& path);
  // Makes the category current (reloading the grid when it changed, or
  // always for "Search" and "Favorites").
  void SetCategory(const QString& category);
  // Stores the text search of this context.
  void SetSearchText(const QString& text);
  QString GetSearchText() const;
  // The paths (full) and names of the items to show, in list order.
  void ListItems(QStringList& paths, QStringList& names);
  // Rebuilds the folder and item lists; reload also restores the
  // remembered category and rebuilds the category buttons.
  void Refresh(bool reload);
  std::vector<int> GetKinds() const { return kinds_; }

  // The mode switches of the category panel. Each does nothing when the
  // value does not change; otherwise it stores the value (the botanical
  // sort in the settings' "SortPlantsByBot", show-all in the context's
  // state) and refreshes with reload.
  void SetShowModels(bool show);
  void SetSortByBotanical(bool sort);
  void SetShowAllMaterials(bool show);
  bool GetSortByBotanical() const { return sortByBotanical_; }

  // Favorite links (item paths in any form). A link file lies in the
  // Favorites folder and is named after its item ("Rose.qvm":
  // "Rose_qvm.fav"); it holds one line, the item's relative path and
  // "\r\n", as UTF-16 with a byte-order mark. The link path is empty
  // while there is no Favorites folder or for an empty item.
  QString GetFavoriteLinkPath(const QString& item) const;
  // Writes (or overwrites) the item's link; false when it cannot be
  // written. Nothing is reported.
  bool AddFavorite(const QString& item);
  // Deletes the item's link; a link that exists and cannot be deleted is
  // reported (read-only, or any other failure) and answers false.
  bool RemoveFavorite(const QString& item);
  // The target of a link file (full path), or empty when the file is
  // unreadable, its line is longer than 259 characters, its target lies
  // outside the data and custom-data folders, or no longer exists.
  static QString ReadFavoriteLink(const QString& linkFile);

  // Closes with OK when an item is selected (the grid's double click).
  void OnOK();
  void accept() override;

  // The item's information entry, or the browser's stand-in for an item
  // without one (its folder's name as the one category, empty values, four
  // of them in plant mode). Never null for a non-empty path; the stand-in
  // lives until the next call.
  const ResourceItem* GetItemInfo(const QString& path);
  // The name the grid shows for the item.
  QString GetItemName(const QString& path, const ResourceItem& info) const;
  // Whether the item passes the current category and filters; its name
  // when it does.
  bool AcceptItem(const QString& path, QString* name = nullptr);
  // The plant search of the settings against an entry.
  bool MatchesPlantSearch(const ResourceItem& info) const;

  // ---- Read by the panels.
  const QString& GetCurrentCategory() const { return category_; }
  const QString& GetSelection() const { return selection_; }
  bool IsPlantMode() const { return plantMode_; }
  bool IsMaterialMode() const { return materialMode_; }
  bool GetShowModels() const { return showModels_; }
  bool GetShowAllMaterials() const { return showAllMaterials_; }
  int GetContextId() const { return contextId_; }
  const QString& GetTitle() const { return title_; }
  const QStringList& GetResolvedFolders() const { return resolvedFolders_; }
  const QStringList& GetItemList() const { return itemList_; }
  const QString& GetFavoritesFolder() const { return favoritesFolder_; }
  const QString& GetCustomFolder() const { return customFolder_; }
  const QStringList& GetFolders() const { return folders_; }
  bool IsListStale() const { return listStale_; }
  void SetListStale() { listStale_ = true; }

  ArtCategories* Categories() const { return categories_; }
  ArtThumbnails* Thumbnails() const { return thumbnails_; }
  ArtInfo* Info() const { return info_; }

  // The information panel's height in vertical dialog units, shared by
  // every browser of the run (120 at start; 8 ... 200).
  static int InfoPanelHeight();
  static void SetInfoPanelHeight(int units);
  // Forgets every context's state (tests).
  static void ResetStates();
  // The state record of a context id; null when there is none.
  static const ArtBrowserState* FindState(int contextId);

  void ShowHelp() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  // A library item dragged out of the grid: the application-modal browser
  // blocks every other window, so when the drag leaves the browser it ends
  // with OK and the dragged item as its choice, which lets the drop reach
  // the window below.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FindOrAddState();
  ArtBrowserState* State();
  void SaveState();
  void CreatePanels();
  void Layout();
  void OnSplitterMoved(int position);
  void PlaceWindow();

  QString title_;
  std::vector<int> kinds_;
  Static* status_ = nullptr;
  ArtThumbnails* thumbnails_ = nullptr;
  ArtCategories* categories_ = nullptr;
  Splitter* splitter_ = nullptr;
  ArtInfo* info_ = nullptr;
  QString selection_;
  QStringList folders_;
  QStringList resolvedFolders_;
  QStringList itemList_;
  QString favoritesFolder_;
  QString customFolder_;
  Button* ok_ = nullptr;
  Button* cancel_ = nullptr;
  int contextId_ = 0;
  bool plantMode_ = false;
  bool materialMode_ = false;
  bool showModels_ = true;
  bool showAllMaterials_ = false;
  QString category_;
  int stateIndex_ = -1;
  bool listStale_ = true;
  bool placed_ = false;
  bool sortByBotanical_ = false;
  // The stand-in entry of an item without information (GetItemInfo).
  const ResourceItem* LookUpItemInfo(const QString& path);
  std::unique_ptr<ResourceItem> tempItem_;
  // The entries looked up since the last Refresh, by path: a search runs
  // over every item, and finding an entry resolves the item's folder on
  // disk. Nodes keep their addresses, so the pointers handed out stay.
  std::unordered_map<QString, ResourceItem> infoCache_;
  // The item of a drag that entered the browser (empty: none).
  QString draggedItem_;
};
