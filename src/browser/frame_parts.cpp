/*
 * Finds the marks of frames in a text and either lists those without an answer or puts the answers
 * in their place. Collect and Fill both step through the marks with NextMark, check them with
 * Below, and recurse into an answer with its frame's path as the new parent. As each level needs a
 * longer path, the recursion ends.
 */
#include "browser/frame_parts.h"

#include <string_view>

namespace velliper::browser {
namespace {

// The views point into the searched text, which must outlive the mark.
struct Mark {
  std::size_t begin = 0;  // of its "\x02"
  std::size_t end = 0;    // past its "\x03"
  std::string_view path;
  std::string_view fallback;
};

// The next whole mark at or after `from`; begin == npos where there is none.
Mark NextMark(std::string_view text, std::string_view token, std::size_t from) {
  const std::string opening = std::string("\x02") + std::string(token) + " ";
  for (std::size_t at = text.find(opening, from); at != std::string_view::npos;
       at = text.find(opening, at + 1)) {
    const std::size_t path = at + opening.size();
    const std::size_t separator = text.find('\x1f', path);
    // Without a separator or a close after this opening, a later one would have none either.
    if (separator == std::string_view::npos) break;
    const std::size_t close = text.find('\x03', separator);
    if (close == std::string_view::npos) break;
    return {at, close + 1, text.substr(path, separator - path),
            text.substr(separator + 1, close - separator - 1)};
  }
  return {std::string_view::npos, 0, {}, {}};
}

// A frame's marks name its own frames: a path that is not below it is no
// frame of it, which keeps an answer from standing in its own place.
bool Below(std::string_view path, std::string_view parent) {
  if (parent.empty()) return !path.empty();
  // With parent "0", the path "0/2" passes, and so does "0/2/1"; "0/" and "01" are too short, and
  // "012" lacks the slash.
  return path.size() > parent.size() + 1 && path.substr(0, parent.size()) == parent &&
         path[parent.size()] == '/';
}

void Collect(std::string_view text, std::string_view parent, const std::string& token,
             const FrameAnswers& answers, std::vector<std::string>& missing) {
  for (Mark mark = NextMark(text, token, 0); mark.begin != std::string_view::npos;
       mark = NextMark(text, token, mark.end)) {
    if (!Below(mark.path, parent)) continue;
    const auto answer = answers.find(std::string(mark.path));
    if (answer == answers.end()) {
      // A path marked twice is listed twice.
      missing.emplace_back(mark.path);
    } else {
      Collect(answer->second, mark.path, token, answers, missing);
    }
  }
}

void Fill(std::string_view text, std::string_view parent, const std::string& token,
          const FrameAnswers& answers, std::string& out) {
  // Where the text not yet copied begins: each mark moves it past its own end, and the rest
  // follows after the loop.
  std::size_t done = 0;
  for (Mark mark = NextMark(text, token, 0); mark.begin != std::string_view::npos;
       mark = NextMark(text, token, mark.end)) {
    out.append(text.substr(done, mark.begin - done));
    done = mark.end;
    // A mark that is not below the parent gets its fallback even if an answer exists.
    const auto answer =
        Below(mark.path, parent) ? answers.find(std::string(mark.path)) : answers.end();
    if (answer == answers.end()) {
      out.append(mark.fallback);
    } else {
      Fill(answer->second, mark.path, token, answers, out);
    }
  }
  out.append(text.substr(done));
}

}  // namespace

std::vector<std::string> UnansweredFrames(const std::string& text, const std::string& token,
                                          const FrameAnswers& answers) {
  std::vector<std::string> missing;
  Collect(text, "", token, answers, missing);
  return missing;
}

std::string FillFrames(std::string text, const std::string& token, const FrameAnswers& answers) {
  if (NextMark(text, token, 0).begin == std::string_view::npos) return text;
  std::string out;
  out.reserve(text.size());
  Fill(text, "", token, answers, out);
  return out;
}

}  // namespace velliper::browser
