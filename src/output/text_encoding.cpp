#include "output/text_encoding.h"

namespace velliper {

LineEncoder::LineEncoder(bool byte_order_mark) {
  if (byte_order_mark) preamble_ = "\xEF\xBB\xBF";
}

LineEncoder::LineEncoder(std::string_view bytes, std::string_view character_set,
                         std::string_view text)
    : source_(Source{bytes, text, CharsetDecoder(bytes, character_set), {}, false, true}),
      preamble_(source_->decoder.ByteOrderMark()) {}

LineEncoder::Piece& LineEncoder::Current() {
  Source& s = *source_;
  if (s.ready) return s.piece;
  Piece piece;
  piece.raw_begin = s.decoder.Position();
  piece.pane_begin = s.piece.pane_end;
  piece.mode = s.decoder.ModeEscape();
  if (s.decoder.AtEnd()) {
    piece.raw_end = piece.raw_begin;
    piece.pane_end = piece.pane_begin;
    piece.line_break = true;
  } else {
    std::string text;
    const CharsetDecoder::Step step = s.decoder.Next(text);
    piece.raw_end = step.end;
    piece.plain = step.plain;
    piece.line_break = text == "\r" || text == "\n";
    if (text == "\r" && !s.decoder.AtEnd()) {
      CharsetDecoder ahead = s.decoder;
      std::string next;
      const CharsetDecoder::Step lf = ahead.Next(next);
      if (next == "\n") {
        s.decoder = ahead;
        piece.raw_end = lf.end;
      }
    }
    piece.pane_end = piece.pane_begin + (piece.line_break ? 2 : text.size());
  }
  s.piece = piece;
  s.ready = true;
  return s.piece;
}

void LineEncoder::Consume() {
  Source& s = *source_;
  s.after_break = s.piece.line_break;
  s.piece.raw_begin = s.piece.raw_end;
  s.piece.pane_begin = s.piece.pane_end;
  s.ready = false;
}

// Where the bytes of the row that begins at pane offset `at` begin: at the
// piece there, with the mode shifts just before it.
std::size_t LineEncoder::RawStart(std::size_t at) {
  for (;;) {
    Piece& p = Current();
    if (source_->decoder.AtEnd() && p.raw_begin == p.raw_end) return p.raw_begin;
    const bool empty = p.pane_begin == p.pane_end;
    if (p.pane_end < at || (p.pane_end == at && !empty)) {
      Consume();
      continue;
    }
    if (p.pane_begin < at && p.plain && !p.line_break) {
      // Inside a run that is its own text.
      p.raw_begin += at - p.pane_begin;
      p.pane_begin = at;
      source_->after_break = false;
    }
    return p.raw_begin;
  }
}

// Where the bytes of the row that ends at pane offset `at` end: after the
// pieces before it, and after mode shifts at the end of its line.
std::size_t LineEncoder::RawEnd(std::size_t at) {
  for (;;) {
    Piece& p = Current();
    if (source_->decoder.AtEnd() && p.raw_begin == p.raw_end) return p.raw_begin;
    if (p.pane_begin >= at) {
      if (p.pane_begin == at && p.pane_begin == p.pane_end) {
        // Shifts that end the line go with it; others open the next row.
        Source saved = *source_;
        while (Current().pane_begin == Current().pane_end && !Current().line_break) Consume();
        if (Current().line_break) return Current().raw_begin;
        *source_ = saved;
      }
      return source_->piece.raw_begin;
    }
    if (p.pane_end <= at) {
      Consume();
      continue;
    }
    if (p.plain && !p.line_break) {
      p.raw_begin += at - p.pane_begin;
      p.pane_begin = at;
      source_->after_break = false;
    }
    // A character that the row's end cuts goes to the next row.
    return p.raw_begin;
  }
}

void LineEncoder::AppendLine(std::string_view line, std::string& out) {
  if (!source_) {
    out += line;
    out += "\r\n";
    return;
  }
  Source& s = *source_;
  const std::size_t at = static_cast<std::size_t>(line.data() - s.text.data());
  const std::size_t begin = RawStart(at);
  if (!s.after_break) out += Current().mode;
  const std::size_t end = RawEnd(at + line.size());
  out += s.bytes.substr(begin, end - begin);
  if (!Current().line_break && !Current().mode.empty()) out += s.decoder.InitialModeEscape();
  out += s.decoder.LineEnd();
}

}  // namespace velliper
