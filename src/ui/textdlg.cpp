#include "ui/textdlg.h"

#include <QDialogButtonBox>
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

