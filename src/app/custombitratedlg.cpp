/*
 * Works on two copies of the rate: the text being typed in the field and value_, the text last
 * accepted. ValidateFields passes the field's text through NormaliseBitrate and writes the result
 * to both, while GetBitrate parses value_ alone, so typing that has not been validated yet does
 * not show in the result.
 */
#include "app/custombitratedlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "platform/cformat.h"

// The starting rate is shown as given and limited only at the first validation. An upper limit
// below the lower one is raised to it, because std::clamp needs ordered bounds.
CustomBitrateDlg::CustomBitrateDlg(QWidget* parent, int bitrate, int lowerLimit, int upperLimit)
    : BaseDialog(parent, 0),
      lowerLimit_(lowerLimit),
      upperLimit_(std::max(lowerLimit, upperLimit)),
      value_(platform::CFormat("%d", bitrate)) {
  setObjectName(QStringLiteral("CustomBitrateDlg"));
  setWindowTitle(QStringLiteral("Custom Video Bit Rate"));
  edit_ = new QLineEdit(value_, this);
  edit_->setObjectName(QStringLiteral("Bitrate"));
  edit_->setMinimumWidth(80);
  // Leaving the field (or Enter in it) corrects its text.
  connect(edit_, &QLineEdit::editingFinished, this, [this] { ValidateFields(); });

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Custom video bit rate:"), this));
  row->addWidget(edit_);
  row->addWidget(new QLabel(QStringLiteral("kbps"), this));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(MakeButtons(true));
}

CustomBitrateDlg::~CustomBitrateDlg() = default;

int CustomBitrateDlg::GetBitrate() const {
  return static_cast<int>(std::clamp<long long>(platform::ParseCInteger(value_), INT_MIN, INT_MAX));
}

int CustomBitrateDlg::NormaliseBitrate(const QString& text, int lowerLimit, int upperLimit) {
  long long value = platform::ParseCInteger(text);
  // Megabits per second: the multiplication cannot overflow once the value
  // is kept within a range far beyond any limit.
  value = std::clamp<long long>(value, INT_MIN, INT_MAX);
  // With limits 24 and 20000, "2M" gives 2000 and "30M" gives 30000, cut to 20000. Only the whole
  // number counts, so "1.5M" gives 1000.
  if (text.contains(u'M', Qt::CaseInsensitive)) value *= 1000;
  return static_cast<int>(
      std::clamp<long long>(value, lowerLimit, std::max(lowerLimit, upperLimit)));
}

void CustomBitrateDlg::ValidateFields() {
  const QString text =
      platform::CFormat("%d", NormaliseBitrate(edit_->text(), lowerLimit_, upperLimit_));
  // Setting even an equal text would move the cursor and clear the undo history.
  if (text != edit_->text()) edit_->setText(text);
  value_ = text;
}
