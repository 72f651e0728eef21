/*
 * Checks copying and pasting in a text editor against the clipboard, first in process and then
 * through SDL. Clipboard text has its line breaks turned into spaces, then replaces the selection
 * or goes in at the cursor. The clipboard outlives each test, so each one sets it before relying
 * on what it holds.
 */
#include "engine/platform/TextEditor.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/Clipboard.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

TEST(TextEditor, PasteMakesTheClipboardOneLineAndReplacesTheSelection) {
  // A "\r\n" pair counts as one break and a lone "\r" is kept, so "a\r\r\nb" keeps its first "\r"
  // and gets one space.
  const std::pair<const char*, const char*> cases[] = {
      {"a\r\nb", "a b"}, {"a\nb", "a b"}, {"a\rb", "a\rb"}, {"\r\n\r\n", "  "}, {"a\r\r\nb", "a\r b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TextEditor::toSingleLine(in), out) << in;

  TextEditor editor;
  editor.setText("hello world");
  Clipboard::setText("big\nwide");
  EXPECT_TRUE(editor.paste());
  EXPECT_EQ(editor.text(), "hello worldbig wide") << "pasted at the cursor, the end";
  editor.onFocus();
  EXPECT_EQ(editor.selectedText(), "hello worldbig wide");
  Clipboard::setText("x");
  editor.paste();
  EXPECT_EQ(editor.text(), "x") << "the selection is replaced";
  EXPECT_FALSE(editor.hasSelection());
  Clipboard::setText("");
  EXPECT_FALSE(editor.paste());
  EXPECT_EQ(editor.text(), "x");
}

TEST(TextEditor, CopyTakesTheSelectionOnly) {
  Clipboard::setText("before");
  TextEditor editor;
  editor.setText("unselected");
  editor.copy();
  EXPECT_EQ(Clipboard::getText(), "before");
  editor.onFocus();
  editor.copy();
  EXPECT_EQ(Clipboard::getText(), "unselected");
  // Focusing an empty editor selects nothing, so copying must not wipe the clipboard.
  TextEditor empty;
  empty.onFocus();
  empty.copy();
  EXPECT_EQ(Clipboard::getText(), "unselected");
}

TEST(Clipboard, UsesSdlWhileItsVideoSystemRuns) {
  Clipboard::setText("in process");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_TRUE(Clipboard::usesSystemClipboard());
  Clipboard::setText("through SDL\nline two");
  char* sdl = SDL_GetClipboardText();
  EXPECT_STREQ(sdl, "through SDL\nline two");
  // SDL hands over its own allocation, which the caller must release with SDL_free.
  SDL_free(sdl);
  EXPECT_TRUE(Clipboard::hasText());
  TextEditor editor;
  editor.paste();
  EXPECT_EQ(editor.text(), "through SDL line two");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);

  EXPECT_FALSE(Clipboard::usesSystemClipboard());
  EXPECT_EQ(Clipboard::getText(), "in process") << "the in-process clipboard is separate";
}

}  // namespace
}  // namespace pelmora::engine
