// The design-file reader on arbitrary bytes, as the program reads a design:
// into a scene of every class the program makes (the scene core's and the
// plan objects'), with the design's settings ("[Settings]") and saved views
// read by the program's own Settings and view (a view without a screen, on
// the null device). What was read is then written again: the settings,
// layers, objects and views.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/planservices.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/designfile.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/plan/cadobject.h"
#include "render/nulldevice.h"
#include "util/appservices.h"

namespace {

// No folders (no custom data is extracted), no log, and a fatal error that
// returns.
class QuietServices : public AppServices {
 public:
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}
};

// The design file's way to the settings and the view, as the main window
// gives it; messages go nowhere.
class ProgramHooks : public DesignFileHooks {
 public:
  ProgramHooks(Settings& settings, View& view) : settings_(settings), view_(view) {}
  void ErrorMessage(int, const QString&) override {}
  void WriteErrorMessage(const QString&, platform::FileErrorCause) override {}
  bool SaveSettings(PersistStream& stream) override {
    settings_.Save(stream);
    return true;
  }
  bool LoadSettings(PersistStream& stream) override {
    settings_.Load(stream);
    return true;
  }
  void ReloadSettings() override { settings_.Reset(); }
  bool SaveViews(PersistStream& stream) override {
    view_.WriteViews(stream);
    return true;
  }
  bool LoadViews(PersistStream& stream) override {
    view_.ReadViews(stream);
    return true;
  }

 private:
  Settings& settings_;
  View& view_;
};

struct World {
  World() {
    // Windows without a screen; no user profile is read.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", "/nonexistent/hortane-fuzz");
    application = std::make_unique<QApplication>(argc, argv);
    SetAppServices(&services);
    RegisterAllCreators(registry, PlanObjectCreators());
    registry.BuildAllPropLists();
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    InstallPlanServices();
    settings = std::make_unique<Settings>();
    view = std::make_unique<View>();
    view->AdoptDevice(std::make_unique<NullDevice>());
    view->resize(640, 480);
    hooks = std::make_unique<ProgramHooks>(*settings, *view);
    SetDesignFileHooks(hooks.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->NewDocument();
  }
  int argc = 1;
  char name[5] = "fuzz";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> application;
  QuietServices services;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  std::unique_ptr<Settings> settings;
  std::unique_ptr<View> view;
  std::unique_ptr<ProgramHooks> hooks;
  Scene* scene = nullptr;
};

// Made once and kept for the whole run.
World& TheWorld() {
  static World* world = new World;
  return *world;
}

}  // namespace

// The font configuration library keeps what it allocates when the
// application first looks for fonts: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  World& world = TheWorld();
  MemStream stream;
  if (!stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextUtf16)) return 0;
  if (world.scene->OpenFromStream(stream, QStringLiteral("fuzz.hzp"))) {
    DynMemStream out;
    PersistStream writer(&out, false, false);
    world.hooks->SaveSettings(writer);
    world.scene->GetLayers().Save(writer);
    world.scene->GetObjectList().Save(writer);
    world.hooks->SaveViews(writer);
  }
  world.table->ProcessControlDeletions();
  return 0;
}
