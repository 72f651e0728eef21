// The baseline of bench/startup_vs_minimal.sh: the least an SDL2 + OpenGL ES 3 program does to
// show a first frame the way `pelmora render` does (offscreen window, GLES 3 context, one
// triangle drawn, the pixels read back and written as a PNG), then exit.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <stb_image_write.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "minimal.png";
  const int w = 540, h = 960;
  // The comma expression prints the reason and still returns 3, the exit code for each failure in
  // this program.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError()), 3;
  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("minimal", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  // A failed window leaves the context null too, so the single check below covers both failures.
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) return std::fprintf(stderr, "no GLES 3 context: %s\n", SDL_GetError()), 3;

  const char* vs = "#version 300 es\nlayout(location=0) in vec2 p; void main(){ gl_Position=vec4(p,0,1); }";
  const char* fs =
      "#version 300 es\nprecision mediump float; out vec4 c; void main(){ c=vec4(1,0.5,0.2,1); }";
  GLuint program = glCreateProgram();
  for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    glAttachShader(program, s);
  }
  glLinkProgram(program);
  const float triangle[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
  GLuint vao = 0, vbo = 0;
  // The vertex array must be bound before the attribute calls below, because it records the layout
  // and its source buffer.
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  glViewport(0, 0, w, h);
  glClearColor(0.55f, 0.75f, 0.95f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(program);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Four bytes a pixel: 540 * 960 * 4 = 2073600. A row is 2160 bytes, a multiple of GL's default
  // pack alignment of 4, so rows carry no padding.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
  // Reading into client memory waits for the draw to finish, so no buffer swap is needed.
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL returns the bottom row first while PNG stores the top row first.
  stbi_flip_vertically_on_write(1);
  const int ok = stbi_write_png(out, w, h, 4, pixels.data(), w * 4);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return ok ? 0 : 3;
}
