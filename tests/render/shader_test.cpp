/*
 * Runs Shader and IncludeHandler against an in-memory effect compiler to check load order, include
 * lookup, fallback to the default effect, unloading and error reporting. The fixture installs a
 * FakeFactory, tests write small files below the FakeApp's program folder, and building a Shader
 * passes their text to Create, where the text itself picks the outcome. The resulting FakeEffect
 * writes its calls into the factory's log, so assertions compare recorded sources, calls and app
 * log lines. Effects keep a pointer to that log, so a factory has to outlive the effects it made.
 */
#include "render/shader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>
#include <vector>

#include "render/renderstates.h"
#include "support/fakeapp.h"

namespace {

// Records what the shader asks of its effect.
struct EffectLog {
  QStringList calls;
};

// The validity given at construction decides two answers together: whether a technique is found,
// and whether PassCount gives 2 or 0. Begin gives 2 either way.
class FakeEffect : public ShaderEffect {
 public:
  FakeEffect(EffectLog* log, bool valid) : log_(log), valid_(valid) {}
  // Logging the destruction lets a test see the moment a Shader lets go of its effect. It also
  // means the log must still exist when the effect dies.
  ~FakeEffect() override { log_->calls.append("destroyed"); }
  bool SelectFirstValidTechnique(QString* name) override {
    if (!valid_) return false;
    *name = "Main";
    return true;
  }
  int Begin(uint32_t flags) override {
    log_->calls.append(QStringLiteral("Begin %1").arg(flags));
    return 2;
  }
  void BeginPass(int pass) override {
    log_->calls.append(QStringLiteral("BeginPass %1").arg(pass));
  }
  void CommitChanges() override { log_->calls.append("CommitChanges"); }
  void EndPass() override { log_->calls.append("EndPass"); }
  void End() override { log_->calls.append("End"); }
  int PassCount() const override { return valid_ ? 2 : 0; }
  void OnLostDevice() override { log_->calls.append("OnLostDevice"); }
  void OnResetDevice() override { log_->calls.append("OnResetDevice"); }

 private:
  EffectLog* log_;
  bool valid_;
};

// Compiles "effects" whose text decides the outcome: "BROKEN" fails with two
// lines of messages, "NOTECH" gives an effect without a valid technique.
// Every `#include "x"` line is opened through the handler twice, as a
// compiler that meets the same include twice would.
class FakeFactory : public EffectFactory {
 public:
  std::unique_ptr<ShaderEffect> Create(const QByteArray& source, IncludeHandler& includes,
                                 QString* errors) override {
    // Recorded before the outcome is known, so a failing compile counts too: the size of this list
    // is the number of Create calls, not of usable effects.
    sources.append(source);
    static const QRegularExpression include(QStringLiteral("#include \"([^\"]*)\""));
    for (auto it = include.globalMatch(QString::fromUtf8(source)); it.hasNext();) {
      const QString name = it.next().captured(1);
      for (int i = 0; i < 2; ++i) {
        const char* data = nullptr;
        uint32_t size = 0;
        // Results and pointers get an entry for each Open, failed or not, so their indexes match.
        // The bytes list grows on success alone: two opens of a found file and two of a missing
        // one give 4 results, 4 pointers and 2 byte entries.
        const long hr = includes.Open(name, &data, &size);
        includeResults.append(hr);
        // This constructor copies the data, so the bytes can still be compared after the handler
        // has released its own. The raw pointers are stored just to compare addresses.
        if (hr == kDeviceOk) includeBytes.append(QByteArray(data, size));
        includePointers.append(data);
      }
    }
    // Overwritten on each call, so after several compiles it describes the latest one.
    fileReads = includes.FileReads();
    // The text is tested after its includes were opened, so even a source that fails to compile
    // has its include results recorded.
    if (source.contains("BROKEN")) {
      *errors = "error one\n  error two\n";
      return nullptr;
    }
    return std::make_unique<FakeEffect>(&log, !source.contains("NOTECH"));
  }

  EffectLog log;
  QList<QByteArray> sources;
  QList<long> includeResults;
  QList<QByteArray> includeBytes;
  QList<const char*> includePointers;
  int fileReads = 0;
};

class ShaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory is a global setting, so the one found here is kept and put back in TearDown,
    // whatever a test installs in between.
    previous_ = SetEffectFactory(&factory);
    // mkpath also creates the missing parents, which gives data/shader for the sources. The paths
    // are joined without a separator, so programFolder has to end with one.
    QDir().mkpath(app.programFolder + "data/shader/object");
  }
  void TearDown() override { SetEffectFactory(previous_); }

  // Replaces a file that exists already. The QFile closes at the end of the function, so the bytes
  // are on disk before the caller builds a Shader. A failed open ends this helper, not the test
  // that called it.
  void Write(const QString& relative, const QByteArray& bytes) {
    QFile file(app.programFolder + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void Remove(const QString& relative) { QFile::remove(app.programFolder + relative); }

  FakeApp app;
  FakeFactory factory;
  EffectFactory* previous_ = nullptr;
};

TEST_F(ShaderTest, CompiledFormIsLoadedBeforeTheSource) {
  Write("data/shader/terrain.fx", "source");
  Write("data/shader/object/terrain.fxo", "compiled");
  {
    // Both files exist here, and one Create call with "compiled" shows that the source was not
    // compiled as well. The log still names the .fx file that was asked for.
    Shader shader("data\\shader\\terrain.fx");
    ASSERT_EQ(factory.sources.size(), 1);
    EXPECT_EQ(factory.sources[0], "compiled");
    EXPECT_TRUE(shader.IsLoadedFromOwnFile());
    EXPECT_TRUE(shader.IsLoaded());
    EXPECT_EQ(shader.TechniqueName(), "Main");
  }
  EXPECT_EQ(app.logLines,
            (QStringList{"Loading data\\shader\\terrain.fx", "    ... using technique Main"}));

  // With the compiled file gone the count goes from 1 to 2, not 3: a missing .fxo causes no Create
  // call of its own.
  Remove("data/shader/object/terrain.fxo");
  Shader shader("data\\shader\\terrain.fx");
  ASSERT_EQ(factory.sources.size(), 2);
  EXPECT_EQ(factory.sources[1], "source");
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

TEST_F(ShaderTest, CompiledPathIsBesideTheNameInObject) {
  struct Case {
    const char* name;
    const char* compiled;
  };
  // The folder part is kept as written, "object\" goes in after the last separator of either kind,
  // and the last extension becomes .fxo. So "a.b.fx" keeps its first dot, a bare name gets no
  // leading folder, and a name without extension has .fxo appended.
  const Case cases[] = {
      {"data\\shader\\modelphong.fx", "data\\shader\\object\\modelphong.fxo"},
      {"data/shader/a.b.fx", "data/shader/object\\a.b.fxo"},
      {"model.fx", "object\\model.fxo"},
      {"C:\\x\\noext", "C:\\x\\object\\noext.fxo"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shader::CompiledPath(c.name), c.compiled) << c.name;
}

TEST_F(ShaderTest, IncludesComeFromTheShaderFolderOnceAndStayUntilClose) {
  Write("data/shader/light.fxh", "light bytes");
  Write("data/shader/water.fx",
        "#include \"..\\common\\light.fxh\"\n#include \"LIGHT.fxh\"\n"
        "#include \"missing.fxh\"\n");
  Shader shader("data\\shader\\water.fx");
  // Two names of the same file, each opened twice, then the missing one.
  ASSERT_EQ(factory.includeResults.size(), 6);
  // Both names lead to data/shader/light.fxh because the folder is dropped and letter case is
  // ignored; entries 0 to 3 are theirs, 4 and 5 belong to missing.fxh.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(factory.includeResults[i], kDeviceOk) << i;
  EXPECT_EQ(factory.includeResults[4], kErrFail);
  EXPECT_EQ(factory.includePointers[4], nullptr);
  for (const QByteArray& bytes : factory.includeBytes) EXPECT_EQ(bytes, "light bytes");
  // One read of the file: every later Open answered the same kept bytes.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(factory.includePointers[i], factory.includePointers[0]);
  // A failed lookup is not remembered, so the missing file is tried again on its second Open: 1 +
  // 2 = 3.
  EXPECT_EQ(factory.fileReads, 3);  // light.fxh once, missing.fxh twice
  EXPECT_TRUE(shader.IsLoadedFromOwnFile());
}

TEST(IncludeHandlerTest, NamesLoseTheirFolderAndCloseReleasesAll) {
  FakeApp app;
  QDir().mkpath(app.programFolder + "data/shader");
  QFile a(app.programFolder + "data/shader/a.fxh");
  ASSERT_TRUE(a.open(QIODevice::WriteOnly));
  a.write("AAA");
  a.close();
  QFile b(app.programFolder + "data/shader/b.fxh");
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  b.write("BB");
  b.close();

  EXPECT_EQ(IncludeHandler::IncludePath("..\\common\\light.fxh"), "data\\shader\\light.fxh");
  EXPECT_EQ(IncludeHandler::IncludePath("sub/dir/x.fxh"), "data\\shader\\x.fxh");
  // A name with no file part left, such as a parent reference or a trailing separator, gives an
  // empty path, which Open below turns into a failure.
  EXPECT_EQ(IncludeHandler::IncludePath(".."), QString());
  EXPECT_EQ(IncludeHandler::IncludePath("dir\\"), QString());

  IncludeHandler handler;
  const char* dataA = nullptr;
  const char* dataB = nullptr;
  uint32_t sizeA = 0, sizeB = 0;
  ASSERT_EQ(handler.Open("x\\a.fxh", &dataA, &sizeA), kDeviceOk);
  // A nested include leaves the outer file's bytes readable.
  ASSERT_EQ(handler.Open("b.fxh", &dataB, &sizeB), kDeviceOk);
  EXPECT_EQ(QByteArray(dataA, sizeA), "AAA");
  EXPECT_EQ(QByteArray(dataB, sizeB), "BB");
  EXPECT_EQ(handler.OpenCount(), 2);
  // The outputs still hold the values for a.fxh from the first Open, so this shows that a failure
  // resets both of them instead of leaving stale ones.
  EXPECT_EQ(handler.Open("..", &dataA, &sizeA), kErrFail);
  EXPECT_EQ(dataA, nullptr);
  EXPECT_EQ(sizeA, 0u);
  // One Close drops both files, whatever pointer is passed for it here. The earlier data pointers
  // must not be read after this.
  EXPECT_EQ(handler.Close(nullptr), kDeviceOk);
  EXPECT_EQ(handler.OpenCount(), 0);
  QByteArray bytes;
  // The handler can be used again after Close, and this overload hands the bytes over in a
  // QByteArray.
  ASSERT_TRUE(handler.Open("A.FXH", &bytes));
  EXPECT_EQ(bytes, "AAA");
}

TEST_F(ShaderTest, UnloadReleasesTheEffectAnswersFalseAndTheNextUseReloads) {
  Write("data/shader/model.fx", "model");
  Shader shader("data\\shader\\model.fx");
  ASSERT_NE(shader.GetEffect(), nullptr);
  EXPECT_FALSE(shader.Unload());
  // GetEffect and IsLoaded report the current state without loading, unlike GetPassCount below,
  // which brings the effect back with a second compile.
  EXPECT_EQ(shader.GetEffect(), nullptr);
  EXPECT_FALSE(shader.IsLoaded());
  EXPECT_EQ(factory.log.calls, QStringList{"destroyed"});
  EXPECT_FALSE(shader.Unload());  // unloaded already: still false

  EXPECT_EQ(shader.GetPassCount(), 2);
  EXPECT_EQ(factory.sources.size(), 2);
  EXPECT_TRUE(shader.IsLoaded());
}

TEST_F(ShaderTest, OperationsReachTheEffect) {
  Write("data/shader/model.fx", "model");
  Shader shader("data\\shader\\model.fx");
  shader.Unload();
  // Drops the "destroyed" entry left by Unload, so the list compared below starts with Begin.
  factory.log.calls.clear();
  EXPECT_EQ(shader.Begin(), 2);  // loads again first
  shader.BeginPass(1);
  shader.CommitChanges();
  shader.EndPass();
  shader.End();
  shader.OnDeviceLost();
  shader.OnDeviceReset();
  EXPECT_EQ(factory.log.calls, (QStringList{"Begin 1", "BeginPass 1", "CommitChanges", "EndPass",
                                            "End", "OnLostDevice", "OnResetDevice"}));
  // One compile from the constructor and one from Begin: the later calls, including device loss
  // and reset, reuse the loaded effect.
  EXPECT_EQ(factory.sources.size(), 2);
}

TEST_F(ShaderTest, MissingOrBrokenFilesFallBackToTheDefaultEffect) {
  Write("data/shader/model.fx", "default model");
  Write("data/shader/broken.fx", "BROKEN");
  struct Case {
    const char* name;
    QStringList log;
  };
  // Both cases end in the same "not found" line, but the broken file first logs its compiler
  // messages, with the two lines trimmed and joined by " | ".
  const Case cases[] = {
      {"data\\shader\\nothere.fx",
       {"Loading data\\shader\\nothere.fx",
        "Shader data\\shader\\nothere.fx not found, loading default",
        "    ... using technique Main"}},
      {"data\\shader\\broken.fx",
       {"Loading data\\shader\\broken.fx", "error one | error two",
        "Shader data\\shader\\broken.fx not found, loading default",
        "    ... using technique Main"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.logLines.clear();
    factory.sources.clear();
    Shader shader(c.name);
    EXPECT_EQ(app.logLines, c.log);
    // The last source is checked because the broken case compiles "BROKEN" first, while the
    // missing file leads straight to the default. This factory does not override Copy, and the
    // default is compiled again in the second case.
    EXPECT_EQ(factory.sources.last(), "default model");
    EXPECT_NE(shader.GetEffect(), nullptr);
    EXPECT_FALSE(shader.IsLoadedFromOwnFile());
    EXPECT_EQ(shader.GetPassCount(), 2);
  }
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

// A factory that copies its effects, as the GL one does.
class CopyingFactory : public FakeFactory {
 public:
  // The kept default goes while the log it writes to still exists.
  ~CopyingFactory() override { KeepDefaultEffect(nullptr); }
  // A copy adds nothing to sources, so the test can tell copying from compiling. The argument is
  // ignored and a valid effect is returned.
  std::unique_ptr<ShaderEffect> Copy(const ShaderEffect& /*effect*/) override {
    ++copies;
    return std::make_unique<FakeEffect>(&log, true);
  }
  int copies = 0;
};

TEST_F(ShaderTest, TheDefaultEffectIsReadOnceAndCopiedForEveryLaterFallback) {
  Write("data/shader/model.fx", "default model");
  struct Case {
    const char* what;
    bool defaultShaderFirst;  // the default's own shader is loaded first
    int defaultReads;         // how often the default file is compiled
  };
  const Case cases[] = {
      {"fallbacks only", false, 1},
      {"after the default's own shader", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new factory per case resets its counters, and its destructor drops the kept default, so
    // the next case has to read the file again.
    CopyingFactory copying;
    SetEffectFactory(&copying);
    std::vector<std::unique_ptr<Shader>> shaders;
    if (c.defaultShaderFirst) {
      shaders.push_back(std::make_unique<Shader>("data\\shader\\model.fx"));
    }
    for (const char* name : {"a.fx", "b.fx", "c.fx"}) {
      app.logLines.clear();
      shaders.push_back(std::make_unique<Shader>(QStringLiteral("data\\shader\\") + name));
      // Each shader still looks for its own file and says it falls back.
      EXPECT_EQ(app.logLines,
                (QStringList{QStringLiteral("Loading data\\shader\\") + name,
                             QStringLiteral("Shader data\\shader\\%1 not found, loading default")
                                 .arg(QLatin1String(name)),
                             "    ... using technique Main"}));
      EXPECT_NE(shaders.back()->GetEffect(), nullptr);
      EXPECT_FALSE(shaders.back()->IsLoadedFromOwnFile());
      EXPECT_EQ(shaders.back()->GetPassCount(), 2);
    }
    // With fallbacks only, a.fx compiles the default and one copy is kept, then b.fx and c.fx take
    // one each: 3 copies. With model.fx loaded first, the kept copy plus three fallbacks make 4.
    EXPECT_EQ(copying.sources.count("default model"), c.defaultReads);
    // One copy is kept; every fallback after the first reading takes one.
    EXPECT_EQ(copying.copies, c.defaultShaderFirst ? 4 : 3);
    // An effect unloaded and used again is a copy too.
    shaders.back()->Unload();
    EXPECT_EQ(shaders.back()->GetPassCount(), 2);
    EXPECT_EQ(copying.sources.count("default model"), c.defaultReads);
    // The shaders release their effects first, then the fixture's factory is installed again, so
    // no global pointer to the local factory remains when it is destroyed.
    shaders.clear();
    SetEffectFactory(&factory);
  }
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

TEST_F(ShaderTest, UnrecoverableErrors) {
  struct Case {
    const char* what;
    QByteArray own;    // the shader's file (empty: missing)
    QByteArray model;  // the default file (empty: missing)
    QString fatal;
  };
  // A file that compiles without a valid technique is fatal at once, even with a good default
  // present. The technique message names the file that lacks one, which can be model.fx, while the
  // "Unable to load" message names the shader that was requested.
  const Case cases[] = {
      {"no valid technique", "NOTECH", "model",
       "Shader data\\shader\\x.fx does not contain any valid techniques for the current hardware."},
      {"no default", "", "", "Unable to load shader data\\shader\\x.fx"},
      {"broken default", "", "BROKEN", "Unable to load shader data\\shader\\x.fx"},
      {"default without technique", "", "NOTECH",
       "Shader data\\shader\\model.fx does not contain any valid techniques for the current "
       "hardware."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files from the previous case would change the outcome, so both go first. Removing a file
    // that isn't there does no harm, as the result is ignored.
    Remove("data/shader/x.fx");
    Remove("data/shader/model.fx");
    if (!c.own.isEmpty()) Write("data/shader/x.fx", c.own);
    if (!c.model.isEmpty()) Write("data/shader/model.fx", c.model);
    app.fatalErrors.clear();
    Shader shader("data\\shader\\x.fx");
    EXPECT_EQ(app.fatalErrors, QStringList{c.fatal});
    // The fatal path returned (as it does while a report is under way): the
    // shader stays usable and answers no passes.
    EXPECT_EQ(shader.GetPassCount(), 0);
    shader.BeginPass(0);
  }
}

TEST_F(ShaderTest, WithoutFactoryNothingLoadsAndNothingHappens) {
  Write("data/shader/model.fx", "model");
  // With no factory the constructor returns without an effect and without logging even the
  // "Loading" line, and the calls below do nothing or answer 0.
  SetEffectFactory(nullptr);
  Shader shader("data\\shader\\model.fx");
  EXPECT_EQ(shader.GetEffect(), nullptr);
  EXPECT_FALSE(shader.IsLoaded());
  EXPECT_EQ(shader.Begin(), 0);
  shader.BeginPass(0);
  shader.CommitChanges();
  shader.EndPass();
  shader.End();
  EXPECT_EQ(shader.GetPassCount(), 0);
  EXPECT_TRUE(app.logLines.isEmpty());

  // A device reset on a shader that never loaded loads it once a factory is there.
  SetEffectFactory(&factory);
  shader.Unload();
  // Here the reset itself triggers the load, so the effect is present before any drawing call asks
  // for it.
  shader.OnDeviceReset();
  EXPECT_NE(shader.GetEffect(), nullptr);
  EXPECT_TRUE(shader.IsLoaded());
}

}  // namespace
