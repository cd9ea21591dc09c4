#pragma once
// ModelListMgr: the library models of one content folder, offered by name
// in a property panel's list and handed out by index.
//
// The list is filled on first use and kept afterwards (a change of the
// folder's content is not seen). Entry 0 is the default model
// ("data\default\default.qvm", as it is), then the folder's models, each a
// separate instance of its own moved so that the centre of its base sits on
// its origin, sorted by name without regard to case. The names text that a
// panel's list shows reads "None" for entry 0, then the display names of
// the others, comma-separated; the stored property value is the index.
//
// Subclasses add entries of their own: they override Load, call the base
// first and then change the lists.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/resource.h"

class Model;

class ModelListMgr {
 public:
  // The model shown as "None" in front of every list.
  static constexpr const char* kDefaultModel = "data\\default\\default.qvm";

  // The content folder, a data path ending in a backslash
  // ("data\deck_fence\postcap\"). Nothing is read yet.
  explicit ModelListMgr(const QString& folder);
  // Releases every model.
  virtual ~ModelListMgr();
  ModelListMgr(const ModelListMgr&) = delete;
  ModelListMgr& operator=(const ModelListMgr&) = delete;

  // Fills the list unless it holds entries already.
  virtual void Load();

  // The model at the index; the first model for an index outside the list.
  // Loads when needed.
  Model* GetModel(int index);
  // The display name at the index (a model file's base name); empty outside
  // the list or before the first load.
  QString GetName(int index) const;
  // The index of the first display name equal to the text without regard
  // to case; 0 (the "None" entry) when none is. Loads when needed.
  int FindByName(const QString& name);
  // "None", then "," and the display name of every later entry. Loads when
  // needed.
  QString GetNamesText();

  const QString& Folder() const { return folder_; }
  bool IsLoaded() const { return !models_.empty(); }
  // The number of entries (0 before the first load).
  int Count() const { return static_cast<int>(names_.size()); }

 protected:
  // For subclasses' load steps: the entries as they stand.
  std::vector<ResRef<Model>>& Models() { return models_; }
  QStringList& Names() { return names_; }
  QString& NamesText() { return namesText_; }

 private:
  void EnsureLoaded();

  QString folder_;
  std::vector<ResRef<Model>> models_;
  QStringList names_;
  QString namesText_;
};

// The display name of a model name: cut at the first '*' and the first '|',
// without folder and extension.
QString ModelListDisplayName(const QString& modelName);
