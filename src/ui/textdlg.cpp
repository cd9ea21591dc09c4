#include "ui/textdlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/skinpainter.h"

namespace {

// The skin's background behind the dialog's own surface.
void UseSkinBackground(QDialog& dialog) {
  GetSkinPainter()->ApplyDialogColours(dialog);
  dialog.setAutoFillBackground(true);
}

QDialogButtonBox* AddOkCancel(QDialog& dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

// ---- TextDlg.

TextDlg::TextDlg(QWidget* parent, const QString& text) : QDialog(parent) {
  setObjectName(QStringLiteral("TextDlg"));
  setWindowTitle(QStringLiteral("Edit text"));
  UseSkinBackground(*this);
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName(QStringLiteral("Text"));
  edit_->setFont(GetSkinPainter()->UIFont());
  // The design's texts break lines with single line feeds; a stray
  // carriage return would show as a break of its own.
  QString shown = text;
  shown.remove(QLatin1Char('\r'));
  edit_->setPlainText(shown);
  edit_->setMinimumSize(360, 180);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(AddOkCancel(*this));
  edit_->setFocus();
}

TextDlg::~TextDlg() = default;

QString TextDlg::GetText() const {
  QString text = edit_->toPlainText();
  text.remove(QLatin1Char('\r'));
  return text;
}

// ---- PlantNamesDlg.

PlantNamesDlg::PlantNamesDlg(const QString& firstName, const QString& secondName,
                             QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("PlantNamesDlg"));
  setWindowTitle(QStringLiteral("Custom Plant Names"));
  UseSkinBackground(*this);
  first_ = new QLineEdit(firstName, this);
  first_->setObjectName(QStringLiteral("CommonName"));
  second_ = new QLineEdit(secondName, this);
  second_->setObjectName(QStringLiteral("BotanicalName"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Common name:"), first_);
  form->addRow(QStringLiteral("Botanical name:"), second_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(AddOkCancel(*this));
  first_->setMinimumWidth(240);
  first_->setFocus();
}

PlantNamesDlg::~PlantNamesDlg() = default;

namespace {

// A name is one line of the plant's four-line value: a line break that
// came in with a paste would split it.
QString OneLine(QString name) {
  name.remove(QLatin1Char('\r'));
  name.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return name;
}

}  // namespace

QString PlantNamesDlg::GetFirstName() const { return OneLine(first_->text()); }
QString PlantNamesDlg::GetSecondName() const { return OneLine(second_->text()); }
