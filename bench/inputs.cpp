/*
 * Builds the benchmarks' synthetic texts by appending randomly chosen fragments until the asked
 * size is reached. Each page or text function seeds its own generator with a constant, so a given
 * size yields the same bytes on every run and timings stay comparable. The Append helpers draw
 * from the caller's generator, so adding, removing or reordering one draw changes everything after
 * it. Sizes are tested between rounds, so a result runs somewhat over what was asked.
 */
#include "inputs.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace velliper::bench {
namespace {

// No line here may contain "</script": it would end the element early and turn the rest of the
// body into markup.
const char* const kScriptLines[] = {
    "  if (a < b && c > d) { x = '<div class=\"row\">' + y + '</div>'; }\n",
    "  for (let i = 0; i < items.length; i++) total += items[i].price * 1.2;\n",
    "  el.innerHTML = '<span>' + escape(name) + '</span><br>';\n",
    "  return value >>> 0 > limit ? fallback(value) : value;\n",
    "  // keep the <b>old</b> markup for browsers without <template>\n",
    "  window.addEventListener('load', function () { start(config); });\n",
};

void AppendScript(std::string& out, std::mt19937& random, std::size_t body) {
  static const char* const kOpenings[] = {"<script>", "<script type=\"text/javascript\">",
                                          "<SCRIPT language=javascript>"};
  out += kOpenings[random() % 3];
  out += '\n';
  // Measured after the opening tag, so `body` counts script lines alone, overshot by less than one
  // line.
  std::size_t end = out.size() + body;
  while (out.size() < end) out += kScriptLines[random() % std::size(kScriptLines)];
  out += random() % 2 ? "</script>\n" : "</SCRIPT>\n";
}

void AppendElement(std::string& out, std::mt19937& random, bool list_items = true) {
  const auto kind = random() % 5;
  // Without list items a 3 becomes 4, so tables take two draws in five instead of one.
  switch (kind == 3 && !list_items ? 4 : kind) {
    case 0:
      out += "<div class=\"item c" + std::to_string(random() % 1000) + "\"><span>Some text";
      out +=
          "</span> <a href=\"/page/" + std::to_string(random() % 10000) + "\">a link</a></div>\n";
      break;
    case 1:
      out += "<p>A paragraph of ordinary words &amp; entities, <strong>bold</strong> ";
      out += "and <em>slanted</em> ones.</p>\n";
      break;
    case 2:
      out += "<section><h2>Heading</h2><small>fine print</small></section>\n";
      break;
    case 3:
      out += "<li><img src=\"/i/" + std::to_string(random() % 500) + ".png\" alt=\"\"> item</li>\n";
      break;
    default:
      out += "<table><tr><td>1</td><td>2</td><td>3 &lt; 4</td></tr></table>\n";
      break;
  }
}

}  // namespace

std::string ScriptHeavyPage(std::size_t size) {
  std::mt19937 random(1);
  std::string out = "<!DOCTYPE html><html><head><title>scripts</title>\n";
  // The last round can add a script of nearly 300 KB plus three elements, so this slack spares a
  // reallocation.
  out.reserve(size + 400 * 1024);
  while (out.size() < size) {
    // Mostly scripts of a few kilobytes, now and then one of some hundred.
    std::size_t body =
        random() % 20 == 0 ? 100 * 1024 + random() % (200 * 1024) : 1024 + random() % (8 * 1024);
    AppendScript(out, random, body);
    for (int i = 0; i < 3; ++i) AppendElement(out, random);
  }
  out += "</body></html>\n";
  return out;
}

std::string MarkupPage(std::size_t size, bool list_items) {
  std::mt19937 random(2);
  std::string out = "<!DOCTYPE html><html><head><title>markup</title></head><body>\n";
  out.reserve(size + 4096);
  std::size_t script_bytes = 0;
  while (out.size() < size) {
    AppendElement(out, random, list_items);
    // Adds a script whenever scripts fall below a fiftieth of the page: after 1,000 script bytes,
    // the next waits until the page passes 50,000.
    if (script_bytes * 50 < out.size()) {
      std::size_t before = out.size();
      AppendScript(out, random, 512 + random() % 1024);
      script_bytes += out.size() - before;
    }
  }
  out += "</body></html>\n";
  return out;
}

std::string MixedPaneText(std::size_t size) {
  std::mt19937 random(7);
  std::string out;
  out.reserve(size + 64 * 1024);
  while (out.size() < size) {
    for (int i = 0; i < 40; ++i) {
      out += "\t\t<div class=\"item\"><a href=\"/p/" + std::to_string(random() % 100000) +
             "\">Item number " + std::to_string(i) + "</a> and some words</div>\r\n";
    }
    // Between 8 and 40 KB on one line, as no break is added before the loop ends.
    std::size_t minified = 8 * 1024 + random() % (32 * 1024);
    for (std::size_t end = out.size() + minified; out.size() < end;) {
      out += "function f" + std::to_string(random() % 1000) +
             "(a,b){return a.map(function(x){return x*b+1;});}var q=f(list,2);";
    }
    out += "\r\n";
    for (int i = 0; i < 10; ++i) {
      for (int k = 0; k < 6; ++k) {
        out +=
            "\xE8\xBF\x99\xE6\x98\xAF\xE4\xB8\x80\xE4\xB8\xAA\xE4\xB8\xAD\xE6\x96\x87"
            "\xE5\x8F\xA5\xE5\xAD\x90\xEF\xBC\x8C\xF0\x9F\x98\x80 ";
      }
      out += "\r\n";
    }
    for (int i = 0; i < 10; ++i) {
      out += "name\t" + std::to_string(random() % 1000) + "\tvalue\t\tmore text\r\n";
    }
  }
  return out;
}

std::size_t Scaled(std::size_t bytes) {
  // Read once, at the first call; later changes to the environment have no effect.
  static const bool quick = std::getenv("VELLIPER_BENCH_QUICK") != nullptr;
  // A quick run turns 20 MB into 320 KB, while 1 MB would give 16 KB and is raised to the 64 KB
  // floor.
  return quick ? std::max<std::size_t>(bytes / 64, 64 << 10) : bytes;
}

std::string TempPath(const std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr ? folder : "/tmp") + "/" + name;
}

}  // namespace velliper::bench
