/*
 * Loads the effect of a Shader resource through the registered EffectFactory and forwards the
 * drawing calls to it. Load tries the compiled file, then the source file, and falls back to the
 * default shader, of which the factory can keep one effect for copying. Whichever way an effect is
 * made, AdoptEffect stores it and selects its technique. One IncludeHandler serves a whole load
 * and holds the include files open until it is closed. A draw runs Begin, then BeginPass and
 * EndPass for each pass, then End.
 */
#include "render/shader.h"

#include <QStringList>
#include <algorithm>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "render/renderstates.h"
#include "util/appservices.h"

namespace {

EffectFactory* g_factory = nullptr;

const char16_t kIncludeFolder[] = u"data\\shader\\";
const char16_t kDefaultShader[] = u"data\\shader\\model.fx";

// The file's bytes through the application's super file manager (the file
// system alone when none is registered), binary, no size limit.
std::unique_ptr<MemStream> OpenDataFile(const QString& path) {
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->Open(path, kTextBinary);
  const QString real = NormalizeConfinedPath(path);
  if (real.isEmpty()) return nullptr;
  return StdFileMgr().Open(real, kTextBinary);
}

QByteArray BytesOf(MemStream& stream) {
  if (!stream.Data()) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(stream.Data()),
                    static_cast<qsizetype>(stream.GetSize()));
}

// The position after the last folder separator (or drive colon), 0 when none.
int FilePartStart(const QString& path) {
  // A separator that does not occur counts as -1, so the largest index wins and a bare name gives
  // 0. For "data\shader\model.fx" the last separator is at 11 and the result is 12.
  const int cut =
      std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
  return cut + 1;
}

// Compiler messages as one log line.
QString OneLine(const QString& text) {
  QStringList parts;
  for (const QString& line : text.split(u'\n')) {
    // Trimming also drops the carriage return of a CRLF line end: "a\r\n\n b" becomes "a | b".
    const QString t = line.trimmed();
    if (!t.isEmpty()) parts.append(t);
  }
  return parts.join(QStringLiteral(" | "));
}

}  // namespace

// ---- IncludeHandler

IncludeHandler::IncludeHandler() = default;

IncludeHandler::~IncludeHandler() { Close(); }

QString IncludeHandler::IncludePath(const QString& fileName) {
  // Any folder in the include's name is dropped, so includes come from the shader folder alone:
  // "..\other\common.fxh" is read as "data\shader\common.fxh". A name that ends in a separator
  // leaves nothing and gives an empty path, which Open turns into a failure.
  const QString file = fileName.mid(FilePartStart(fileName));
  if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..")) return QString();
  return QString::fromUtf16(kIncludeFolder) + file;
}

long IncludeHandler::Open(const QString& fileName, const char** data, uint32_t* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  const QString path = IncludePath(fileName);
  if (path.isEmpty()) return kErrFail;
  // A file already open is handed out again from the same buffer, without a second read.
  for (const OpenFile& f : files_) {
    if (f.path.compare(path, Qt::CaseInsensitive) == 0) {
      if (data) *data = reinterpret_cast<const char*>(f.file->Data());
      if (size) *size = f.file->GetSize();
      return kDeviceOk;
    }
  }
  // Counts attempts to read, failed ones included, but not the includes served from files_.
  ++fileReads_;
  std::unique_ptr<MemStream> file = OpenDataFile(path);
  if (!file || !file->IsOpen()) return kErrFail;
  // The caller gets a pointer into the stream's own buffer, not a copy. It stays good while files_
  // holds the stream, thus until Close.
  if (data) *data = reinterpret_cast<const char*>(file->Data());
  if (size) *size = file->GetSize();
  files_.push_back(OpenFile{path, std::move(file)});
  return kDeviceOk;
}

bool IncludeHandler::Open(const QString& fileName, QByteArray* bytes) {
  const char* data = nullptr;
  uint32_t size = 0;
  if (Open(fileName, &data, &size) != kDeviceOk) return false;
  // This overload copies the bytes, so they outlive Close. An empty file without a buffer still
  // succeeds, with an empty array.
  if (bytes) *bytes = data ? QByteArray(data, static_cast<qsizetype>(size)) : QByteArray();
  return true;
}

// Closes all the open includes, whichever pointer is passed, so every pointer Open gave out ends
// here.
long IncludeHandler::Close(const void* /*data*/) {
  for (OpenFile& f : files_) {
    if (f.file) f.file->Close();
  }
  files_.clear();
  return kDeviceOk;
}

// ---- ShaderEffect and factory

ShaderEffect::~ShaderEffect() = default;
EffectFactory::EffectFactory() = default;
EffectFactory::~EffectFactory() = default;

// A factory that does not override this cannot copy: LoadDefault then builds the default shader
// from its source each time, and no default effect is kept.
std::unique_ptr<ShaderEffect> EffectFactory::Copy(const ShaderEffect& /*effect*/) { return nullptr; }

EffectFactory* GetEffectFactory() { return g_factory; }

EffectFactory* SetEffectFactory(EffectFactory* f) {
  EffectFactory* previous = g_factory;
  g_factory = f;
  return previous;
}

// ---- Shader

Shader::Shader(const QString& name) : Resource(name) { Load(); }

Shader::~Shader() {
  if (IsLoaded()) {
    effect_.reset();
    Resource::MarkUsed(false);
  }
}

// "data\shader\water.fx" becomes "data\shader\object\water.fxo". The extension is looked for in
// the file part only, so a dot in a folder name does no harm.
QString Shader::CompiledPath(const QString& name) {
  const int start = FilePartStart(name);
  QString file = name.mid(start);
  const int dot = file.lastIndexOf(u'.');
  if (dot >= 0) file.truncate(dot);
  return name.left(start) + QStringLiteral("object\\") + file + QStringLiteral(".fxo");
}

// True means that the factory made an effect, not that it can draw: AdoptEffect may have found no
// valid technique. Callers that need one test technique_ as well.
bool Shader::CreateEffect(EffectFactory& factory, const QByteArray& bytes, IncludeHandler& includes,
                          bool logErrors, const QString& fatalName) {
  QString errors;
  std::unique_ptr<ShaderEffect> effect = factory.Create(bytes, includes, &errors);
  if (!effect) {
    if (logErrors && !errors.trimmed().isEmpty()) GetAppServices()->Log(OneLine(errors));
    return false;
  }
  AdoptEffect(std::move(effect), fatalName);
  return true;
}

// The effect is stored even when no technique is valid; an empty technique_ marks that case. The
// name passed in serves only the error message.
bool Shader::AdoptEffect(std::unique_ptr<ShaderEffect> effect, const QString& fatalName) {
  effect_ = std::move(effect);
  technique_.clear();
  QString technique;
  if (effect_->SelectFirstValidTechnique(&technique)) {
    technique_ = technique;
    AppLog("    ... using technique %s", technique.toUtf8().constData());
    return true;
  }
  GetAppServices()->FatalError(
      QStringLiteral("Shader %1 does not contain any valid techniques for the current hardware.")
          .arg(fatalName));
  return false;
}

bool Shader::LoadDefault(EffectFactory& factory, IncludeHandler& includes) {
  const QString fallback = QString::fromUtf16(kDefaultShader);
  // Copying the kept effect saves reading and compiling the source again. When there is none, or
  // the copy fails, the source is used.
  if (const ShaderEffect* kept = factory.DefaultEffect()) {
    if (std::unique_ptr<ShaderEffect> copy = factory.Copy(*kept)) {
      AdoptEffect(std::move(copy), fallback);
      return true;
    }
  }
  std::unique_ptr<MemStream> source = OpenDataFile(fallback);
  bool made = false;
  if (source && source->IsOpen()) {
    made = CreateEffect(factory, BytesOf(*source), includes, false, fallback);
    source->Close();
  }
  // Kept only when it has a technique to draw with.
  if (made && !technique_.isEmpty()) {
    // The factory gets a copy, because effect_ belongs to this shader and goes away with it.
    if (std::unique_ptr<ShaderEffect> copy = factory.Copy(*effect_)) {
      factory.KeepDefaultEffect(std::move(copy));
    }
  }
  return made;
}

void Shader::Load() {
  EffectFactory* factory = GetEffectFactory();
  if (!factory) return;  // the software device and the tools load no effects
  effect_.reset();
  technique_.clear();

  const QString name = GetName();
  AppLog("Loading %s", name.toUtf8().constData());
  // The source is read only when the compiled file cannot be opened. A compiled file that opens
  // but yields no effect leads to the default shader instead.
  std::unique_ptr<MemStream> file = OpenDataFile(CompiledPath(name));
  bool fromSource = false;
  if (!file || !file->IsOpen()) {
    file = OpenDataFile(name);
    fromSource = true;
  }

  IncludeHandler includes;
  loaded_ = false;
  if (file && file->IsOpen()) {
    loaded_ = CreateEffect(*factory, BytesOf(*file), includes, true, name);
    file->Close();
    file.reset();
  }
  // The default effect's own shader, made from its source, is what the
  // shaders that fall back to it would make.
  const bool isDefault = name.compare(QString::fromUtf16(kDefaultShader), Qt::CaseInsensitive) == 0;
  if (loaded_ && isDefault && fromSource && !technique_.isEmpty() && !factory->DefaultEffect()) {
    if (std::unique_ptr<ShaderEffect> copy = factory->Copy(*effect_)) {
      factory->KeepDefaultEffect(std::move(copy));
    }
  }
  if (!loaded_) {
    AppLog("Shader %s not found, loading default", name.toUtf8().constData());
    if (!LoadDefault(*factory, includes)) {
      GetAppServices()->FatalError(QStringLiteral("Unable to load shader %1").arg(name));
    }
  }
  Resource::MarkUsed(true);
  // Closed only now because LoadDefault shares the handler: includes opened by the first attempt
  // serve the fallback too.
  includes.Close();
}

bool Shader::Unload() {
  if (IsLoaded()) {
    effect_.reset();
    technique_.clear();
    loaded_ = false;
    Resource::MarkUsed(false);
  }
  return false;
}

void Shader::OnDeviceLost() {
  if (effect_) effect_->OnLostDevice();
}

void Shader::OnDeviceReset() {
  // A shader without a loaded effect is loaded afresh here; one that has its effect only needs to
  // be told of the reset.
  if (!IsLoaded()) {
    Load();
  } else if (effect_) {
    effect_->OnResetDevice();
  }
}

int Shader::Begin() {
  Use();
  // Without an effect there are 0 passes, so a loop over the count draws nothing. The pass methods
  // below accept a missing effect too.
  if (!effect_) return 0;
  return effect_->Begin(kEffectDoNotSaveState);
}

void Shader::BeginPass(int pass) {
  if (effect_) effect_->BeginPass(pass);
}

void Shader::CommitChanges() {
  if (effect_) effect_->CommitChanges();
}

void Shader::EndPass() {
  if (effect_) effect_->EndPass();
}

void Shader::End() {
  if (effect_) effect_->End();
}

int Shader::GetPassCount() {
  // Use comes first, as in Begin, so that both look at effect_ in the same state.
  Use();
  return effect_ ? effect_->PassCount() : 0;
}
