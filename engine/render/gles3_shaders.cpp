// Shader sources. One source, specialised per kind by defines, so the lighting model lives in
// one place: albedo * (ambient + light * max(0, n . l)).
#include "engine/render/gles3_shaders.h"

#include <GLES3/gl3.h>

#include <string>

#include "engine/base/Errors.h"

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

GLuint compile(GLenum type, const std::string& source, const char* kindName) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw Error(std::string("Shader '") + kindName + "' failed to compile: " + log);
  }
  return s;
}

}  // namespace

Program buildProgram(ShaderKind kind) {
  std::string defines = "#version 300 es\n";
  const bool unlit =
      kind == ShaderKind::UnlitColor || kind == ShaderKind::UIOverlay || kind == ShaderKind::UnlitTexture;
  const bool textured = kind == ShaderKind::Textured || kind == ShaderKind::UIOverlay ||
                        kind == ShaderKind::UnlitTexture || kind == ShaderKind::TransparentTexture;
  if (!unlit) defines += "#define LIT\n";
  if (textured) defines += "#define TEXTURED\n";
  const char* name = shaderName(kind);
  GLuint vs = compile(GL_VERTEX_SHADER, defines + kVertex, name);
  GLuint fs = 0;
  try {
    fs = compile(GL_FRAGMENT_SHADER, defines + kFragment, name);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw Error(std::string("Shader '") + name + "' failed to link: " + log);
  }
  Program prog;
  prog.id = p;
  prog.mvp = glGetUniformLocation(p, "u_mvp");
  prog.normalMatrix = glGetUniformLocation(p, "u_normalMatrix");
  prog.color = glGetUniformLocation(p, "u_color");
  prog.mainTex = glGetUniformLocation(p, "u_mainTex");
  prog.mainTexST = glGetUniformLocation(p, "u_mainTexST");
  prog.lightDir = glGetUniformLocation(p, "u_lightDir");
  prog.lightColor = glGetUniformLocation(p, "u_lightColor");
  prog.ambient = glGetUniformLocation(p, "u_ambient");
  return prog;
}

}  // namespace engine::gles3
