// Single-line editing buffer over the clipboard.
#include "engine/platform/TextEditor.h"

#include <algorithm>
#include <utility>

#include "engine/platform/Clipboard.h"

namespace pelmora {

namespace engine {

void TextEditor::setText(std::string text) {
  // The old cursor and select may lie beyond the new text, so both move to its end.
  text_ = std::move(text);
  cursor_ = select_ = text_.size();
}

void TextEditor::selectAll() {
  select_ = 0;
  cursor_ = text_.size();
}

std::string TextEditor::selectedText() const {
  // The cursor may lie on either side of select_, so the smaller offset is the start.
  const std::size_t from = std::min(cursor_, select_);
  return text_.substr(from, std::max(cursor_, select_) - from);
}

// With "hello", cursor 4 and select 1, inserting "a" replaces three bytes from offset 1: "hao",
// both offsets 2. Without a selection the replaced length is 0. Line breaks are kept here; paste()
// converts them first.
void TextEditor::insert(std::string_view text) {
  const std::size_t from = std::min(cursor_, select_);
  text_.replace(from, std::max(cursor_, select_) - from, text);
  cursor_ = select_ = from + text.size();
}

void TextEditor::copy() const {
  if (!hasSelection()) return;
  Clipboard::setText(selectedText());
}

bool TextEditor::paste() {
  const std::string pasted = Clipboard::getText();
  if (pasted.empty()) return false;
  insert(toSingleLine(pasted));
  return true;
}

std::string TextEditor::toSingleLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ' ';
      // Skips the LF of the pair, which would otherwise add a second space.
      ++i;
    } else if (text[i] == '\n') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace engine

}  // namespace pelmora
