#include "core/cmd.h"

#include "core/controltable.h"
#include "core/object.h"
#include "platform/stringtable.h"

namespace {

CmdScene* gCmdScene = nullptr;

}  // namespace

QString MakeCmdName(int nameId) {
  QString text = nameId != 0 ? platform::LoadString(nameId) : QString();
  // Command strings hold the name, the tooltip and the help-bar text on
  // separate lines; the name is the first.
  const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
  if (lineEnd >= 0) text.truncate(lineEnd);
  const qsizetype note = text.indexOf(QLatin1String(" ("), 0, Qt::CaseInsensitive);
  if (note >= 0) text.truncate(note);
  return text;
}

Cmd::Cmd(int nameId) : name_(MakeCmdName(nameId)) {}

Cmd::~Cmd() = default;

CmdObjects::~CmdObjects() {
  if (applied_) {
    QueueForDeletion(removed_, removedRefs_);
  } else {
    QueueForDeletion(added_, addedRefs_);
  }
}

void CmdObjects::AddAdded(Object* object) {
  if (!object) return;
  added_.push_back(object);
  addedRefs_.push_back(object->GetRef());
}

void CmdObjects::AddRemoved(Object* object) {
  if (!object) return;
  removed_.push_back(object);
  removedRefs_.push_back(object->GetRef());
}

void CmdObjects::QueueForDeletion(const std::vector<Object*>& objects,
                                  const std::vector<ControlRef>& refs) {
  ControlTable* table = ControlTable::Current();
  if (!table) return;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The reference resolves through the table without touching the
    // object: one deleted or queued meanwhile (or whose slot went to a
    // later control) is left alone.
    if (refs[i].Get() == objects[i]) table->QueueControlDeletion(objects[i]);
  }
}

CmdScene::~CmdScene() = default;

CmdScene* GetCmdScene() { return gCmdScene; }

CmdScene* SetCmdScene(CmdScene* scene) {
  CmdScene* previous = gCmdScene;
  gCmdScene = scene;
  return previous;
}
