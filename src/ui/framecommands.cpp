#include "ui/framecommands.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

namespace {

ControlCommandSink& Sink() {
  static ControlCommandSink sink;
  return sink;
}

}  // namespace

ControlCommandSink SetFrameCommandSink(ControlCommandSink sink) {
  ControlCommandSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

void PostFrameCommand(int commandId) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  // The sink is looked up when the command runs: one registered or removed
  // in between is the one that counts.
  QMetaObject::invokeMethod(
      app,
      [commandId] {
        if (Sink()) Sink()(commandId);
      },
      Qt::QueuedConnection);
}
