// Shader sources. One source, specialised per variant by defines, so the lighting model lives in
// one place: albedo * (ambient + light * max(0, n . l)).
#include "engine/render/gles3_shaders.h"

#include <GLES3/gl3.h>

#include <string>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine::gles3 {
namespace {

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

constexpr const char* kFragment = R"(
precision highp float;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_color;
uniform sampler2D u_mainTex;
uniform vec3 u_lightDir;    // towards the light, world space, normalised
uniform vec3 u_lightColor;  // colour * intensity
uniform vec3 u_ambient;
out vec4 fragColor;
void main() {
  vec4 albedo = u_color * v_color;
#ifdef TEXTURED
  albedo *= texture(u_mainTex, v_uv);
#endif
#ifdef LIT
  vec3 n = normalize(v_normal);
  float lambert = max(dot(n, u_lightDir), 0.0);
  albedo.rgb *= u_ambient + u_lightColor * lambert;
#endif
  fragColor = albedo;
}
)";

// Names for errors, by variant.
constexpr const char* kVariantNames[kProgramVariantCount] = {"Unlit/Color", "Unlit/Texture", "Lit/Color",
                                                             "Lit/Textured"};

GLuint startCompile(GLenum type, const std::string& source) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

void throwIfNotCompiled(GLuint shader, const char* variantName) {
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return;
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  throw Error(std::string("Shader '") + variantName + "' failed to compile: " + log);
}

}  // namespace

ProgramSet::ProgramSet() {
  // Every compile first, then every link, and no status asked for in between: a status query
  // waits for the driver, which would make the compiles run one after another. A driver with
  // GL_KHR_parallel_shader_compile (the browsers' too) needs nothing more: it compiles on
  // threads of its own from the start.
  for (std::size_t v = 0; v < kProgramVariantCount; ++v) {
    std::string defines = "#version 300 es\n";
    if (v & 2u) defines += "#define LIT\n";
    if (v & 1u) defines += "#define TEXTURED\n";
    pending_[v].vertex = startCompile(GL_VERTEX_SHADER, defines + kVertex);
    pending_[v].fragment = startCompile(GL_FRAGMENT_SHADER, defines + kFragment);
  }
  for (std::size_t v = 0; v < kProgramVariantCount; ++v) {
    GLuint p = glCreateProgram();
    glAttachShader(p, pending_[v].vertex);
    glAttachShader(p, pending_[v].fragment);
    glLinkProgram(p);
    programs_[v].id = p;
  }
}

ProgramSet::~ProgramSet() {
  for (std::size_t v = 0; v < kProgramVariantCount; ++v) {
    glDeleteProgram(programs_[v].id);
    glDeleteShader(pending_[v].vertex);
    glDeleteShader(pending_[v].fragment);
  }
}

const Program& ProgramSet::get(std::size_t variant) {
  if (!pending_[variant].checked) check(variant);
  return programs_[variant];
}

void ProgramSet::check(std::size_t variant) {
  Pending& pending = pending_[variant];
  const char* name = kVariantNames[variant];
  const GLuint p = programs_[variant].id;
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    throwIfNotCompiled(pending.vertex, name);
    throwIfNotCompiled(pending.fragment, name);
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    throw Error(std::string("Shader '") + name + "' failed to link: " + log);
  }
  // A linked program keeps its code: the shader objects are no longer needed.
  for (GLuint* s : {&pending.vertex, &pending.fragment}) {
    glDetachShader(p, *s);
    glDeleteShader(*s);
    *s = 0;
  }
  Program& prog = programs_[variant];
  prog.mvp = glGetUniformLocation(p, "u_mvp");
  prog.normalMatrix = glGetUniformLocation(p, "u_normalMatrix");
  prog.color = glGetUniformLocation(p, "u_color");
  prog.mainTex = glGetUniformLocation(p, "u_mainTex");
  prog.mainTexST = glGetUniformLocation(p, "u_mainTexST");
  prog.lightDir = glGetUniformLocation(p, "u_lightDir");
  prog.lightColor = glGetUniformLocation(p, "u_lightColor");
  prog.ambient = glGetUniformLocation(p, "u_ambient");
  // Texture unit 0 for good: a program's sampler uniform need not be set again per draw.
  glUseProgram(p);
  glUniform1i(prog.mainTex, 0);
  pending.checked = true;
}

}  // namespace engine::gles3

}  // namespace pelmora
