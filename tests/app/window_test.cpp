// The game in a real window: under a virtual X display (Xvfb) `pelmora` opens its window and
// shows the Ready panel. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/render/Texture.h"
#include "engine/window/sdl2_window.h"

using namespace pelmora;

namespace {

namespace fs = std::filesystem;

// Finds an Xvfb binary, starts a server on a free display, runs the game against it through the
// shell, then judges the run by its printed text and by the PNG it saved. An empty path from the
// search, or an empty display name from the server object, turns into a skip rather than a
// failure. The display object has to stay alive for the whole run, because its destructor stops
// the server the game draws to.
std::string findXvfb() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    fs::path p = fs::path(dir) / "Xvfb";
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

// Runs Xvfb on a free display number while alive. Xvfb picks the number itself (-displayfd), so
// tests running at the same time never take the same display.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& xvfb) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1280x24", "-nolisten",
              "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      return;
    }
    // Xvfb writes the display number once it accepts connections; nothing (EOF) when it failed.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      return;
    }
    pid_ = pid;
    display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Gives back what the command wrote to standard output, or an empty string when no pipe could be
// opened. The exit status is dropped, so callers have to judge by the text.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  // A line longer than 511 characters arrives in several pieces, which the appending joins again.
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), p)) out += buffer.data();
  ::pclose(p);
  return out;
}

TEST(GameWindow, ShowsTheReadyPanelInARealWindow) {
  const std::string xvfb = findXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); the window test needs it";
  VirtualDisplay x(xvfb);
  if (x.display().empty()) GTEST_SKIP() << "Xvfb did not start a display";

  // A folder of this run's own: parallel runs never share it.
  std::string pattern = (fs::temp_directory_path() / "pelmora-window-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  struct RemoveAfter {
    fs::path dir;
    ~RemoveAfter() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } removeAfter{dir};
  const fs::path shot = dir / "ready.png";
  const std::string out = run("env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=" + x.display() +
                              " PELMORA_DATA_DIR=" + (dir / "data").string() + " " + PELMORA_EXE +
                              " --frames 20 --screenshot " + shot.string() + " 2>&1");
  EXPECT_NE(out.find("screenshot of the Ready panel (window, 540x960)"), std::string::npos) << out;

  std::ifstream in(shot, std::ios::binary);
  ASSERT_TRUE(in) << out;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::Texture picture = engine::Texture::fromPNG(bytes);
  ASSERT_EQ(picture.width(), 540);
  ASSERT_EQ(picture.height(), 960);
  // The hint's white letters in the lower middle of the screen, over the blue lane.
  int white = 0, blue = 0;
  for (int y = 200; y < 400; ++y)
    for (int x = 60; x < 480; ++x) {
      engine::Color32 c = picture.getPixel32(x, y);
      white += c.r > 235 && c.g > 235 && c.b > 235;
      blue += c.b > c.r + 20;
    }
  EXPECT_GT(white, 1500) << "no hint text where the Ready panel shows it";
  EXPECT_GT(blue, 20000) << "no lane or water behind the panel";
}

// The user cannot shrink the game's window below 270 x 480, where the HUD stops being readable.
TEST(GameWindow, CannotBeShrunkBelowHalfThePortraitScreen) {
  const std::string xvfb = findXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); the window test needs it";
  VirtualDisplay x(xvfb);
  if (x.display().empty()) GTEST_SKIP() << "Xvfb did not start a display";
  // A child process, so that its video session on the display leaves this one's alone.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("WAYLAND_DISPLAY");
    engine::Sdl2Window window{engine::WindowOptions{}};
    if (window.headless()) ::_exit(2);
    const auto [w, h] = window.minimumSize();
    ::_exit(w == 270 && h == 480 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another minimum size; 2: no window on the display";
}

}  // namespace
