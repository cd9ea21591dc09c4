#pragma once
// Shaders: the effects the hardware device draws with.
//
// A Shader is a Resource that owns one compiled effect: techniques made of
// passes, each pass a GPU program with the render and sampler states it
// sets. The effect files are ours (src/render/effectfile.h describes the
// format). A shader named "data\shader\modelphong.fx" first looks for its
// compiled form "data\shader\object\modelphong.fxo" and then for the
// source, both through the super file manager; files that a source
// includes are served from "data\shader\" by an IncludeHandler. A file that
// is missing or does not compile gives way to the default effect
// "data\shader\model.fx", with a log line; the default is read and compiled
// once per factory, and every later shader that falls back to it gets a copy.
//
// The effects are made by the process-wide EffectFactory that the hardware
// device registers (GlEffectFactory on OpenGL). Without a registered
// factory (the software device, the tools) a Shader loads nothing and its
// operations do nothing: Begin and GetPassCount answer 0.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"

class MemStream;

// Serves the files that an effect source includes during one load. Any
// folder in the requested name is dropped and the file is read from
// "data\shader\" through the super file manager; a name asked again during
// the same load answers the same bytes without reading the file again. The
// bytes of every opened file stay readable until Close, which releases all
// of them at once (an include nested in another include leaves the outer
// file's bytes in place).
class IncludeHandler {
 public:
  IncludeHandler();
  ~IncludeHandler();
  IncludeHandler(const IncludeHandler&) = delete;
  IncludeHandler& operator=(const IncludeHandler&) = delete;

  // The file's bytes and size: kDeviceOk, or kErrFail with null and 0 when
  // the file cannot be opened.
  long Open(const QString& fileName, const char** data, uint32_t* size);
  // The same as a byte array (sharing nothing with the kept bytes); false
  // when the file cannot be opened.
  bool Open(const QString& fileName, QByteArray* bytes);
  // Releases every opened file, whatever data it is given; kDeviceOk.
  long Close(const void* data = nullptr);

  // The stored path an include name is read from ("data\shader\light.fxh").
  static QString IncludePath(const QString& fileName);
  // The files opened since the last Close (full stored paths), and how many
  // times the file manager was asked (for tests).
  int OpenCount() const { return static_cast<int>(files_.size()); }
  int FileReads() const { return fileReads_; }

 private:
  struct OpenFile {
    QString path;
    std::unique_ptr<MemStream> file;
  };
  std::vector<OpenFile> files_;
  int fileReads_ = 0;
};

// A compiled effect: techniques of passes. Made by an EffectFactory.
class ShaderEffect {
 public:
  virtual ~ShaderEffect();
  // Looks for the first technique valid on this device (from the start),
  // selects it and gives its name; false when none is valid.
  virtual bool SelectFirstValidTechnique(QString* name) = 0;
  // Begins the selected technique; answers its pass count.
  virtual int Begin(uint32_t flags) = 0;
  virtual void BeginPass(int pass) = 0;
  // Sends changed shared parameters to the running pass.
  virtual void CommitChanges() = 0;
  virtual void EndPass() = 0;
  virtual void End() = 0;
  // The selected technique's pass count (0 when none is selected).
  virtual int PassCount() const = 0;
  virtual void OnLostDevice() {}
  virtual void OnResetDevice() {}
};

class EffectFactory {
 public:
  EffectFactory();
  virtual ~EffectFactory();
  EffectFactory(const EffectFactory&) = delete;
  EffectFactory& operator=(const EffectFactory&) = delete;

  // Compiles the effect source; null with the compiler's messages in *errors on failure.
  virtual std::unique_ptr<ShaderEffect> Create(const QByteArray& source, IncludeHandler& includes,
                                         QString* errors) = 0;
  // A copy of an effect this factory made, sharing what was compiled for
  // it; null when the factory cannot copy (the default).
  virtual std::unique_ptr<ShaderEffect> Copy(const ShaderEffect& effect);

  // The default effect as first made by this factory, kept so that every
  // later shader that falls back to it gets a copy instead of reading and
  // compiling the file again (null until then).
  const ShaderEffect* DefaultEffect() const { return defaultEffect_.get(); }
  void KeepDefaultEffect(std::unique_ptr<ShaderEffect> effect) { defaultEffect_ = std::move(effect); }

 private:
  std::unique_ptr<ShaderEffect> defaultEffect_;
};

// The process-wide factory (null: shaders load nothing); Set returns the previous one.
EffectFactory* GetEffectFactory();
EffectFactory* SetEffectFactory(EffectFactory* f);

// Begin flag: the effect leaves the states it set in place when it ends.
inline constexpr uint32_t kEffectDoNotSaveState = 1;

class Shader : public Resource {
 public:
  // A shader of that stored name (for instance "data\shader\model.fx");
  // loads at once.
  explicit Shader(const QString& name);
  ~Shader() override;

  // Loads when not loaded, stamps the use and begins the effect's
  // technique; answers the pass count (0 without an effect).
  int Begin();
  void BeginPass(int pass);
  void CommitChanges();
  void EndPass();
  void End();
  // Loads when not loaded, stamps the use; the selected technique's pass
  // count (0 without an effect).
  int GetPassCount();

  // The effect (null when not loaded or nothing could be made).
  ShaderEffect* GetEffect() { return effect_.get(); }
  // The name of the selected technique (empty when none).
  const QString& TechniqueName() const { return technique_; }
  // True when the shader's own file gave the effect (not the default).
  bool IsLoadedFromOwnFile() const { return loaded_; }

  void OnDeviceLost() override;
  // Loads when never loaded; otherwise tells the effect.
  void OnDeviceReset() override;
  void Load() override;
  // Releases the effect; answers false in every case, so a manager purge
  // leaves the shader registered and the next use loads it again.
  bool Unload() override;

  // The stored path of the compiled form of a shader name:
  // "data\shader\modelphong.fx" -> "data\shader\object\modelphong.fxo".
  static QString CompiledPath(const QString& name);

 private:
  // Compiles the bytes through the factory; on success selects the first
  // valid technique (the unrecoverable error when there is none). True
  // when an effect came back.
  bool CreateEffect(EffectFactory& factory, const QByteArray& bytes, IncludeHandler& includes,
                    bool logErrors, const QString& fatalName);
  // Takes the effect and selects its first valid technique (the
  // unrecoverable error when there is none); false when none is valid.
  bool AdoptEffect(std::unique_ptr<ShaderEffect> effect, const QString& fatalName);
  // The default effect in place of a missing or broken file: a copy of the
  // factory's kept default when there is one, else made from the file (and
  // then kept). False when it cannot be had.
  bool LoadDefault(EffectFactory& factory, IncludeHandler& includes);

  std::unique_ptr<ShaderEffect> effect_;
  QString technique_;
  bool loaded_ = false;
};
