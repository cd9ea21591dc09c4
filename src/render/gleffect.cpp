/*
 * Turns the text of an effect into linked GL programs and applies their states and programs pass
 * by pass while drawing. Create parses the text, then compiles and links the passes; their
 * programs sit in the factory's programs_ cache with a use count, so passes and effects with equal
 * code share one. A caller selects a valid technique, then goes through Begin, BeginPass, its draw
 * calls, EndPass and End. The factory lists its effects without owning them: an effect takes
 * itself off the list when destroyed, and a factory that goes first detaches those left.
 * Compiling, drawing and releasing programs need a current GL context.
 */
#include "render/gleffect.h"

#include <GL/glcorearb.h>

#include <QStringList>
#include <map>
#include <utility>

#include "render/effectfile.h"
#include "render/effectpool.h"
#include "render/hwstate.h"

namespace {

// The vertex input names and their fixed locations.
constexpr std::pair<const char*, GLuint> kAttributes[] = {
    {"inPosition", kAttribPosition},       {"inNormal", kAttribNormal},
    {"inColor0", kAttribColor0},           {"inColor1", kAttribColor1},
    {"inTexCoord0", kAttribTexCoord0},     {"inTexCoord1", kAttribTexCoord0 + 1},
    {"inTexCoord2", kAttribTexCoord0 + 2}, {"inTexCoord3", kAttribTexCoord0 + 3},
};

// The length GL reports includes the closing zero, so 1 still means an empty log.
QString ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  if (length <= 1) return QString();
  QByteArray log(length, '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  return QString::fromUtf8(log.constData()).trimmed();
}

// Link messages live in the program, apart from the logs of its shaders.
QString ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  if (length <= 1) return QString();
  QByteArray log(length, '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  return QString::fromUtf8(log.constData()).trimmed();
}

// Every vertex program writes the user clip distances of its position
// against the planes of the uniform HortaneClipPlanes (in GL's clip space;
// the device fills it and enables the distances of the planes it was
// given): the program's own main runs first under another name.
constexpr char kVertexHeader[] =
    "#version 330 core\n#define VERTEX_SHADER 1\n#define main HortaneVertexMain\n";
// Follows the source, so the real main can call the renamed one and use its finished gl_Position.
// A negative distance is cut away: plane (1, 0, 0, 0) with x = -2 gives -2.
constexpr char kVertexTrailer[] =
    "\n#undef main\n"
    "out float gl_ClipDistance[6];\n"
    "uniform vec4 HortaneClipPlanes[6];\n"
    "void main() {\n"
    "  HortaneVertexMain();\n"
    "  for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = dot(HortaneClipPlanes[i], gl_Position);\n"
    "}\n";

// Compiles one code block; 0 with the log in *log on failure.
GLuint CompileBlock(const EffectCodeBlock& block, QString* log) {
  // The caller owns the returned shader and must delete it.
  const bool vertex = block.stage == EffectStage::kVertex;
  const QByteArray header = vertex ? QByteArray(kVertexHeader)
                                   : QByteArray("#version 330 core\n#define FRAGMENT_SHADER 1\n");
  const QByteArray trailer = vertex ? QByteArray(kVertexTrailer) : QByteArray();
  const GLuint shader = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  if (shader == 0) {
    *log = QStringLiteral("no GL context");
    return 0;
  }
  // GLSL wants #version before any other code, so the header goes first and the block's source
  // must not bring its own.
  const GLchar* texts[3] = {header.constData(), block.source.constData(), trailer.constData()};
  const GLint lengths[3] = {static_cast<GLint>(header.size()),
                            static_cast<GLint>(block.source.size()),
                            static_cast<GLint>(trailer.size())};
  glShaderSource(shader, 3, texts, lengths);
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) {
    *log = ShaderLog(shader);
    if (log->isEmpty()) *log = QStringLiteral("compilation failed");
    // The log has to be fetched before this, as it goes with the shader.
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Checks that the program's block "Shared" has the pool's layout; an empty
// text when it does (or when the program does not use the block).
QString CheckSharedBlock(GLuint program, const EffectPool* pool) {
  const GLuint index = glGetUniformBlockIndex(program, "Shared");
  if (index == GL_INVALID_INDEX || !pool) return QString();
  GLint count = 0;
  glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, &count);
  if (count <= 0) return QString();
  std::vector<GLint> members(static_cast<size_t>(count));
  glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES,
                            members.data());
  QStringList faults;
  for (GLint member : members) {
    char name[128] = {};
    glGetActiveUniformName(program, static_cast<GLuint>(member), sizeof(name), nullptr, name);
    // GL reports an array member with an index, so "name[0]" is cut to "name" before the lookup.
    QByteArray plain(name);
    const int bracket = plain.indexOf('[');
    if (bracket >= 0) plain.truncate(bracket);
    GLint offset = -1;
    const GLuint m = static_cast<GLuint>(member);
    glGetActiveUniformsiv(program, 1, &m, GL_UNIFORM_OFFSET, &offset);
    const int param = FindEffectParam(plain.constData());
    // Program and pool agree on the block by byte offsets alone. A member at another offset would
    // read some other parameter's bytes, so every mismatch is collected and reported.
    if (param < 0) {
      faults.append(QStringLiteral("unknown member %1").arg(QString::fromLatin1(plain)));
    } else if (pool->Offset(param) != offset) {
      faults.append(QStringLiteral("%1 at offset %2 instead of %3")
                        .arg(QString::fromLatin1(plain))
                        .arg(offset)
                        .arg(pool->Offset(param)));
    }
  }
  if (faults.isEmpty()) return QString();
  return QStringLiteral("uniform block Shared does not match the device: ") +
         faults.join(QStringLiteral(", "));
}

// Binds the samplers to their units and the block to its binding point.
void SetUpProgram(GLuint program) {
  // The binding point is stored in the program, so setting it once after linking is enough.
  const GLuint block = glGetUniformBlockIndex(program, "Shared");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, kSharedBlockBinding);

  GLint previous = 0;
  // glUniform1i writes to the program in use, so this one is made current for a moment. The
  // previous one is put back so that HwState's record of the bound program stays true.
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  glUseProgram(program);
  static const char* const kTextures[] = {"tex0", "tex1", "tex2", "tex3", "tex4"};
  for (int unit = 0; unit < 5; ++unit) {
    const GLint location = glGetUniformLocation(program, kTextures[unit]);
    // A sampler the program does not use has location -1 and is skipped.
    if (location >= 0) glUniform1i(location, unit);
  }
  const GLint emap = glGetUniformLocation(program, "emap");
  if (emap >= 0) {
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    // The effect may declare emap as a 2D or a cube sampler. The location does not tell which, so
    // the active uniforms are searched for its type; samplers of different types must not share a
    // unit.
    int unit = kUnitEmap2D;
    for (GLint i = 0; i < count; ++i) {
      char name[64] = {};
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type,
                         name);
      if (qstrcmp(name, "emap") == 0) {
        if (type == GL_SAMPLER_CUBE) unit = kUnitEmapCube;
        break;
      }
    }
    glUniform1i(emap, unit);
  }
  glUseProgram(static_cast<GLuint>(previous));
}

}  // namespace

// ---- GlEffect

GlEffect::GlEffect(HwState* state, EffectPool* pool) : state_(state), pool_(pool) {}

// Gives back one use for each pass that holds a program, matching the uses counted in Create and
// Copy.
GlEffect::~GlEffect() {
  if (!factory_) return;  // detached: the context and the cache may be gone
  for (Technique& t : techniques_) {
    for (Pass& p : t.passes) {
      if (p.program != 0) factory_->ReleaseProgram(p.program);
      p.program = 0;
    }
  }
  // A later program may get the same name: the cache must not think it bound.
  if (state_) state_->ForgetProgram();
  // Otherwise the factory's destructor would call Detach on a dead object.
  std::erase(factory_->effects_, this);
}

// Called when the factory goes first. With factory_ null, BeginPass does nothing and the
// destructor releases nothing, while the techniques and the selection can still be queried.
void GlEffect::Detach() {
  factory_ = nullptr;
  state_ = nullptr;
  pool_ = nullptr;
  currentPass_ = -1;
}

// Takes techniques in file order: if the first is invalid and the next two are valid, index 1 is
// selected. With none valid the selection is -1, which makes PassCount 0.
bool GlEffect::SelectFirstValidTechnique(QString* name) {
  for (size_t i = 0; i < techniques_.size(); ++i) {
    if (techniques_[i].valid) {
      selected_ = static_cast<int>(i);
      if (name) *name = techniques_[i].name;
      return true;
    }
  }
  selected_ = -1;
  return false;
}

int GlEffect::PassCount() const {
  if (selected_ < 0) return 0;
  return static_cast<int>(techniques_[static_cast<size_t>(selected_)].passes.size());
}

// Returns 0 for a pass out of range, and for any pass while no technique is selected.
uint32_t GlEffect::PassProgram(int pass) const {
  if (pass < 0 || pass >= PassCount()) return 0;
  return techniques_[static_cast<size_t>(selected_)].passes[static_cast<size_t>(pass)].program;
}

// The flags are ignored; the result is the number of passes for the caller to loop over.
int GlEffect::Begin(uint32_t /*flags*/) {
  currentPass_ = -1;
  return PassCount();
}

void GlEffect::BeginPass(int pass) {
  if (!factory_ || pass < 0 || pass >= PassCount()) return;
  currentPass_ = pass;
  const Pass& p = techniques_[static_cast<size_t>(selected_)].passes[static_cast<size_t>(pass)];
  if (state_) {
    for (const State& s : p.states) {
      // Sampler states need the unit as well as the type and value; render states have no unit.
      if (s.kind == State::kSampler) {
        state_->SetSamplerState(s.sampler, s.type, s.value);
      } else {
        state_->SetRenderState(s.type, s.value);
      }
    }
    state_->SetVertexShader(p.program);
  } else {
    // Without a HwState the program is bound directly and the states of the pass are not applied.
    glUseProgram(p.program);
  }
  // Brings parameter values set before this call to the program for the coming draws.
  if (pool_) pool_->Upload();
}

// For parameters changed between BeginPass and a draw call; without it the draw would use the
// values last uploaded.
void GlEffect::CommitChanges() {
  if (pool_) pool_->Upload();
}

// The states and program of the pass stay set, so whatever draws next must set what it depends on.
void GlEffect::EndPass() { currentPass_ = -1; }

void GlEffect::End() { currentPass_ = -1; }

// ---- GlEffectFactory

GlEffectFactory::GlEffectFactory(HwState* state, EffectPool* pool) : state_(state), pool_(pool) {}

// Effects may outlive the factory, and cutting their links keeps their destructors from calling
// into it.
GlEffectFactory::~GlEffectFactory() {
  for (GlEffect* effect : effects_) effect->Detach();
}

// The cache is keyed by source text, so a program name has to be searched for. An unknown name is
// ignored.
void GlEffectFactory::RetainProgram(uint32_t program) {
  for (auto& [key, cached] : programs_) {
    if (cached.program == program) {
      ++cached.uses;
      return;
    }
  }
}

// The copy shares the programs instead of compiling again. Effects of another class or another
// factory give null, because their uses are not counted in this cache.
std::unique_ptr<ShaderEffect> GlEffectFactory::Copy(const ShaderEffect& effect) {
  const auto* source = dynamic_cast<const GlEffect*>(&effect);
  if (source == nullptr || source->factory_ != this) return nullptr;
  auto copy = std::make_unique<GlEffect>(state_, pool_);
  copy->techniques_ = source->techniques_;
  for (const GlEffect::Technique& technique : copy->techniques_) {
    for (const GlEffect::Pass& pass : technique.passes) {
      // Counted per pass, as the destructor releases per pass: a program used by two passes gains
      // two uses.
      if (pass.program != 0) RetainProgram(pass.program);
    }
  }
  copy->selected_ = source->selected_;
  copy->factory_ = this;
  effects_.push_back(copy.get());
  return copy;
}

void GlEffectFactory::ReleaseProgram(uint32_t program) {
  for (auto it = programs_.begin(); it != programs_.end(); ++it) {
    if (it->second.program != program) continue;
    // With two uses the first release leaves one and keeps the program; the second reaches 0 and
    // deletes it along with its cache entry.
    if (--it->second.uses <= 0) {
      glDeleteProgram(program);
      programs_.erase(it);
    }
    return;
  }
  // A program outside the cache has no count, so it is deleted at once.
  glDeleteProgram(program);
}

// Returns null when the text does not parse or no technique is valid. On success *errors may still
// hold messages about techniques that failed, so its text alone does not mean failure.
std::unique_ptr<ShaderEffect> GlEffectFactory::Create(const QByteArray& source, IncludeHandler& includes,
                                                QString* errors) {
  QStringList messages;
  EffectFileData file;
  QString parseError;
  const EffectIncludeReader reader = [&includes](const QString& name, QByteArray* bytes) {
    return includes.Open(name, bytes);
  };
  if (!ParseEffectFile(source, reader, &file, &parseError)) {
    if (errors) *errors = parseError;
    return nullptr;
  }

  // Each block is compiled once, however many passes use it.
  struct Compiled {
    GLuint shader = 0;
    QString log;
  };
  // The stage is part of the key because a vertex and a fragment block may have the same name.
  std::map<std::pair<int, QString>, Compiled> compiled;
  auto compile = [&](const QString& name, EffectStage stage) -> const Compiled& {
    const auto key = std::make_pair(static_cast<int>(stage), name);
    auto found = compiled.find(key);
    if (found != compiled.end()) return found->second;
    Compiled c;
    const EffectCodeBlock* block = file.FindBlock(name, stage);
    // A missing block leaves shader 0 and an empty log, and its pass then fails like one that did
    // not compile. Failures are kept too, so they are not compiled again.
    if (block) c.shader = CompileBlock(*block, &c.log);
    return compiled.emplace(key, c).first->second;
  };

  auto effect = std::make_unique<GlEffect>(state_, pool_);
  bool anyValid = false;
  for (const EffectTechniqueData& t : file.techniques) {
    GlEffect::Technique technique;
    technique.name = t.name;
    technique.valid = true;
    for (const EffectPassData& p : t.passes) {
      GlEffect::Pass pass;
      pass.name = p.name;
      for (const EffectStateSetting& s : p.states) {
        pass.states.push_back(
            GlEffect::State{s.sampler ? GlEffect::State::kSampler : GlEffect::State::kRender,
                            s.unit, s.type, s.value});
      }
      const QString where = QStringLiteral("technique %1, pass %2: ").arg(t.name, p.name);
      const EffectCodeBlock* vertexBlock = file.FindBlock(p.vertex, EffectStage::kVertex);
      const EffectCodeBlock* fragmentBlock = file.FindBlock(p.fragment, EffectStage::kFragment);
      QByteArray programKey;
      if (vertexBlock && fragmentBlock) {
        // The zero byte marks where the vertex text ends: without it "ab" with "c" and "a" with
        // "bc" would give the same key.
        programKey = vertexBlock->source + QByteArray(1, '\0') + fragmentBlock->source;
        auto cached = programs_.find(programKey);
        if (cached != programs_.end()) {
          // A hit skips compiling, linking and the layout check, which the cached program has
          // already passed. It may come from an earlier effect or an earlier pass of this one.
          ++cached->second.uses;
          pass.program = cached->second.program;
          technique.passes.push_back(std::move(pass));
          continue;
        }
      }
      const Compiled& vs = compile(p.vertex, EffectStage::kVertex);
      // The reference vs stays valid while this call may insert, since a std::map does not move
      // its elements.
      const Compiled& fs = compile(p.fragment, EffectStage::kFragment);
      if (vs.shader == 0 || fs.shader == 0) {
        if (vs.shader == 0)
          messages.append(where + QStringLiteral("vertex ") + p.vertex + ": " + vs.log);
        if (fs.shader == 0) {
          messages.append(where + QStringLiteral("fragment ") + p.fragment + ": " + fs.log);
        }
        technique.valid = false;
        // The failed pass is kept with program 0 and the loop goes on, so one run reports the
        // faults of all passes.
        technique.passes.push_back(std::move(pass));
        continue;
      }
      const GLuint program = glCreateProgram();
      glAttachShader(program, vs.shader);
      glAttachShader(program, fs.shader);
      // Attribute and output locations take effect at linking, so they must be set before
      // glLinkProgram.
      for (const auto& [name, location] : kAttributes)
        glBindAttribLocation(program, location, name);
      glBindFragDataLocation(program, 0, "outColor");
      glLinkProgram(program);
      // Once detached, a shader is freed as soon as it is deleted below instead of living on with
      // the program.
      glDetachShader(program, vs.shader);
      glDetachShader(program, fs.shader);
      GLint status = GL_FALSE;
      glGetProgramiv(program, GL_LINK_STATUS, &status);
      QString fault;
      if (status != GL_TRUE) {
        fault = ProgramLog(program);
        if (fault.isEmpty()) fault = QStringLiteral("link failed");
      } else {
        // A program that links is still refused if its shared block differs from the pool's
        // layout.
        fault = CheckSharedBlock(program, pool_);
      }
      if (!fault.isEmpty()) {
        messages.append(where + fault);
        glDeleteProgram(program);
        technique.valid = false;
      } else {
        SetUpProgram(program);
        pass.program = program;
        // Starts with the one use of this pass. Storing it at once lets the next passes find it.
        if (!programKey.isEmpty()) programs_[programKey] = CachedProgram{program, 1};
      }
      technique.passes.push_back(std::move(pass));
    }
    if (!technique.valid) {
      // One bad pass voids the technique, so its good passes give back their programs. Setting
      // them to 0 keeps the effect's destructor from releasing them again.
      for (GlEffect::Pass& pass : technique.passes) {
        if (pass.program != 0) ReleaseProgram(pass.program);
        pass.program = 0;
      }
    }
    anyValid = anyValid || technique.valid;
    effect->techniques_.push_back(std::move(technique));
  }
  // Shaders are kept until every technique is linked, as several passes may use the same one.
  for (auto& [key, c] : compiled) {
    if (c.shader != 0) glDeleteShader(c.shader);
  }

  // Numbers the sources for reading the messages: with one included file the legend has a single
  // entry for 1. Without includes there is nothing to explain.
  if (!messages.isEmpty() && file.sources.size() > 1) {
    QStringList legend;
    for (int i = 1; i < file.sources.size(); ++i) {
      legend.append(QStringLiteral("%1 = %2").arg(i).arg(file.sources[i]));
    }
    messages.append(QStringLiteral("(source 0 = the effect file, ") +
                    legend.join(QStringLiteral(", ")) + QStringLiteral(")"));
  }
  if (errors) *errors = messages.join(u'\n');
  // The effect dropped here has no factory_ yet, so its destructor returns early; its programs
  // were already released technique by technique.
  if (!anyValid) return nullptr;
  effect->factory_ = this;
  effects_.push_back(effect.get());
  return effect;
}
