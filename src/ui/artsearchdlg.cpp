/*
 * Builds a small dialog around one text field and, once accepted, keeps the typed text trimmed in
 * text_.
 */
#include "ui/artsearchdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ArtSearchDlg::ArtSearchDlg(const QString& text, QWidget* parent)
    : BaseDialog(parent, 0), text_(text) {
  setObjectName(QStringLiteral("ArtSearchDlg"));
  setWindowTitle(QStringLiteral("Search for Artwork"));
  auto* intro = new QLabel(QStringLiteral("Enter the text you want to search for. All artwork "
                                          "with that text in the file name will be displayed."),
                           this);
  intro->setWordWrap(true);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("SearchText"));
  edit_->setMinimumWidth(220);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Search for:"), this));
  row->addWidget(edit_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(row);
  layout->addWidget(MakeButtons(true, QStringLiteral("Search")));
  // The field is registered under its id before UpdateData runs, since DoDataExchange refers to it
  // by that id. Selecting the text comes last, so that typing replaces the earlier search.
  SetItem(kTextId, edit_);
  UpdateData(false);
  edit_->selectAll();
  edit_->setFocus();
}

ArtSearchDlg::~ArtSearchDlg() = default;

void ArtSearchDlg::DoDataExchange(DataExchange& dx) { ExchangeText(dx, kTextId, text_); }

void ArtSearchDlg::accept() {
  BaseDialog::accept();
  // Trimmed after the base class has run, so that whatever it stores in text_ is covered; text of
  // spaces alone becomes empty.
  text_ = text_.trimmed();
}
