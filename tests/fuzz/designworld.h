#pragma once
// The world of the targets that read what the design programs read: a
// scene of every class the programs make (the scene core's and all that the
// program hands in), the design's settings and saved views read by the
// program's own Settings and view (a view without a screen, on the null
// device), plants without a library. Made once, in the edition given to the
// first call, and kept for the whole run.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/planservices.h"
#include "app/plantservices.h"
#include "app/programcreators.h"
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
#include "render/nulldevice.h"
#include "util/appservices.h"
#include "util/edition.h"

namespace fuzz {

// No folders (no custom data is extracted), no log, and a fatal error that
// returns.
class DesignQuietServices : public AppServices {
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

struct DesignWorld {
  explicit DesignWorld(Edition edition) {
    SetCurrentEdition(edition);
    // Windows without a screen; no user profile is read.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", "/nonexistent/hortane-fuzz");
    application = std::make_unique<QApplication>(argc, argv);
    SetAppServices(&services);
    RegisterAllCreators(registry, ProgramCreators());
    registry.BuildAllPropLists();
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    InstallPlanServices();
    // Plants without a library, as in a program that found none.
    InstallPlantServices(nullptr);
    settings = std::make_unique<Settings>();
    view = std::make_unique<View>();
    view->AdoptDevice(std::make_unique<NullDevice>());
    view->resize(640, 480);
    hooks = std::make_unique<ProgramHooks>(*settings, *view);
    SetDesignFileHooks(hooks.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->Document().NewDocument();
  }
  int argc = 1;
  char name[5] = "fuzz";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> application;
  DesignQuietServices services;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  std::unique_ptr<Settings> settings;
  std::unique_ptr<View> view;
  std::unique_ptr<ProgramHooks> hooks;
  Scene* scene = nullptr;
};

// Made on the first call, in that call's edition, and kept.
inline DesignWorld& TheDesignWorld(Edition edition) {
  static DesignWorld* world = new DesignWorld(edition);
  return *world;
}

// Reads the bytes as a design file of the name (its extension as the
// program gives it), then writes again what was read: the settings, layers,
// objects and views.
inline void ReadDesignBytes(DesignWorld& world, const uint8_t* data, size_t size,
                            const QString& fileName) {
  MemStream stream;
  if (!stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextUtf16)) return;
  if (world.scene->Document().OpenFromStream(stream, fileName)) {
    DynMemStream out;
    PersistStream writer(&out, false, false);
    world.hooks->SaveSettings(writer);
    world.scene->GetLayers().Save(writer);
    world.scene->GetObjectList().Save(writer);
    world.hooks->SaveViews(writer);
  }
  world.table->ProcessControlDeletions();
}

}  // namespace fuzz

// The font configuration library keeps what it allocates when the
// application first looks for fonts: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
