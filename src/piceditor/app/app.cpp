/*
 * Keeps the editor's live controls in a table of slots and carries input, posted events and
 * deletions to them. Input goes straight through the update list, while events and deletions wait
 * in queues that a zero-delay Qt timer works off once the program is active and the window ready.
 * References pair a slot id with a serial, so a stale one resolves to null instead of to the
 * slot's next user. Commands run through the history and then notify the scene. Shutdown raises a
 * flag that stops idle work and silences messages, and then deletes the controls.
 */
#include "piceditor/app/app.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "piceditor/app/classids.h"
#include "piceditor/app/cmd.h"
#include "piceditor/app/cursors.h"
#include "piceditor/app/editorfonts.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/editorui.h"
#include "piceditor/app/history.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/strings.h"
#include "piceditor/app/view.h"
#include "piceditor/image/streams.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "util/paths.h"

namespace dantrel {
namespace {

// Set by the constructor and cleared by the destructor if it still names that App, so an App made
// later keeps its place when an earlier one goes.
App* g_appInstance = nullptr;

// The string of the save question: "The picture has been modified..."
constexpr int kAppSaveChangesId = 6008;

void AppDefaultLogSink(const QString& line) { LogFile::Instance().WriteLine(line); }

// A function-local static is built on first use, so the sink can be reached before any App exists
// and outlives them all.
App::LogSink& AppLogSink() {
  static App::LogSink sink = AppDefaultLogSink;
  return sink;
}

// The unrecoverable error is shown in a box of its own, without owner,
// captioned "Error" with the error icon (an empty text shows none); then
// the process ends with exit code 1.
void AppDefaultFatalHandler(const QString& text) {
  // Written and flushed before the box opens, so the text is out even while the box waits for an
  // answer.
  std::fprintf(stderr, "Dantrel: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  if (!text.isEmpty()) {
    platform::ShowMessageBox(text, platform::LoadString(strings::kError),
                             platform::kMbOk | platform::kMbIconError);
  }
  // std::exit runs static destructors but does not unwind the stack, so an App held as a local
  // variable is not destroyed on this path.
  std::exit(1);
}

App::FatalHandler& AppFatalHandler() {
  static App::FatalHandler handler = AppDefaultFatalHandler;
  return handler;
}

// Belongs to the process, not to an App. It makes a fatal error raised while another is being
// handled return at once instead of recursing.
bool g_appFatalStarted = false;

}  // namespace

App::App(platform::Profile* profile)
    : idleContext_(std::make_unique<QObject>()),
      history_(std::make_unique<CommandHistory>()),
      defaultUi_(std::make_unique<EditorUi>()),
      cursors_(std::make_unique<CursorTable>()),
      fonts_(std::make_unique<EditorFonts>()) {
  // ui_ is pointed at the default from the start and SetUi turns null back into it, so callers use
  // it without a null check.
  ui_ = defaultUi_.get();
  g_appInstance = this;
  settings_ = std::make_unique<EditorSettings>(profile ? *profile : platform::GetProfile());
}

App::~App() {
  // The controls are deleted here, while the members they may reach through the App still exist,
  // and not during member destruction.
  Shutdown();
  if (g_appInstance == this) g_appInstance = nullptr;
}

App* App::Instance() { return g_appInstance; }

// ---- Controls ---------------------------------------------------------------

App::ControlId App::AllocateControlId() {
  // Ids are reused but serials move on. If slot 1 held serial 2 and is freed, the next control may
  // get id 1 with serial 7, and an old reference {1, 2} no longer matches. Serials start at 1,
  // which leaves 0 to mark dead controls.
  ControlId result;
  if (!freeIds_.empty()) {
    result.id = freeIds_.back();
    freeIds_.pop_back();
  } else {
    result.id = static_cast<int>(table_.size());
    table_.emplace_back();
  }
  result.serial = nextSerial_++;
  return result;
}

Control* App::CreateControl(int classId) {
  const ControlId slot = AllocateControlId();
  Control* control = CreatorRegistry::Instance().CreateById(classId, slot.id, slot.serial);
  if (!control) {
    freeIds_.push_back(slot.id);
    return nullptr;
  }
  // The slot is filled after construction, so the control cannot be resolved from within its own
  // constructor. It is found by index because a control created meanwhile could grow the table and
  // move its slots.
  table_[slot.id].reset(control);
  return control;
}

// Drops the plain pointers the App holds before the control is deleted. Posted events need no
// cleaning: they hold references, which then fail to resolve.
void App::ForgetControl(Control* control) {
  RemoveFromUpdateList(control);
  if (control == scene_) scene_ = nullptr;
  if (viewRef_.id == control->Id()) viewRef_ = ControlRef();
  deletionQueue_.erase(std::remove(deletionQueue_.begin(), deletionQueue_.end(), control),
                       deletionQueue_.end());
}

void App::DestroyControl(Control* control) {
  if (!control) return;
  ForgetControl(control);
  const int id = control->Id();
  if (id >= 0 && id < ControlTableSize() && table_[id].get() == control) {
    // Moved out before deletion, so the slot is already empty and its id reusable while the
    // destructor runs.
    std::unique_ptr<Control> owned = std::move(table_[id]);
    freeIds_.push_back(id);
    owned.reset();
  } else {
    delete control;  // not in the table: ours all the same
  }
}

Control* App::ResolveControlRef(const ControlRef& ref) const {
  if (ref.id < 0 || ref.id >= ControlTableSize()) return nullptr;
  Control* control = table_[ref.id].get();
  // The control's own serial is compared, so one queued for deletion stops matching earlier
  // references although it still fills its slot.
  if (!control || control->Id() != ref.id || control->Serial() != ref.serial) return nullptr;
  return control;
}

void App::QueueControlDeletion(Control* control) {
  if (!control) return;
  if (std::find(deletionQueue_.begin(), deletionQueue_.end(), control) == deletionQueue_.end())
    deletionQueue_.push_back(control);
  // From here references fail, but the control stays in its slot and in the update list until the
  // deletion itself.
  control->SetSerial(0);
  ScheduleIdleWork();
}

void App::ProcessControlDeletions() {
  // The queue is read again at each step and the entry popped before the deletion, because a
  // destructor may queue further controls.
  while (!deletionQueue_.empty()) {
    Control* control = deletionQueue_.back();
    deletionQueue_.pop_back();
    if (control) DestroyControl(control);
  }
}

int App::LiveControlCount() const {
  return static_cast<int>(
      std::count_if(table_.begin(), table_.end(), [](const auto& c) { return c != nullptr; }));
}

// ---- Update list and dispatch -------------------------------------------------

void App::AddToUpdateList(Control* control) {
  // A control already listed keeps its old place; adding it again does not move it to the end.
  if (control && std::find(updateList_.begin(), updateList_.end(), control) == updateList_.end())
    updateList_.push_back(control);
}

void App::RemoveFromUpdateList(Control* control) {
  updateList_.erase(std::remove(updateList_.begin(), updateList_.end(), control),
                    updateList_.end());
}

// Offers the event to each control of the update list in order. The list is
// read afresh at each step: a control may leave it while handling.
template <class Fn>
bool App::Dispatch(Fn&& fn) {
  for (size_t i = 0; i < updateList_.size(); ++i) {
    if (fn(updateList_[i])) return true;
  }
  return false;
}

bool App::DispatchLButtonDown(const QPoint& p) {
  return Dispatch([&](Control* c) { return c->OnLButtonDown(p); });
}
bool App::DispatchLButtonUp(const QPoint& p) {
  return Dispatch([&](Control* c) { return c->OnLButtonUp(p); });
}
bool App::DispatchLButtonDblClk(const QPoint& p) {
  return Dispatch([&](Control* c) { return c->OnLButtonDblClk(p); });
}
bool App::DispatchMButtonDown(const QPoint& p) {
  return Dispatch([&](Control* c) { return c->OnMButtonDown(p); });
}
bool App::DispatchMButtonUp(const QPoint& p) {
  return Dispatch([&](Control* c) { return c->OnMButtonUp(p); });
}
bool App::DispatchRButtonDown(const QPoint& p) {
  return Dispatch([&](Control* c) { return c->OnRButtonDown(p); });
}
bool App::DispatchRButtonUp(const QPoint& p) {
  return Dispatch([&](Control* c) { return c->OnRButtonUp(p); });
}
bool App::DispatchMouseWheel(int lines) {
  return Dispatch([&](Control* c) { return c->OnMouseWheel(lines); });
}
bool App::DispatchMouseMove(const QPoint& p) {
  if (shuttingDown_) return true;
  return Dispatch([&](Control* c) { return c->OnMouseMove(p); });
}
bool App::DispatchKeyDown(int key) {
  return Dispatch([&](Control* c) { return c->OnKeyDown(key); });
}
bool App::DispatchKeyUp(int key) {
  return Dispatch([&](Control* c) { return c->OnKeyUp(key); });
}
// The rule of the input events holds here too: a control that returns true keeps those after it
// from hearing of the activation.
bool App::DispatchActivate() {
  return Dispatch([](Control* c) { return c->OnActivate(); });
}
bool App::DispatchDeactivate() {
  return Dispatch([](Control* c) { return c->OnDeactivate(); });
}

// ---- Posted events and idle work ------------------------------------------------

void App::PostEvent(const ControlRef& target, int32_t kind, int32_t value) {
  events_.push_back(PostedEvent{target, kind, value});
  ScheduleIdleWork();
}

void App::DeliverPostedEvents() {
  // With three events queued and two more posted by their handlers, three are delivered and erased
  // and two remain. The second loop condition and the min below cover a handler that empties the
  // queue, as Shutdown does.
  const size_t count = events_.size();
  for (size_t i = 0; i < count && i < events_.size(); ++i) {
    const PostedEvent event = events_[i];  // the queue may grow meanwhile
    if (Control* control = ResolveControlRef(event.target)) control->OnPostedEvent(event);
  }
  const size_t done = std::min(count, events_.size());
  events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(done));
}

// When this is false the work stays queued. Activate and SetUi schedule again, since each may
// change the answer.
bool App::CanRunIdleWork() const { return !shuttingDown_ && active_ && ui_->CanRunIdleWork(); }

void App::ScheduleIdleWork() {
  // At most one shot is pending at a time, and none is started for empty queues.
  if (idleScheduled_ || (deletionQueue_.empty() && events_.empty())) return;
  if (!CanRunIdleWork() || !QCoreApplication::instance()) return;
  idleScheduled_ = true;
  QTimer::singleShot(0, idleContext_.get(), [this] {
    // Cleared before the work runs; otherwise the scheduling at the end of RunIdleWork would
    // return early and newly posted events would be left waiting.
    idleScheduled_ = false;
    RunIdleWork();
  });
}

void App::RunIdleWork() {
  // Asked again because the program may have been deactivated or begun shutting down between
  // scheduling and firing.
  if (!CanRunIdleWork()) return;
  ProcessControlDeletions();
  DeliverPostedEvents();
  ScheduleIdleWork();  // what the delivery posted
}

int App::Run() {
  Log("App::Run");
  ScheduleIdleWork();
  if (!QCoreApplication::instance()) return 0;
  // An exception that leaves the loop ends it; the program then closes in
  // order, with a failure code rather than that of a normal end.
  try {
    return QCoreApplication::exec();
  } catch (...) {
    Log("App::Run ended by an exception");
    return 1;
  }
}

// ---- Activation -------------------------------------------------------------------

void App::Activate() {
  // Set before the dispatch, so events that the handlers post can already schedule idle work.
  active_ = true;
  DispatchActivate();
  if (scene_) ui_->UpdateTitleAndMenus();
  ScheduleIdleWork();
}

void App::Deactivate() {
  // Cleared first, so whatever the handlers post waits for the next activation; a shot already
  // pending then does nothing.
  active_ = false;
  DispatchDeactivate();
}

// ---- Shutting down ------------------------------------------------------------------

void App::Shutdown() {
  // Raised first, so nothing below can schedule idle work or show a message. A second call, such
  // as the destructor's after an explicit Shutdown, finds the table already emptied.
  shuttingDown_ = true;
  history_->Clear();
  // Leaves the queue empty for the loop below, which adds controls without looking for duplicates.
  ProcessControlDeletions();
  // Every control left is queued and deleted, the last in the table first.
  for (auto& slot : table_) {
    if (!slot) continue;
    slot->SetSerial(0);
    deletionQueue_.push_back(slot.get());
  }
  ProcessControlDeletions();
  updateList_.clear();
  events_.clear();
  scene_ = nullptr;
  viewRef_ = ControlRef();
  cursors_->Clear();
}

// ---- Document and canvas ------------------------------------------------------------

void App::SetCurrentScene(Scene* scene) {
  // A plain pointer, unlike the view's reference: ForgetControl is what nulls it when the scene is
  // deleted. As the update list keeps the order of adding, SetCanvasView must come before this
  // call for the view to get input first.
  scene_ = scene;
  AddToUpdateList(scene);
}

// The cast is unchecked and relies on SetCanvasView being the one place that stores a view here.
View* App::CanvasView() const { return static_cast<View*>(ResolveControlRef(viewRef_)); }

void App::SetCanvasView(View* view) {
  viewRef_ = ControlRef::Set(view);
  AddToUpdateList(view);
}

bool App::OpenDocumentFile(const QString& path) {
  if (scene_ && scene_->QuerySaveChanges(kAppSaveChangesId)) scene_->Open(path);
  return true;
}

// ---- History ------------------------------------------------------------------------

void App::ExecuteCmd(std::unique_ptr<Cmd> command) {
  // A command that could not record everything (memory ran out) would undo
  // wrongly: it is dropped and the user told.
  if (command && !command->IsComplete()) {
    ErrorMessage(strings::kOutOfMemory, QString());
    return;
  }
  // The history keeps ownership of the command; the pointer returned serves just to tell the scene
  // whether the document changed.
  Cmd* done = history_->Execute(std::move(command));
  if (done && scene_) scene_->CommandDone(done->ChangesDocument());
}

// Unlike ExecuteCmd, Undo and Redo repaint the canvas themselves, before the scene is told.
void App::Undo() {
  const Cmd* undone = history_->Undo();
  if (!undone) return;
  if (View* view = CanvasView()) view->Host().Repaint(true);
  if (scene_) scene_->CommandDone(undone->ChangesDocument());
}

void App::Redo() {
  const Cmd* redone = history_->Redo();
  if (!redone) return;
  if (View* view = CanvasView()) view->Host().Repaint(false);
  if (scene_) scene_->CommandDone(redone->ChangesDocument());
}

QString App::GetUndoName() const { return history_->UndoName(); }
QString App::GetRedoName() const { return history_->RedoName(); }
void App::ClearHistory() { history_->Clear(); }

// ---- Messages, log and fatal errors ----------------------------------------------------

int App::MessageBoxId(int stringId, const QString& argument, unsigned type) {
  if (shuttingDown_) return platform::kIdCancel;
  const QString text = platform::FormatWithArg(platform::LoadString(stringId), argument);
  return ui_->ShowMessage(text, type);
}

void App::ErrorMessage(int stringId, const QString& argument) {
  if (shuttingDown_) return;
  const QString text = platform::FormatWithArg(platform::LoadString(stringId), argument);
  // Passed as an argument, not as the format, so a percent sign in the text is not read as a
  // conversion.
  Log("%s", text.toUtf8().constData());
  ui_->ShowMessage(text, platform::kMbOk | platform::kMbIconError);
}

void App::Log(const char* format, ...) {
  if (shuttingDown_) return;
  va_list args;
  va_start(args, format);
  const QString line = platform::CFormatV(format, args);
  va_end(args);
  if (AppLogSink()) AppLogSink()(line);
}

App::LogSink App::SetLogSink(LogSink sink) {
  // Moving leaves the stored function in an unspecified state, so the next line must refill it.
  // Handing the returned sink back later restores it.
  LogSink old = std::move(AppLogSink());
  AppLogSink() = sink ? std::move(sink) : LogSink(AppDefaultLogSink);
  return old;
}

void App::FatalError(const char* format, ...) {
  if (g_appFatalStarted) return;
  va_list args;
  va_start(args, format);
  const QString text = platform::CFormatV(format, args);
  va_end(args);
  FatalErrorText(text);
}

void App::FatalErrorText(const QString& text) {
  if (g_appFatalStarted) return;
  g_appFatalStarted = true;
  // Just the flag is set, without running Shutdown: the controls stay alive, while idle work and
  // further messages stop as the handler shows its box.
  if (App* app = Instance()) app->shuttingDown_ = true;
  // Logged straight to the sink: App::Log is silent once shutting down.
  const QString line = text.isEmpty() ? QStringLiteral("Terminating without message") : text;
  if (AppLogSink()) AppLogSink()(line);
  // The handler gets the original text, not the substitute line, so an empty text is logged but
  // opens no box.
  if (AppFatalHandler()) AppFatalHandler()(text);
}

void App::FatalErrorId(int stringId, const QString& argument) {
  FatalErrorText(platform::FormatWithArg(platform::LoadString(stringId), argument));
}

App::FatalHandler App::SetFatalHandler(FatalHandler handler) {
  FatalHandler old = std::move(AppFatalHandler());
  AppFatalHandler() = handler ? std::move(handler) : FatalHandler(AppDefaultFatalHandler);
  // An App that met a fatal error keeps its shutting-down flag; re-arming does not clear it.
  g_appFatalStarted = false;
  return old;
}

// ---- Window hooks and hand-off ----------------------------------------------------------

void App::SetUi(EditorUi* ui) {
  // The pointer is used until replaced, so a window must call SetUi(nullptr) before its EditorUi
  // is destroyed. The call below starts work that waited for a ready window.
  ui_ = ui ? ui : defaultUi_.get();
  ScheduleIdleWork();
}

void App::SetTargetFolder(const QString& folder) {
  targetFolder_ = folder;
  AppendBackslash(targetFolder_);
}

// ---- EditorUi defaults -------------------------------------------------------------------

EditorUi::~EditorUi() = default;

int EditorUi::ShowMessage(const QString& text, unsigned type) {
  return platform::ShowMessageBox(text, platform::LoadString(57344), type);
}

// Without a window nobody is asked: this default gives an empty path, and the resize prompt below
// reports false.
QString EditorUi::PromptSavePicture(const QString&) { return QString(); }

bool EditorUi::PromptResizePicture(int*, int*) { return false; }

// Keeps the pointer it was given, so the cursor is switched off on the same EditorUi even if SetUi
// changes it meanwhile, and also on an early return or exception. Null is accepted and does
// nothing.
WaitCursor::WaitCursor(EditorUi* ui) : ui_(ui) {
  if (ui_) ui_->ShowWaitCursor(true);
}

WaitCursor::~WaitCursor() {
  if (ui_) ui_->ShowWaitCursor(false);
}

}  // namespace dantrel
