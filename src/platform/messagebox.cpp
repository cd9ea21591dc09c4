/*
 * Passes message box requests to one process-wide handler, or answers from the button bits alone
 * while none is installed.
 */
#include "platform/messagebox.h"

#include <utility>

namespace platform {
namespace {

MessageBoxHandler& Handler() {
  // Built on first use, so a handler can be installed even during static initialisation.
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

int DefaultAnswer(unsigned type) {
  // The mask drops the icon bits: 0x24 becomes 0x4 and gives kIdNo.
  switch (type & kMbButtonMask) {
    case kMbOkCancel:
    case kMbYesNoCancel:
    case kMbRetryCancel:
      return kIdCancel;
    case kMbYesNo:
      return kIdNo;
    default:
      return kIdOk;
  }
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

int ShowMessageBox(const MessageBoxRequest& request) {
  if (Handler()) return Handler()(request);
  return DefaultAnswer(request.type);
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned type) {
  MessageBoxRequest request;
  request.text = text;
  request.caption = caption;
  request.type = type;
  return ShowMessageBox(request);
}

}  // namespace platform
