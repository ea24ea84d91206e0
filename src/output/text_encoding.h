#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "extract/charset_decoder.h"

namespace velliper {

// How pane lines go into a file, each followed by CR LF: as they are, in
// UTF-8; or, for a page's source view, as the page's bytes that each line
// came from, so that a saved source holds the page's bytes (line ends aside)
// in every set, whatever bytes of it were no characters.
class LineEncoder {
 public:
  // UTF-8, with the UTF-8 byte-order mark first where the page began with it.
  explicit LineEncoder(bool byte_order_mark = false);
  // The source view of a page whose bytes are `bytes`, decoded from
  // `character_set` into the pane's `text` (SourceViewText). The lines are
  // views into `text`, given in its order; `bytes` and `text` must outlive
  // the encoder.
  LineEncoder(std::string_view bytes, std::string_view character_set, std::string_view text);

  bool Utf8() const { return !source_.has_value(); }
  // What the file begins with: the byte-order mark, or nothing.
  const std::string& Preamble() const { return preamble_; }
  // Appends `line` and the line end: the line's bytes in the page where the
  // encoder maps back to it. A row that a wrap began or ended inside a line
  // of a state-dependent set is brought into its mode and back out of it.
  void AppendLine(std::string_view line, std::string& out);

 private:
  // A step of the decoder as it shows in the pane: CR LF, a lone CR and a
  // lone LF are each one line break of two bytes there.
  struct Piece {
    std::size_t raw_begin = 0, raw_end = 0;
    std::size_t pane_begin = 0, pane_end = 0;
    bool plain = false;       // bytes and text are the same
    bool line_break = false;  // or the end of the bytes
    std::string_view mode;    // of the set, before the piece
  };
  struct Source {
    std::string_view bytes;
    std::string_view text;
    CharsetDecoder decoder;
    Piece piece;              // the next piece, perhaps begun
    bool ready = false;       // whether `piece` is taken from the decoder yet
    bool after_break = true;  // the pieces before it ended a line
  };

  Piece& Current();
  void Consume();
  std::size_t RawStart(std::size_t at);
  std::size_t RawEnd(std::size_t at);

  std::optional<Source> source_;
  std::string preamble_;
};

}  // namespace velliper
