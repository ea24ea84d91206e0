#include "widgets/reader_mirror.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <algorithm>

namespace velliper {
namespace {

// Characters in `text`, up to a NUL.
int CharactersIn(const char* text, std::size_t bytes) {
  return static_cast<int>(g_utf8_strlen(text, static_cast<gssize>(bytes)));
}

}  // namespace

ReaderMirror::ReaderMirror() {
  view_.set_editable(false);
  view_.set_wrap_mode(Gtk::WrapMode::NONE);
  view_.signal_realize().connect([this] { SetOnPrimary(false); }, true);
  view_.signal_unrealize().connect([this] { SetOnPrimary(true); }, false);
  scroll_.set_policy(Gtk::PolicyType::EXTERNAL, Gtk::PolicyType::EXTERNAL);
  scroll_.set_child(view_);
  scroll_.set_opacity(0);
  scroll_.set_can_target(false);
  // Its own scroll bars are never shown.
  for (Gtk::Widget* bar = scroll_.get_first_child(); bar; bar = bar->get_next_sibling()) {
    if (GTK_IS_SCROLLBAR(bar->gobj())) {
      gtk_accessible_update_state(GTK_ACCESSIBLE(bar->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE,
                                  -1);
    }
  }
}

ReaderMirror::~ReaderMirror() {
  idle_.disconnect();
  // The view unrealizes as it goes, when this object can no longer answer.
  if (view_.get_realized()) SetOnPrimary(true);
}

void ReaderMirror::Schedule(const std::function<void()>& sync) {
  if (idle_.connected()) return;
  idle_ = Glib::signal_idle().connect([sync] {
    sync();
    return false;
  });
}

void ReaderMirror::Mirror(const std::string& text, std::size_t begin, std::size_t end,
                          std::size_t anchor, std::size_t cursor) {
  if (begin == end && (stale_ || begin_ != end_)) {
    // Nothing to read: the old text goes, told as a deletion of its length
    // (a fresh empty buffer would be told as an insertion of nothing).
    view_.get_buffer()->set_text("");
    begin_ = begin;
    end_ = end;
    stale_ = false;
  } else if (stale_ || begin != begin_ || end != end_) {
    // A buffer of its own each time: the toolkit tells assistive technology
    // of a new buffer's text at its right place, but of text inserted into a
    // buffer at the place minus its length.
    auto fresh = Gtk::TextBuffer::create();
    fresh->set_text(text.data() + begin, text.data() + end);
    // The view moves the primary selection from the old buffer to the new.
    const bool realized = view_.get_realized();
    if (realized) SetOnPrimary(true);
    view_.set_buffer(fresh);
    if (realized) SetOnPrimary(false);
    begin_ = begin;
    end_ = end;
    stale_ = false;
  }
  auto buffer = view_.get_buffer();
  auto iter_at = [&](std::size_t byte) {
    byte = std::clamp(byte, begin, end);
    return buffer->get_iter_at_offset(CharactersIn(text.data() + begin, byte - begin));
  };
  buffer->select_range(iter_at(cursor), iter_at(anchor));
}

void ReaderMirror::SetOnPrimary(bool on) {
  auto buffer = view_.get_buffer();
  auto primary = view_.get_primary_clipboard();
  if (on) {
    // Without a selection, so that it takes nothing over.
    buffer->place_cursor(buffer->get_iter_at_mark(buffer->get_insert()));
    buffer->add_selection_clipboard(primary);
  } else {
    buffer->remove_selection_clipboard(primary);
  }
}

}  // namespace velliper
