#include "tools/createtool.h"

#include <QStringList>
#include <memory>

#include "app/view.h"
#include "core/commandhistory.h"
#include "core/object.h"
#include "core/objectcmds.h"
#include "core/panelrequest.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/appservices.h"

namespace {

// The tool to go back to when an add tool refuses to start. The navigation
// tools and other add tools give way to the move tool: an add tool that
// refused may refuse again for the same reason (a hidden layer refuses
// every add tool), and two such tools would hand the scene back and forth.
int ReturnToolFor(int previousClassId) {
  if (previousClassId == 0 || previousClassId == kClassPanTool ||
      previousClassId == kClassZoomTool || previousClassId == kClassOrbitTool ||
      IsClassDerivedFrom(previousClassId, kClassCreateTool)) {
    return kClassMoveTool;
  }
  return previousClassId;
}

}  // namespace

CreateTool::CreateTool(int id, uint32_t serial) : Tool(id, serial) {
  if (Scene* scene = GetScene()) {
    returnTool_ = ReturnToolFor(scene->Tools().GetPreviousToolClassId());
  }
}

CreateTool::~CreateTool() {
  const AppServices* app = GetAppServices();
  if (app && app->IsShuttingDown()) return;
  if (!selectionSaved_) return;
  EndCapture();
  selectionSaved_ = false;
  if (Scene* scene = GetScene()) scene->SelectObjects(GetSavedSelection());
}

void CreateTool::Update() {
  Tool::Update();
  if (!captured_ || navMode_ != NavigationMode::kNone) return;
  View* view = GetView();
  if (view && view->AutoScroll(ScreenPoint(cursor_.x(), cursor_.y()), 1.0f)) {
    OnMouseMove(cursor_);
  }
}

bool CreateTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  // A refused tool only waits for the switch it asked for.
  if (refused_) return true;
  BeginCapture();
  return false;
}

bool CreateTool::OnLButtonUp(const QPoint& point) {
  if (Tool::OnLButtonUp(point)) return true;
  EndCapture();
  return false;
}

void CreateTool::Activate() {
  Tool::Activate();
  Scene* scene = GetScene();
  if (scene) {
    subObjectMode_ = scene->IsSubObjectMode();
    scene->Flags().SetSubObjectMode(false);
  }
  ShowOptions();
  SaveSelection();
  if (!scene || refused_) return;

  const int classId = GetObjectClassId();
  const LayerList& layers = scene->GetLayers();
  const int layer = layers.GetCurrentLayer();
  if (scene->IsClassFrozen(classId)) {
    Refuse(kMsgTypeLocked, QString());
  } else if (scene->IsClassHidden(classId)) {
    Refuse(kMsgTypeHidden, QString());
  } else if (layers.IsDisabled(layer)) {
    Refuse(kMsgLayerLocked, layers.GetName(layer));
  } else if (layers.IsHidden(layer)) {
    Refuse(kMsgLayerHidden, layers.GetName(layer));
  }
}

void CreateTool::SetCursor() { SetAppCursor(kCursorAddObject); }

void CreateTool::Cancel() {
  Tool::Cancel();
  // Posted, not switched here: the tool may be inside its own key handler.
  PostToolSwitch(kClassMoveTool);
}

void CreateTool::SaveSelection() {
  savedSelection_.clear();
  if (Scene* scene = GetScene()) {
    std::vector<Object*> selected;
    scene->CollectSelected(selected, false);
    for (Object* object : selected) {
      if (!object->IsHidden()) savedSelection_.push_back(object->GetRef());
    }
    scene->DeselectAll();
  }
  selectionSaved_ = true;
}

void CreateTool::RestoreSelection() {
  EndCapture();
  if (!selectionSaved_) return;
  selectionSaved_ = false;
  if (Scene* scene = GetScene()) scene->SelectObjects(GetSavedSelection());
}

std::vector<Object*> CreateTool::GetSavedSelection() const {
  std::vector<Object*> objects;
  for (const ControlRef& ref : savedSelection_) {
    if (Object* object = ref.GetObject()) objects.push_back(object);
  }
  return objects;
}

void CreateTool::AddObject(Object* object, int stringId) {
  EndCapture();
  if (!object) return;
  ExecuteCmd(std::make_unique<AddObjectCmd>(GetSavedSelection(), object, stringId));
  selectionSaved_ = false;
  savedSelection_.clear();
  if (IsKeyDown(kKeyControl)) {
    // Ready for the next object; the new one comes back as the selection
    // when the tool ends without adding another.
    SaveSelection();
  } else {
    PostToolSwitch(kClassMoveTool);
  }
}

void CreateTool::CheckHosts(const std::vector<int>& hostClassIds,
                            const std::vector<int>& nameIds) {
  if (refused_ || hostClassIds.empty()) return;
  Scene* scene = GetScene();
  if (!scene) return;

  QStringList names;
  for (int nameId : nameIds) names.append(platform::LoadString(nameId));
  const QString joined = names.join(QLatin1Char('/'));

  bool allHidden = true;
  for (int classId : hostClassIds) {
    if (!scene->IsClassHidden(classId)) allHidden = false;
  }
  if (allHidden) {
    Refuse(kMsgHostTypeHidden, joined);
    return;
  }

  scene->FlushPendingObjects();
  for (const Object* object : scene->GetObjectList().UpdateOrder()) {
    if (object->IsHidden()) continue;
    for (int classId : hostClassIds) {
      if (object->IsKindOf(classId)) return;
    }
  }
  Refuse(kMsgNoVisibleHost, joined);
}

void CreateTool::CheckHost(int hostClassId, int nameId) {
  CheckHosts(std::vector<int>{hostClassId}, std::vector<int>{nameId});
}

void CreateTool::Refuse(int messageId, const QString& argument) {
  if (refused_) return;
  refused_ = true;
  GetSceneFrame().MessageBox(messageId, argument, platform::kMbOk | platform::kMbIconWarning);
  if (Scene* scene = GetScene()) {
    if (subObjectMode_) scene->Flags().SetSubObjectMode(true);
  }
  PostToolSwitch(returnTool_);
}

void CreateTool::ShowOptionsPanel(const PanelRequest& request) {
  GetSceneFrame().ShowPanel(request);
}
