#pragma once

#include <map>
#include <string>
#include <vector>

namespace velliper::browser {

// The page builder's read of a document leaves a mark where a frame of
// another origin goes: "\x02" token " " path "\x1f" what-to-say-without-an-
// answer "\x03". The frame answers on its own, by its path ("0", "0/2", ...),
// and its answer may hold marks for its own frames in turn. The token is the
// browser's secret, so that no text of a page can pass for a mark.
using FrameAnswers = std::map<std::string, std::string>;

// The paths of the frames marked in `text`, and in the answers already there
// for them, that have no answer yet.
std::vector<std::string> UnansweredFrames(const std::string& text, const std::string& token,
                                          const FrameAnswers& answers);

// `text` with every mark replaced by its frame's answer, made whole the same
// way, or by what the mark says without one; a text without marks as it is.
std::string FillFrames(std::string text, const std::string& token, const FrameAnswers& answers);

}  // namespace velliper::browser
