// menu-screen: opens a menu of two stacked windows, shows its texts in Korean and then in English
// from the string table, closes the top window with the back key, holds the button until it
// opens the dropdown, and writes the screen to a PNG.
//   menu-screen OUT.png
// Run headless: SDL_VIDEODRIVER=offscreen.
#include <pelmora/engine/core/Assets.h>
#include <pelmora/engine/core/Reflection.h>
#include <pelmora/engine/core/World.h>
#include <pelmora/engine/input/KeyCode.h>
#include <pelmora/engine/input/ScriptedInput.h>
#include <pelmora/engine/platform/Language.h>
#include <pelmora/engine/render/RenderSystem.h>
#include <pelmora/engine/render/Texture.h>
#include <pelmora/engine/ui/Dropdown.h>
#include <pelmora/engine/ui/Text.h>
#include <pelmora/engine/window/Window.h>
#include <pelmora/tables/StringTable.h>
#include <pelmora/ui/UIWindowManager.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace engine = pelmora::engine;

namespace {

constexpr int kWidth = 270, kHeight = 480;

struct Screen {
  engine::Window window{[] {
    engine::WindowOptions o;
    o.title = "menu-screen";
    o.width = kWidth;
    o.height = kHeight;
    o.headless = true;
    return o;
  }()};
  engine::World world;
  engine::ScriptedInput input;

  Screen() {
    world.system<engine::RenderSystem>().setRenderer(&window.renderer());
    world.setInputSource(&input);
  }
  void frame() {
    window.beginFrame();
    world.step(1.0 / 60);
    window.endFrame();
  }
  engine::Texture pixels() {
    engine::Texture t(kWidth, kHeight);
    window.renderer().readPixels(nullptr, {0, 0, kWidth, kHeight}, t, 0, 0);
    return t;
  }
  void setText(const char* path, const std::string& text) {
    world.find(path)->getComponent<engine::Text>()->text = text;
  }
};

void showTexts(Screen& screen) {
  pelmora::StringTable& table = pelmora::StringTable::instance();
  screen.setText("UI Canvas/Window A/Panel/Title", table.Find("TITLE"));
  screen.setText("UI Canvas/Window A/Panel/Hold Button/Hold Label", table.Find("HOLD"));
  std::printf("%s: %s / %s\n", engine::toString(table.curretnSelectLang).c_str(), table.Find("TITLE").c_str(),
              table.Find("HOLD").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: menu-screen OUT.png\n");
    return 2;
  }
  try {
    engine::Assets::setRoot(MENU_ASSETS);
    Screen screen;
    screen.world.loadScene("Scenes/Menu");
    // Linking Pelmora::ui registers the components of ui and of the layers below it.
    for (const char* type : {"UIWindowManager", "ScaledGridLayoutGroup", "OxAutoDestroy", "Camera"})
      std::printf("registered %s: %s\n", type, engine::TypeRegistry::instance().find(type) ? "yes" : "no");
    std::printf("windows open: %d\n", pelmora::UIWindowManager::instance()->Count());

    showTexts(screen);  // Korean: the table's language after set-up
    pelmora::StringTable::instance().ChangeLanguage(engine::Language::English);
    showTexts(screen);

    // Frame 2: the back key closes the top window.
    screen.input.tapKey(2, engine::KeyCode::Escape);
    for (int i = 0; i < 4; ++i) screen.frame();
    std::printf("windows open after back: %d\n", pelmora::UIWindowManager::instance()->Count());

    // Hold the button (at (270, 700) of the 540 x 960 layout) until it repeats its click.
    engine::Vector2 button{kWidth * 0.5f, kHeight * (700.0f / 960.0f)};
    screen.input.pressPointer(6, button);
    screen.input.releasePointer(6 + 40, button);
    for (int i = 0; i < 42; ++i) screen.frame();
    auto* dropdown = screen.world.find("UI Canvas/Window A/Panel/Dropdown")->getComponent<engine::Dropdown>();
    std::printf("dropdown open after hold: %s\n", dropdown->isExpanded() ? "yes" : "no");

    std::vector<std::uint8_t> png = screen.pixels().encodeToPNG();
    std::ofstream(argv[1], std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::printf("wrote %s (%dx%d)\n", argv[1], kWidth, kHeight);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "menu-screen: %s\n", e.what());
    return 1;
  }
}
