#pragma once
// The view that scene and tool tests draw in, without a window on screen.

#include <QCoreApplication>
#include <QResizeEvent>
#include <QSize>
#include <memory>
#include <utility>

#include "app/view.h"
#include "render/device.h"
#include "render/nulldevice.h"

// A view of width x height pixels on `device` (the null device when none is
// given), laid out as a shown window would be, with its cameras fitted to a
// drawing extent of 1200 x 1200.
inline std::unique_ptr<View> MakeTestView(int width, int height,
                                          std::unique_ptr<Device> device = nullptr) {
  auto view = std::make_unique<View>();
  view->AdoptDevice(device ? std::move(device) : std::make_unique<NullDevice>());
  // A hidden view lays out its children when it is told of its size.
  view->resize(width, height);
  QResizeEvent resize(view->size(), QSize());
  QCoreApplication::sendEvent(view.get(), &resize);
  view->ResetCameras(Point3(1200.0f, 0.0f, 1200.0f), true);
  return view;
}
