/*
 * Defines a wall object that shows a window model and adds one property of its own, the
 * left-to-right flip. Property calls go to a small table first and fall through to WallObject for
 * ids the table does not hold. The add tool's options are built once per edition, from a copy of
 * the wall object's list, so that list has to be built first. The plan symbol follows from the
 * model's file name and the symbol in use.
 */
#include "objects/general/window.h"

#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/textutil.h"

namespace {

// String ids.
constexpr int kEditFormatId = 6445;
constexpr int kAddFormatId = 6438;
constexpr int kWindowNameId = 6485;
constexpr int kModelId = 6329;
constexpr int kWindowsCategoryId = 5341;
constexpr int kFlipModelId = 8585;
constexpr int kBuildingCategoryId = 6064;
constexpr int kWindowItemId = 6109;

QString Text(int id) { return platform::LoadString(id); }

const QString& WindowFolder() {
  static const QString folder = QStringLiteral("data\\building\\window\\");
  return folder;
}

// Both record lists use this picker, so the property id, folder and category stay alike in the
// edit panel and the add tool; just the path and param differ.
PropRecord ModelPicker(const QString& path, int param) {
  return PropRecord::InitPicker(WallObject::kPropModel, path, kUIModel, Text(kModelId),
                                WindowFolder(), Text(kWindowsCategoryId), kClassWindow, param);
}

// The marker in model and symbol file names of awning windows.
constexpr QStringView kAwningMarker = u"Awning";

bool HasAwningMarker(QStringView text) { return FindSubstringNoCase(text, kAwningMarker) >= 0; }

}  // namespace

Window::Window(int id, uint32_t serial) : WallObject(id, serial) {
  SetSizeLimits(kMinSize, kMaxWindowSize);
}

const PropTable<Window>& Window::Props() {
  using Row = PropRow<Window>;
  // The wall object keeps and saves the flag; the window is placed again
  // with it.
  static const PropTable<Window> table({
      Row::Flag(
          kPropFlipModel, nullptr, [](const Window& window) { return window.IsMirrored(); },
          [](Window& window, bool on) { window.SetMirrored(on); })
          .Panel(PropPanel::Check(kFlipModelId))
          .Changed([](Window& window) { window.SetMatrix(window.GetMatrix()); }),
  });
  return table;
}

void Window::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (!Props().Set(*this, propertyId, text)) WallObject::SetProp(propertyId, text, blocks);
}

void Window::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) WallObject::GetProp(propertyId, out, blocks);
}

void Window::GetProps(PropRecordList& list) {
  // The title goes in only while the list is still empty, so a caller that has already added
  // records keeps its own first record.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropWindowTitle, FormatStringResource(kEditFormatId, kWindowNameId),
                        kUITitle, QString(), QString()));
  }
  WallObject::GetProps(list);
  list.Add(ModelPicker(GetPath(), 8));
  Props().AddRecords(*this, list);
  AddBumpRecord(list);
}

void Window::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  QString name;
  GetAssetName(name);
  scene->Materials().AddToMaterialsList(kBuildingCategoryId, kWindowItemId, name, 1.0f, 0, 0);
}

void Window::InitAt(const Point3& position, const PropRecordList& defaults) {
  // The flag is reset and then taken from the defaults before WallObject::InitAt, so the wall
  // object's set-up already finds its final value.
  Props().Reset(*this);
  Props().ApplyDefaults(*this, defaults);
  WallObject::InitAt(position, defaults);
}

QString Window::WindowSymbol() { return QStringLiteral("data\\symbol\\other\\Window2.sym"); }
QString Window::AwningSymbol() { return QStringLiteral("data\\symbol\\other\\Awning2.sym"); }

QString Window::GetDefaultSymbol(const QString& current) const {
  return ChoosePlanSymbol(GetModel() ? GetPath() : QString(), current);
}

QString Window::ChoosePlanSymbol(const QString& modelPath, const QString& current) {
  if (modelPath.isEmpty()) return current.isEmpty() ? WindowSymbol() : current;
  if (HasAwningMarker(FileBaseName(modelPath))) {
    return HasAwningMarker(current) ? current : AwningSymbol();
  }
  return current.isEmpty() || HasAwningMarker(current) ? WindowSymbol() : current;
}

PropRecordList& Window::ClassPropList() {
  static PropRecordList lists[2];
  auto& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropWindowTitle, FormatStringResource(kAddFormatId, kWindowNameId),
                        kUITitle, QString(), QString()));
    const PropRecordList& base = WallObject::ClassPropList();
    // The copy starts at 1 because the window's own title stands in place of the base list's first
    // record. The elevation is set afterwards, since it replaces the value of a copied record.
    for (int i = 1; i < base.Count(); ++i) list.Add(base.At(i));
    list.SetValue(kPropElevation, PropFloatText(kDefaultElevation));
    list.Add(ModelPicker(QStringLiteral("data\\building\\window\\window11.qvm"), 0));
    Props().AddDefaultRecords(list);
  }
  return list;
}

void CreatorWindow::BuildPropList() {
  // The wall object's list first: the window's is built on it.
  GetCreatorWallObject()->BuildPropList();
  RegisterDefaultProps(kClassWindow, &Window::ClassPropList());
}

ControlCreator* GetCreatorWindow() {
  static CreatorWindow creator;
  return &creator;
}
