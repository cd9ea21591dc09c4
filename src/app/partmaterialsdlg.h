#pragma once
// "Edit Materials": replaces the textures of the part materials of the
// selected model objects. The objects' override lists are merged into one
// (fields that differ carry the markers that each object's own apply step
// skips), every distinct texture of the merged list is shown as one
// numbered material, and OK puts the chosen textures into every entry that
// had the old one. The change is one undoable EditMaterialsCmd.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "core/resource.h"
#include "render/materialoverrides.h"
#include "ui/entrydlgs.h"
#include "ui/textureoptions.h"

class Object;
class QLabel;
class QListWidget;
class QPushButton;
class TextureImage;

// The override lists of the objects, in order, merged into one: the first
// object's list, then for each further object with as many entries, entry
// by entry, a different use colour makes it -1 (colour 0), a different
// colour 0 and a different texture (any case) empty. The merge ends at an
// object of another entry count or at an entry of another part or mesh.
MaterialOverrides MergePartMaterials(const std::vector<Object*>& objects);

// Gives every object the new list (each applies what it can); Undo gives
// each its own list of before.
class EditMaterialsCmd : public Cmd {
 public:
  EditMaterialsCmd(const std::vector<Object*>& objects, const MaterialOverrides& list);
  void Do() override;
  void Undo() override;

 private:
  struct Record {
    ControlRef object;
    MaterialOverrides before;
  };
  MaterialOverrides list_;
  std::vector<Record> records_;
};

class CustomMaterialDlg : public BaseDialog, public MaterialTextHost {
 public:
  static constexpr int kDialogId = 4010;
  static constexpr int kHelpTopic = 633;
  static constexpr int kListId = 3169;
  static constexpr int kNameId = 3307;
  static constexpr int kPreviewId = 3306;
  static constexpr int kOptionsId = 3308;

  // model: the first selected object's first resource, held while the
  // dialog is open.
  CustomMaterialDlg(QWidget* parent, const MaterialOverrides& list, Resource* model);
  ~CustomMaterialDlg() override;

  // The list with the new textures (after OK).
  const MaterialOverrides& GetList() const { return list_; }
  // The distinct textures as found, and as chosen.
  const QStringList& GetTextures() const { return textures_; }
  const QStringList& GetNewTextures() const { return newTextures_; }
  int GetCurrent() const { return current_; }
  void SetCurrent(int index);

  // The options button's side: the current material's texture (empty
  // without one), and a newly chosen texture for it.
  QString GetMaterialText() override;
  void SetMaterialText(const QString& text) override;

  // OK: every entry with a replaced texture (any case) gets the new one.
  void accept() override;

  // Edits the part materials of the selection: nothing without objects or
  // when the first names no resource; after OK one EditMaterialsCmd.
  // True when the command was executed.
  static bool EditSelection(QWidget* parent, const std::vector<Object*>& selection);

  QListWidget* GetListBox() const { return listBox_; }
  QLabel* GetNameText() const { return name_; }
  TextureImage* GetPreview() const { return preview_; }
  TextureOptionsButton* GetOptionsButton() const { return options_; }
  QPushButton* GetOkButton() const { return ok_; }

 private:
  void ShowCurrent();

  MaterialOverrides list_;
  QStringList textures_;
  QStringList newTextures_;
  int current_ = -1;
  ResRef<Resource> model_;

  QListWidget* listBox_ = nullptr;
  QLabel* name_ = nullptr;
  TextureImage* preview_ = nullptr;
  TextureOptionsButton* options_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Makes the property panels' part-materials press open the dialog over the
// program's main window.
void InstallPartMaterialsEditor();
