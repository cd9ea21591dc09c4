/*
 * Turns a message request into a modal QMessageBox and the pressed button back into one of the kId
 * answers. The request's one type word picks the icon, the buttons and, through DefaultAnswer, the
 * answer when no listed button comes back.
 */
#include "platform/widgets/widgetmessagebox.h"

#include <QMessageBox>
#include <QWidget>

namespace platform {

namespace {

QMessageBox::Icon WidgetMessageBoxIcon(unsigned type) {
  switch (type & kMbIconMask) {
    case kMbIconError: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kMbIconWarning: return QMessageBox::Warning;
    case kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int ShowWidgetMessageBox(const MessageBoxRequest& request) {
  using B = QMessageBox::StandardButton;
  QMessageBox::StandardButtons buttons;
  switch (request.type & kMbButtonMask) {
    case kMbOkCancel: buttons = B::Ok | B::Cancel; break;
    case kMbYesNoCancel: buttons = B::Yes | B::No | B::Cancel; break;
    case kMbYesNo: buttons = B::Yes | B::No; break;
    case kMbRetryCancel: buttons = B::Retry | B::Cancel; break;
    // A button value without a case still gets one Ok, so the box never opens without a button.
    default: buttons = B::Ok; break;
  }
  QMessageBox box(WidgetMessageBoxIcon(request.type), request.caption, request.text, buttons,
                  static_cast<QWidget*>(request.owner));
  switch (box.exec()) {
    case B::Ok: return kIdOk;
    case B::Yes: return kIdYes;
    case B::No: return kIdNo;
    case B::Retry: return kIdRetry;
    // Cancel has no case of its own, so it takes the type's default like any other unlisted
    // result.
    default: return DefaultAnswer(request.type);
  }
}

void InstallWidgetMessageBoxes() { SetMessageBoxHandler(&ShowWidgetMessageBox); }

}  // namespace platform
