#include "widgets/memo.h"

#include <glib.h>

#include <utility>

#include "widgets/accessible.h"

namespace velliper {
namespace {

// The buffer refuses text that is not UTF-8 as a whole.
std::string ValidUtf8(std::string text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  text = valid;
  g_free(valid);
  return text;
}

}  // namespace

Memo::Memo() {
  view_.set_editable(false);
  set_child(view_);
  set_has_frame(true);
  SetWordWrap(true);
  SetAccessibleName(view_, "Extracted text");
  SetAccessibleName(*this, "Extracted text");
}

void Memo::Clear() {
  view_.get_buffer()->set_text("");
}

void Memo::SetText(const std::string& text) {
  std::string valid = ValidUtf8(text);
  view_.get_buffer()->set_text(valid.data(), valid.data() + valid.size());
}

void Memo::AddLine(const std::string& text) {
  auto buffer = view_.get_buffer();
  std::string line = ValidUtf8(text + "\r\n");
  buffer->insert(buffer->begin(), line.data(), line.data() + line.size());
}

std::string Memo::Text() const {
  auto buffer = view_.get_buffer();
  return buffer->get_text(buffer->begin(), buffer->end(), true);
}

void Memo::ResetCaret() {
  auto buffer = view_.get_buffer();
  buffer->place_cursor(buffer->begin());
  get_vadjustment()->set_value(get_vadjustment()->get_lower());
  get_hadjustment()->set_value(get_hadjustment()->get_lower());
  view_.scroll_to(buffer->get_insert());
}

void Memo::Select(int start, int length) {
  auto buffer = view_.get_buffer();
  buffer->select_range(buffer->get_iter_at_offset(start + length),
                       buffer->get_iter_at_offset(start));
}

int Memo::SelectionLength() const {
  Gtk::TextBuffer::const_iterator start, end;
  std::as_const(*view_.get_buffer()).get_selection_bounds(start, end);
  return end.get_offset() - start.get_offset();
}

std::string Memo::SelectedText() const {
  Gtk::TextBuffer::const_iterator start, end;
  std::as_const(*view_.get_buffer()).get_selection_bounds(start, end);
  return view_.get_buffer()->get_text(start, end, true);
}

void Memo::SelectAll() {
  auto buffer = view_.get_buffer();
  buffer->select_range(buffer->begin(), buffer->end());
}

void Memo::CopyToClipboard() {
  view_.get_buffer()->copy_clipboard(view_.get_clipboard());
}

bool Memo::WordWrap() const {
  return view_.get_wrap_mode() != Gtk::WrapMode::NONE;
}

void Memo::SetWordWrap(bool wrap) {
  view_.set_wrap_mode(wrap ? Gtk::WrapMode::CHAR : Gtk::WrapMode::NONE);
  set_policy(wrap ? Gtk::PolicyType::NEVER : Gtk::PolicyType::ALWAYS, Gtk::PolicyType::ALWAYS);
}

}  // namespace velliper
