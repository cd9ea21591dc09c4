#pragma once
// Message boxes as a service: the interface layer installs the windowed
// handler, tests install one that answers from a script. The button and
// icon values are those the design's callers pass and test for.

#include <QString>
#include <functional>

namespace platform {

enum MessageBoxType : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbRetryCancel = 0x5,
  kMbButtonMask = 0xF,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbIconMask = 0xF0,
};

enum MessageBoxResult : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdRetry = 4,
  kIdYes = 6,
  kIdNo = 7,
};

struct MessageBoxRequest {
  QString text;
  QString caption;
  unsigned type = kMbOk;
  void* owner = nullptr;  // the owner window (a QWidget*), or none
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs the handler (an empty one restores the default) and returns the
// one it replaces. The default, used when no window system is set up,
// answers as if the user had closed the box: Cancel where there is one,
// No for a Yes/No box, OK otherwise.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

int ShowMessageBox(const MessageBoxRequest& request);
int ShowMessageBox(const QString& text, const QString& caption, unsigned type = kMbOk);

// The answer a closed box gives for a type.
int DefaultAnswer(unsigned type);

}  // namespace platform
