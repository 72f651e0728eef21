// Shader sources: the lighting model in one place, albedo * (ambient + light * max(0, n . l)).
#include "engine/render/gles3_shaders.h"

#include <GLES3/gl3.h>

#include <string>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine::gles3 {
namespace {

// No #version line here: the constructor puts it in front of the text. Attribute locations 0 to 3
// must stay equal to the AttributeLocation enum in the header. u_mainTexST holds tiling in xy and
// offset in zw: with (2, 2, 0.5, 0) the uv (0.25, 0.5) becomes (1, 1).
constexpr const char* kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_mvp;
uniform mat3 u_normalMatrix;
uniform vec4 u_mainTexST;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
  gl_Position = u_mvp * vec4(a_position, 1.0);
  v_normal = u_normalMatrix * a_normal;
  v_uv = a_uv * u_mainTexST.xy + u_mainTexST.zw;
  v_color = a_color;
}
)";

// Lighting scales rgb and leaves alpha alone. With ambient 0.2, light 0.8 and n . l = 0.5 the
// factor is 0.2 + 0.8 * 0.5 = 0.6; a surface turned away from the light is clamped to the ambient
// 0.2. The precision line is required, since GLSL ES gives fragment floats no default.
constexpr const char* kFragment = R"(
precision highp float;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_color;
uniform sampler2D u_mainTex;  // white for kinds without a texture: a factor of exactly one
uniform vec2 u_uvScale;  // the image's share of a padded texture; applied here, after the
                         // interpolation, so the texel and weight come out as unpadded
uniform bool u_lit;
uniform vec3 u_lightDir;    // towards the light, world space, normalised
uniform vec3 u_lightColor;  // colour * intensity
uniform vec3 u_ambient;
out vec4 fragColor;
void main() {
  vec4 albedo = u_color * v_color;
  albedo *= texture(u_mainTex, v_uv * u_uvScale);
  // A branch, not a factor: unlit meshes may have no normals, and normalising zero gives NaN.
  if (u_lit) {
    vec3 n = normalize(v_normal);
    float lambert = max(dot(n, u_lightDir), 0.0);
    albedo.rgb *= u_ambient + u_lightColor * lambert;
  }
  fragColor = albedo;
}
)";

constexpr const char* kProgramName = "built-in";

// Returns the shader without asking how it went; throwIfNotCompiled reports that later. GL copies
// the text during glShaderSource, so `source` may go once this returns.
GLuint startCompile(GLenum type, const std::string& source) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// The status query blocks until the driver has finished, so this is called only after a link has
// failed. The log is cut at 2047 characters plus the terminator.
void throwIfNotCompiled(GLuint shader, const char* programName) {
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return;
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  throw Error(std::string("Shader '") + programName + "' failed to compile: " + log);
}

}  // namespace

BuiltInProgram::BuiltInProgram() {
  // No status asked for here: a status query waits for the driver, where
  // GL_KHR_parallel_shader_compile (the browsers' too) lets it compile on threads of its own.
  const std::string version = "#version 300 es\n";
  // #version has to come before anything else in the source, hence the prefix.
  vertex_ = startCompile(GL_VERTEX_SHADER, version + kVertex);
  fragment_ = startCompile(GL_FRAGMENT_SHADER, version + kFragment);
  const GLuint p = glCreateProgram();
  glAttachShader(p, vertex_);
  glAttachShader(p, fragment_);
  // Linking shaders that failed to compile merely makes the link fail, so check() can start from
  // the link status alone.
  glLinkProgram(p);
  program_.id = p;
}

BuiltInProgram::~BuiltInProgram() {
  // Works before and after check(): GL ignores the shader name 0 that check() leaves behind. The
  // context must still be current.
  glDeleteProgram(program_.id);
  glDeleteShader(vertex_);
  glDeleteShader(fragment_);
}

// If check() throws, checked_ stays false and the shaders are kept, so a later call reports the
// same failure again.
const Program& BuiltInProgram::get() {
  if (!checked_) check();
  return program_;
}

void BuiltInProgram::check() {
  const GLuint p = program_.id;
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    // A compile error is the cause of the failed link, so it is reported first; the link log is
    // used only when both shaders compiled.
    throwIfNotCompiled(vertex_, kProgramName);
    throwIfNotCompiled(fragment_, kProgramName);
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    throw Error(std::string("Shader '") + kProgramName + "' failed to link: " + log);
  }
  // A linked program keeps its code: the shader objects are no longer needed.
  for (GLuint* s : {&vertex_, &fragment_}) {
    // Detached first, because GL only marks an attached shader for deletion. Zeroing the member
    // then keeps the destructor from deleting a name that may have been reused.
    glDetachShader(p, *s);
    glDeleteShader(*s);
    *s = 0;
  }
  Program& prog = program_;
  // A uniform the compiler dropped yields -1, which the glUniform calls silently ignore.
  prog.mvp = glGetUniformLocation(p, "u_mvp");
  prog.normalMatrix = glGetUniformLocation(p, "u_normalMatrix");
  prog.color = glGetUniformLocation(p, "u_color");
  prog.mainTex = glGetUniformLocation(p, "u_mainTex");
  prog.mainTexST = glGetUniformLocation(p, "u_mainTexST");
  prog.uvScale = glGetUniformLocation(p, "u_uvScale");
  prog.lit = glGetUniformLocation(p, "u_lit");
  prog.lightDir = glGetUniformLocation(p, "u_lightDir");
  prog.lightColor = glGetUniformLocation(p, "u_lightColor");
  prog.ambient = glGetUniformLocation(p, "u_ambient");
  // Texture unit 0 for good: the sampler uniform need not be set again per draw.
  glUseProgram(p);
  // glUniform writes to the program in use, so glUseProgram must come before it. The program stays
  // bound afterwards.
  glUniform1i(prog.mainTex, 0);
  checked_ = true;
}

}  // namespace engine::gles3

}  // namespace pelmora
