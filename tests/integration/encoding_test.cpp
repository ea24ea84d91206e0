// Our decoding of every character set of the engine against the engine's
// own: TextDecoder in a page gives the engine's answer for each sample.
#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browser/web_browser.h"
#include "extract/text_decoding.h"
#include "support/loopback_server.h"
#include "support/wait.h"

namespace velliper {
namespace {

using Sample = std::string;

// Zero is left out, giving 255 samples of one byte. A byte that is only a lead in a multi-byte set
// comes back from the engine as U+FFFD, and the test passes over it.
std::vector<Sample> SingleBytes() {
  std::vector<Sample> samples;
  for (int b = 1; b < 256; ++b) samples.emplace_back(1, static_cast<char>(b));
  return samples;
}

// Every lead byte in [lead_from, lead_to] with every trail in the ranges.
std::vector<Sample> Pairs(int lead_from, int lead_to, std::vector<std::pair<int, int>> trails) {
  // Both ends of each range count. Shift_JIS has 124 leads and 63 + 125 trails, so 23312 pairs.
  std::vector<Sample> samples;
  for (int lead = lead_from; lead <= lead_to; ++lead) {
    for (auto [from, to] : trails) {
      for (int trail = from; trail <= to; ++trail) {
        samples.push_back({static_cast<char>(lead), static_cast<char>(trail)});
      }
    }
  }
  return samples;
}

std::vector<Sample> Join(std::vector<Sample> a, const std::vector<Sample>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Set {
  const char* name;  // as the engine names it
  // A function rather than a list, so the samples are built when the test reaches the set and
  // freed before the next one.
  std::function<std::vector<Sample>()> samples;
};

std::vector<Set> Sets() {
  std::vector<Set> sets;
  for (const char* name :
       {"IBM866",       "ISO-8859-2",     "ISO-8859-3",    "ISO-8859-4",   "ISO-8859-5",
        "ISO-8859-6",   "ISO-8859-7",     "ISO-8859-8",    "ISO-8859-8-I", "ISO-8859-10",
        "ISO-8859-13",  "ISO-8859-14",    "ISO-8859-15",   "KOI8-R",       "KOI8-U",
        "macintosh",    "windows-874",    "windows-1250",  "windows-1251", "windows-1252",
        "windows-1253", "windows-1254",   "windows-1255",  "windows-1256", "windows-1257",
        "windows-1258", "x-mac-cyrillic", "x-user-defined"}) {
    sets.push_back({name, SingleBytes});
  }
  sets.push_back({"Shift_JIS", [] {
                    // The trails step over 0x7F. The leads also span the single-byte kana: 0xB1
                    // 0x41 decodes to a half-width kana and then "A", and both are compared as one
                    // text.
                    return Join(SingleBytes(), Pairs(0x81, 0xFC, {{0x40, 0x7E}, {0x80, 0xFC}}));
                  }});
  sets.push_back({"EUC-JP", [] {
                    // 0x8E introduces a half-width kana, so it takes the shorter trail range of 63
                    // bytes.
                    return Join(Join(SingleBytes(), Pairs(0xA1, 0xFE, {{0xA1, 0xFE}})),
                                Pairs(0x8E, 0x8E, {{0xA1, 0xDF}}));
                  }});
  sets.push_back(
      {"EUC-KR", [] {
         return Join(SingleBytes(), Pairs(0x81, 0xFE, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}));
       }});
  sets.push_back({"Big5", [] {
                    return Join(SingleBytes(), Pairs(0x81, 0xFE, {{0x40, 0x7E}, {0xA1, 0xFE}}));
                  }});
  for (const char* name : {"GBK", "gb18030"}) {
    // The Encoding Standard decodes GBK with the gb18030 decoder, so both names take the same
    // samples, four-byte ones included.
    sets.push_back({name, [] {
                      std::vector<Sample> samples =
                          Join(SingleBytes(), Pairs(0x81, 0xFE, {{0x40, 0x7E}, {0x80, 0xFE}}));
                      // Four bytes: all of the first rows, which hold the rest of the
                      // BMP, and every 97th of the rows beyond it.
                      int n = 0;
                      for (int b1 = 0x81; b1 <= 0xFE; ++b1) {
                        for (int b2 = 0x30; b2 <= 0x39; ++b2) {
                          for (int b3 = 0x81; b3 <= 0xFE; ++b3) {
                            for (int b4 = 0x30; b4 <= 0x39; ++b4) {
                              // n counts only beyond 0x84, because the left side short-circuits.
                              // The rows up to 0x84 give 4 * 10 * 126 * 10 = 50400 samples; the
                              // 1537200 beyond give 15847. As 97 shares no factor with 10 or 126,
                              // the picks move through all values of the trailing bytes.
                              if (b1 <= 0x84 || ++n % 97 == 0) {
                                samples.push_back({char(b1), char(b2), char(b3), char(b4)});
                              }
                            }
                          }
                        }
                      }
                      return samples;
                    }});
  }
  sets.push_back({"ISO-2022-JP", [] {
                    std::vector<Sample> samples;
                    for (Sample pair : Pairs(0x21, 0x7E, {{0x21, 0x7E}})) {
                      // The sample switches to the two-byte set and back to ASCII itself, so it
                      // needs no state from outside: 24 22 becomes 1B 24 42 24 22 1B 28 42.
                      samples.push_back("\x1B$B" + pair + "\x1B(B");
                    }
                    for (int b = 0x21; b < 0x7F; ++b) {
                      samples.push_back(std::string(1, char(b)));
                      // The same byte in the Roman set, which differs from ASCII at 0x5C (yen
                      // sign) and 0x7E (overline).
                      samples.push_back("\x1B(J" + std::string(1, char(b)) + "\x1B(B");
                      // The kana set ends at 0x5F, 63 characters in all.
                      if (b <= 0x5F)
                        samples.push_back("\x1B(I" + std::string(1, char(b)) + "\x1B(B");
                    }
                    return samples;
                  }});
  for (const char* name : {"UTF-16LE", "UTF-16BE"}) {
    bool little = std::string(name) == "UTF-16LE";
    // The flag is captured by value, since the function runs after this loop has ended.
    sets.push_back({name, [little] {
                      std::vector<Sample> samples;
                      // Surrogates are skipped because one alone is no character. Steps of 7 go
                      // from 0xFEFC to 0xFF03, past the byte order mark 0xFEFF, which TextDecoder
                      // would drop. 0x0104 is sampled as 04 01 little-endian and 01 04 big-endian.
                      for (unsigned c = 1; c < 0xFFFF; c += 7) {
                        if (c >= 0xD800 && c < 0xE000) continue;
                        char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
                        samples.push_back(little ? Sample{lo, hi} : Sample{hi, lo});
                      }
                      return samples;
                    }});
  }
  return sets;
}

class EncodingTest : public testing::Test {
 protected:
  EncodingTest() {
    // Connected before Navigate, so the completion cannot be missed. Scripts need the loaded page,
    // hence the wait.
    browser_.signal_document_complete().connect([this] { ++completed_; });
    server_.Serve("/blank", {200, "text/html", "<html><body></body></html>", ""});
    browser_.Navigate(server_.Url("/blank"));
    EXPECT_TRUE(test::WaitUntil([&] { return completed_ > 0; }));
  }

  // The engine's decoding of each sample, in the page's own world.
  std::vector<std::string> EngineDecodes(const std::string& set,
                                         const std::vector<Sample>& samples) {
    // A decoder for each sample: the engine's keeps a state-dependent set's
    // state from one decode to the next.
    std::string script = "(() => { const label = '" + set + "'; return [";
    for (const Sample& sample : samples) {
      script += "[";
      // Bytes go in as numbers, so nothing needs escaping: "A" becomes [65,], and JavaScript adds
      // no element for a trailing comma.
      for (char c : sample) script += std::to_string(static_cast<unsigned char>(c)) + ",";
      script += "],";
    }
    script += "].map(s => new TextDecoder(label).decode(new Uint8Array(s))); })()";
    // Stays empty until the callback has run, which tells a pending answer from an empty one.
    std::optional<std::vector<std::string>> answer;
    webkit_web_view_evaluate_javascript(
        browser_.view(), script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<std::optional<std::vector<std::string>>*>(data);
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
          // Set before the error check, so a failed script also ends the wait. Its message becomes
          // the sole entry, which the test's size check then prints.
          out->emplace();
          if (value == nullptr) {
            (*out)->push_back(std::string("error: ") + error->message);
            g_error_free(error);
            return;
          }
          JSCValue* length = jsc_value_object_get_property(value, "length");
          const int count = jsc_value_to_int32(length);
          g_object_unref(length);
          for (int i = 0; i < count; ++i) {
            JSCValue* item = jsc_value_object_get_property_at_index(value, static_cast<guint>(i));
            // The text is a UTF-8 copy owned here. Reading it as a C string loses nothing, as no
            // sample encodes U+0000.
            char* text = jsc_value_to_string(item);
            (*out)->push_back(text);
            g_free(text);
            g_object_unref(item);
          }
          g_object_unref(value);
        },
        &answer);
    EXPECT_TRUE(test::WaitUntil([&] { return answer.has_value(); }));
    return answer.value_or(std::vector<std::string>{});
  }

  // Declared before the browser, so it is destroyed after it.
  test::LoopbackServer server_;
  browser::WebBrowser browser_{browser::Session::kEphemeral};
  int completed_ = 0;
};

// Every character the engine decodes from a set, we decode the same; what
// the engine takes as no character (U+FFFD) our rule for odd bytes covers.
TEST_F(EncodingTest, EverySetDecodesAsTheEngineDecodesIt) {
  const std::string replacement = "\xEF\xBF\xBD";
  for (const Set& set : Sets()) {
    const std::vector<Sample> samples = set.samples();
    const std::vector<std::string> engine = EngineDecodes(set.name, samples);
    // Answers are matched to samples by index, so a differing count ends the test here.
    ASSERT_EQ(engine.size(), samples.size()) << set.name << ": " << engine.front();
    std::size_t compared = 0, differing = 0;
    std::string first;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // One U+FFFD anywhere drops the whole sample, such as a lone 0x81 in Shift_JIS.
      if (engine[i].find(replacement) != std::string::npos) continue;
      ++compared;
      std::string ours = DecodeText(samples[i], set.name);
      // Counts every difference but describes only the first five.
      if (ours != engine[i] && ++differing <= 5) {
        char bytes[64] = "";
        for (char c : samples[i]) {
          // Appends at the current end, three characters a byte. The longest sample, a pair with
          // its two escapes, is 8 bytes and takes 24 of the 64.
          std::snprintf(bytes + std::strlen(bytes), sizeof bytes - std::strlen(bytes), "%02X ",
                        static_cast<unsigned char>(c));
        }
        auto hex = [](const std::string& text) {
          std::string out;
          char byte[4];
          for (char c : text) {
            std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(c));
            out += byte;
          }
          return out;
        };
        first += std::string("\n  ") + bytes + "engine " + hex(engine[i]) + " ours " + hex(ours);
      }
    }
    EXPECT_EQ(differing, 0u) << set.name << ", of " << compared << " characters:" << first;
    // Without this, an engine answering U+FFFD throughout would pass with nothing compared. A
    // single-byte set needs at least 86 of its 255.
    EXPECT_GT(compared, samples.size() / 3) << set.name;
  }
}

}  // namespace
}  // namespace velliper
