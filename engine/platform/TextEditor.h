// A single-line text-editing buffer: its text, a cursor and a selection, with copy and paste
// through the system clipboard. Being single-line, it turns the line breaks of pasted text into
// spaces. Positions are byte offsets into the UTF-8 text, always on character boundaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelmora {

namespace engine {

class TextEditor {
 public:
  const std::string& text() const { return text_; }
  /// Replaces the text as it is; the cursor goes to its end and nothing is selected.
  void setText(std::string text);

  /// The buffer receives focus, which selects all of its text.
  void onFocus() { selectAll(); }
  void selectAll();
  bool hasSelection() const { return cursor_ != select_; }
  std::string selectedText() const;
  std::size_t cursorIndex() const { return cursor_; }
  std::size_t selectIndex() const { return select_; }

  /// Replaces the selection (or inserts at the cursor) with `text`; the cursor ends after it.
  void insert(std::string_view text);
  /// Copies the selection to the clipboard; with nothing selected the clipboard is left alone.
  void copy() const;
  /// Inserts the clipboard's text made single-line. False when the clipboard holds no text.
  bool paste();

  /// CR LF pairs, then the remaining LFs, each become one space; a lone CR stays.
  static std::string toSingleLine(std::string_view text);

 private:
  std::string text_;
  std::size_t cursor_ = 0;
  std::size_t select_ = 0;
};

}  // namespace engine

}  // namespace pelmora
