#include "ui/textdlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The text field. The design's texts have no carriage returns; a pasted one
// on its own would otherwise start a line of its own in the field, so every
// carriage return of a paste or a drop is left out.
class TextField : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void insertFromMimeData(const QMimeData* source) override {
    if (source == nullptr || !source->hasText()) {
      QPlainTextEdit::insertFromMimeData(source);
      return;
    }
    QString text = source->text();
    text.remove(QLatin1Char('\r'));
    insertPlainText(text);
    ensureCursorVisible();
  }
};

}  // namespace

// ---- TextDlg.

TextDlg::TextDlg(QWidget* parent, const QString& text) : BaseDialog(parent, 0) {
  setObjectName(QStringLiteral("TextDlg"));
  setWindowTitle(QStringLiteral("Edit text"));
  edit_ = new TextField(this);
  edit_->setObjectName(QStringLiteral("Text"));
  SetItem(3065, edit_);
  // The design's texts break lines with single line feeds; a stray
  // carriage return would show as a break of its own.
  QString shown = text;
  shown.remove(QLatin1Char('\r'));
  edit_->setPlainText(shown);
  edit_->setMinimumSize(360, 180);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(MakeButtons(true));
  // Typing replaces the whole text at once.
  edit_->selectAll();
  edit_->setFocus();
}

TextDlg::~TextDlg() = default;

QString TextDlg::GetText() const {
  // The document keeps each line break as a paragraph separator. Its plain
  // text would also turn non-breaking spaces into spaces and line
  // separators into line feeds, changing a text the user never touched, so
  // the raw text is read and only the paragraph breaks become line feeds.
  QString text = edit_->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.remove(QLatin1Char('\r'));
  return text;
}

// ---- PlantNamesDlg.

PlantNamesDlg::PlantNamesDlg(const QString& firstName, const QString& secondName,
                             QWidget* parent)
    : BaseDialog(parent, 0) {
  setObjectName(QStringLiteral("PlantNamesDlg"));
  setWindowTitle(QStringLiteral("Custom Plant Names"));
  first_ = new QLineEdit(firstName, this);
  first_->setObjectName(QStringLiteral("CommonName"));
  second_ = new QLineEdit(secondName, this);
  second_->setObjectName(QStringLiteral("BotanicalName"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Common name:"), first_);
  form->addRow(QStringLiteral("Botanical name:"), second_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(MakeButtons(true));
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
