#include "content/datafolderscope.h"

#include <QDir>
#include <QString>

#include "content/contentgen.h"
#include "util/appservices.h"

namespace {

// The folder that holds the data folder as the program's folder; no user
// folders (the generator writes into the data folder only); the rest asked
// of the services that were registered.
class DataFolderServices : public AppServices {
 public:
  DataFolderServices(const QString& dataRoot, AppServices* inner) : inner_(inner) {
    // Worked out from the name alone: the data folder need not exist yet.
    programFolder_ = QDir::cleanPath(QDir(dataRoot).absoluteFilePath(QStringLiteral("..")));
    if (!programFolder_.endsWith(QLatin1Char('/'))) programFolder_ += QLatin1Char('/');
  }

  QString ProgramFolder() const override { return programFolder_; }
  QString GetFolderPath(int) const override { return {}; }
  uint32_t NextRunningNumber() override { return inner_->NextRunningNumber(); }
  bool IsShuttingDown() const override { return inner_->IsShuttingDown(); }
  bool IsWalkthroughRunning() const override { return inner_->IsWalkthroughRunning(); }
  bool IsMetric() const override { return inner_->IsMetric(); }
  void Log(const QString& message) override { inner_->Log(message); }
  int InternString(const QString& text) override { return inner_->InternString(text); }
  QString GetInternedString(int index) const override { return inner_->GetInternedString(index); }
  void FatalError(const QString& message) override { inner_->FatalError(message); }

 private:
  QString programFolder_;
  AppServices* inner_;
};

}  // namespace

DataFolderScope::DataFolderScope(const ContentWriter& out)
    : services_(std::make_unique<DataFolderServices>(out.Root(), GetAppServices())) {
  previous_ = SetAppServices(services_.get());
}

DataFolderScope::~DataFolderScope() { SetAppServices(previous_); }
