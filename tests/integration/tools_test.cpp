// The tool buttons of the pane in the real window: clipboard, word wrap, the
// save dialog, and the default program launched through a test desktop entry.
#include <gdkmm/clipboard.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/messagedialog.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "support/connection.h"
#include "support/find.h"
#include "support/loopback_server.h"
#include "support/selection_reader.h"
#include "support/texts.h"
#include "support/user_input.h"
#include "support/wait.h"
#include "support/window.h"
#include "window/main_private.h"

#include "integration/fixtures.h"
#include "support/temp_folder.h"

namespace velliper {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Click;
using test::ReadAll;
using test::WaitUntil;

class ToolsTest : public HangingWindowTest {
 protected:
  void RegisterViewer(const std::string& record) { RegisterTestViewer(root_, record); }
};

TEST_F(ToolsTest, CopyPutsTheSelectionOrTheWholeTextOnTheClipboard) {
  window_->ForTests().memSource.SetText("first line\r\nsecond line");
  window_->ForTests().memSource.Select(6, 4);
  Click(window_->ForTests().cmdCopy);
  EXPECT_EQ(Clipboard(), "line");
  EXPECT_EQ(window_->ForTests().memSource.SelectedText(), "line");  // the selection stays

  window_->ForTests().memSource.Select(0, 0);
  Click(window_->ForTests().cmdCopy);
  EXPECT_EQ(Clipboard(), "first line\r\nsecond line");
  EXPECT_EQ(window_->ForTests().memSource.SelectionLength(), 23u);  // all of it is now selected

  window_->ForTests().memSource.Clear();
  window_->get_clipboard()->set_text("kept");
  Click(window_->ForTests().cmdCopy);
  EXPECT_EQ(Clipboard(), "kept");
}

TEST_F(ToolsTest, ACopyOfAnySizePastesWholeIntoAnotherProgram) {
  for (std::size_t size : {std::size_t{1}, std::size_t{1} << 20, std::size_t{50} << 20}) {
    std::string text = test::MixedText(size);
    window_->ForTests().memSource.SetText(text);
    window_->ForTests().memSource.Select(0, 0);
    Click(window_->ForTests().cmdCopy);
    test::MainLoopWatch watch;
    test::SelectionReader reader("clipboard");
    ASSERT_TRUE(WaitUntil([&] { return reader.finished(); }, 20s))
        << size << " got " << reader.bytes().size();
    EXPECT_EQ(reader.bytes().size(), text.size());
    EXPECT_TRUE(reader.bytes() == text) << size;
    std::cout << "copy of " << text.size() << " bytes: main loop still for at most "
              << watch.Longest().count() << " ms while it was read\n";
  }
}

// The forms older programs ask for hold the text in Latin-1, at any size,
// and the clipboard goes on serving after a large one.

TEST_F(ToolsTest, ACopyPastesInTheOlderFormsAtAnySize) {
  const std::string line =
      "plain \xC3\xA9t\xC3\xA9 \xC4\x81\xE6\x97\xA5\xF0\x9F\x98\x80 tab\there\r\n";
  const std::string latin1 = "plain \xE9t\xE9 ??? tab\there\r\n";
  for (const char* target : {"STRING", "TEXT", "COMPOUND_TEXT"}) {
    for (std::size_t size : {line.size(), std::size_t{20} << 20}) {
      std::string text;
      std::string expected;
      while (text.size() < size) {
        text += line;
        expected += latin1;
      }
      window_->ForTests().memSource.SetText(text);
      window_->ForTests().memSource.Select(0, 0);
      Click(window_->ForTests().cmdCopy);
      test::SelectionReader reader("clipboard", target);
      ASSERT_TRUE(WaitUntil([&] { return reader.finished(); }, 60s)) << target << " " << size;
      // The toolkit ends each of these forms with a NUL.
      EXPECT_EQ(reader.bytes().size(), expected.size() + 1) << target << " " << size;
      EXPECT_TRUE(reader.bytes() == expected + '\0') << target << " " << size;
    }
  }
  test::SelectionReader reader("clipboard", "UTF8_STRING");
  ASSERT_TRUE(WaitUntil([&] { return reader.finished(); }, 60s));
  EXPECT_TRUE(reader.bytes() == window_->ForTests().memSource.Text());
}

TEST_F(ToolsTest, AReaderThatStopsHalfwayCostsTheWindowNothing) {
  std::string text = test::MixedText(std::size_t{50} << 20);
  window_->ForTests().memSource.SetText(text);
  window_->ForTests().memSource.SelectAll();
  Click(window_->ForTests().cmdCopy);
  {
    test::SelectionReader reader("clipboard");
    ASSERT_TRUE(WaitUntil([&] { return !reader.bytes().empty(); }));
    reader.Kill();
    ASSERT_TRUE(WaitUntil([&] { return reader.finished(); }));
    EXPECT_LT(reader.bytes().size(), text.size());
  }
  // The window goes on answering, and the next reader gets everything.
  test::SelectionReader next("clipboard");
  ASSERT_TRUE(WaitUntil([&] { return next.finished(); }, 120s));
  EXPECT_TRUE(next.bytes() == text);
}

TEST_F(ToolsTest, TheWholeSelectionIsThePrimarySelection) {
  // More than the part of the text that the screen readers' copy holds.
  std::string text = test::MixedText(std::size_t{1} << 20);
  window_->ForTests().memSource.SetText(text);
  window_->ForTests().memSource.grab_focus();
  test::DrainEvents();
  window_->ForTests().memSource.SelectAll();
  ASSERT_TRUE(WaitUntil([&] { return window_->get_primary_clipboard()->is_local(); }));
  // Scrolling moves what the screen readers' copy holds, not the selection.
  test::UserInput input(*window_);
  input.Wheel(window_->ForTests().memSource, 5);
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().memSource.TopRow() > 0; }, 5s));
  test::RunFor(100ms);
  test::SelectionReader primary("primary");
  ASSERT_TRUE(WaitUntil([&] { return primary.finished(); }));
  EXPECT_EQ(primary.bytes().size(), text.size());
}

TEST_F(ToolsTest, WordWrapSwitchesWrappingAndScrollBars) {
  std::string text = std::string(3000, 'w') + "\r\nshort";
  window_->ForTests().memSource.SetText(text);
  test::DrainEvents();
  std::size_t columns = window_->ForTests().memSource.Rows().columns();
  ASSERT_GT(columns, 10u);
  EXPECT_EQ(window_->ForTests().memSource.PaneLines().size(), (3000 + columns - 1) / columns + 1);

  Click(window_->ForTests().cmdWordWrap);
  EXPECT_FALSE(window_->ForTests().memSource.WordWrap());
  EXPECT_TRUE(window_->ForTests().memSource.HorizontalScrollBarShown());
  EXPECT_EQ(window_->ForTests().memSource.PaneLines().size(), 2u);
  EXPECT_EQ(window_->ForTests().memSource.Text(), text);

  Click(window_->ForTests().cmdWordWrap);
  EXPECT_TRUE(window_->ForTests().memSource.WordWrap());
  EXPECT_FALSE(window_->ForTests().memSource.HorizontalScrollBarShown());
  EXPECT_EQ(window_->ForTests().memSource.PaneLines().size(), (3000 + columns - 1) / columns + 1);
  EXPECT_EQ(window_->ForTests().memSource.Text(), text);
}

TEST_F(ToolsTest, OtherTagsAndSendersDoNothing) {
  window_->ForTests().memSource.SetText("text");
  window_->get_clipboard()->set_text("untouched");
  SpeedButton five("Five", "edit-copy-symbolic", 5);
  SpeedButton minus("Minus", "edit-copy-symbolic", -1);
  for (Gtk::Widget* sender : std::initializer_list<Gtk::Widget*>{
           &five, &minus, &window_->ForTests().ToolButtonExit, nullptr}) {
    window_->ForTests().cmdToolClick(sender);
  }
  test::DrainEvents();
  EXPECT_EQ(Clipboard(), "untouched");
  EXPECT_TRUE(window_->ForTests().memSource.WordWrap());
  EXPECT_FALSE(window_->ForTests().SaveDialog1.dialog().get_visible());
  EXPECT_TRUE(test::VisibleMessageBoxes().empty());
  EXPECT_TRUE(window_->get_visible());
}

TEST_F(ToolsTest, SaveWritesThePaneLinesWhereTheUserSays) {
  window_->ForTests().memSource.SetText("a\r\nb");
  Click(window_->ForTests().cmdSave);
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().SaveDialog1.dialog().get_visible(); }));
  EXPECT_EQ(window_->ForTests().SaveDialog1.dialog().get_title(), "Save Extracted Text to File");
  EXPECT_EQ(window_->ForTests().SaveDialog1.dialog().get_current_name(), "ExtractedSource.html");
  EXPECT_EQ(window_->ForTests().SaveDialog1.dialog().get_filter()->get_name(),
            "HTML Files (*.html)");
  EXPECT_EQ(window_->ForTests().SaveDialog1.dialog().get_filters()->get_n_items(), 3u);

  std::string path = root_ + "/saved";  // no extension is added
  ASSERT_NO_FATAL_FAILURE(AnswerSaveDialog(path));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(path); }));
  EXPECT_EQ(ReadAll(path), "a\r\nb\r\n");

  // Again over the same file: the dialog proposes the view's name anew and
  // asks before it replaces the file.
  window_->ForTests().memSource.SetText("new");
  Click(window_->ForTests().cmdSave);
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().SaveDialog1.dialog().get_visible(); }));
  EXPECT_EQ(window_->ForTests().SaveDialog1.dialog().get_current_name(), "ExtractedSource.html");
  ASSERT_NO_FATAL_FAILURE(AnswerSaveDialog(path));
  test::DrainEvents();
  EXPECT_EQ(ReadAll(path), "a\r\nb\r\n");  // not yet replaced
  ASSERT_NO_FATAL_FAILURE(ConfirmReplace());
  ASSERT_TRUE(WaitUntil([&] { return ReadAll(path) == "new\r\n"; }));

  // Cancel writes nothing.
  window_->ForTests().memSource.SetText("cancelled");
  Click(window_->ForTests().cmdSave);
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().SaveDialog1.dialog().get_visible(); }));
  window_->ForTests().SaveDialog1.dialog().response(Gtk::ResponseType::CANCEL);
  test::DrainEvents();
  EXPECT_EQ(ReadAll(path), "new\r\n");
}

// At the window's default size, with wrapping on as at start, every saved
// line ends at a word's end; taking out the line breaks gives the text back.
// Without wrapping, a line of ten thousand characters is saved whole.

TEST_F(ToolsTest, SaveKeepsWordsAndLinesWhole) {
  std::string words;
  for (int i = 0; words.size() < 3000; ++i) {
    words += i % 7 == 0 ? "function(){" : i % 3 == 0 ? "ital\xC3\xAF\xC3\xA7 " : "word ";
    words += std::to_string(i) + " ";
  }
  window_->ForTests().memSource.SetText(words);
  ASSERT_TRUE(window_->ForTests().memSource.WordWrap());
  std::string path = root_ + "/wrapped.html";
  Click(window_->ForTests().cmdSave);
  ASSERT_NO_FATAL_FAILURE(AnswerSaveDialog(path));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(path); }));
  std::string saved = ReadAll(path);
  std::size_t lines = 0, from = 0;
  for (std::size_t at; (at = saved.find("\r\n", from)) != std::string::npos; from = at + 2) {
    ++lines;
    if (at + 2 < saved.size()) {
      EXPECT_EQ(saved[at - 1], ' ') << saved.substr(from, at - from);
    }
  }
  EXPECT_GT(lines, 10u);
  std::string joined;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (saved.compare(i, 2, "\r\n") == 0) {
      ++i;
      continue;
    }
    joined += saved[i];
  }
  EXPECT_EQ(joined, words);

  std::string line;
  for (int i = 0; line.size() < 10000; ++i) line += "w" + std::to_string(i) + ",";
  window_->ForTests().memSource.SetText(line + "\r\nnext");
  Click(window_->ForTests().cmdWordWrap);
  path = root_ + "/unwrapped.html";
  Click(window_->ForTests().cmdSave);
  ASSERT_NO_FATAL_FAILURE(AnswerSaveDialog(path));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(path); }));
  EXPECT_EQ(ReadAll(path), line + "\r\nnext\r\n");
}

// A page's source is saved as the page's own bytes (line ends aside), also
// those that are no characters of its set; another view, in UTF-8.

TEST_F(ToolsTest, SaveWritesASourceInItsPagesCharacterSet) {
  struct Page {
    const char* path;
    std::string bytes;
    const char* shown;  // what the pane shows of it once it is there
  } pages[] = {
      {"/euc-kr",
       "<html><head><meta charset=\"euc-kr\"></head>\n"
       "<body><p>\xB0\xA1 odd \xA1 \xC9 bytes</p></body></html>\n",
       "\xEA\xB0\x80 odd \xC2\xA1"},
      {"/cp1250",
       "<html><head><meta charset=\"windows-1250\"></head>\n"
       "<body><p>P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2</p></body></html>\n",
       "P\xC5\x99\xC3\xADli\xC5\xA1"},
  };
  int shown = 0;
  test::ScopedConnection counting(window_->signal_extraction_done().connect([&] { ++shown; }));
  for (const Page& page : pages) {
    server_.Serve(page.path, {200, "text/html", page.bytes, "", false});
    window_->ForTests().txtAddress.set_text(server_.Url(page.path));
    Click(window_->ForTests().ToolButtonGo);
    ASSERT_TRUE(WaitUntil([&] {
      return window_->ForTests().memSource.Text().find(page.shown) != std::string::npos;
    })) << page.path;
    const std::string path = root_ + page.path + ".html";
    Click(window_->ForTests().cmdSave);
    ASSERT_NO_FATAL_FAILURE(AnswerSaveDialog(path));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(path); }));
    std::string crlf;
    for (char c : page.bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadAll(path), crlf) << page.path;
  }

  const int before = shown;
  window_->ForTests().Tab(evText).set_active(true);
  ASSERT_TRUE(WaitUntil([&] { return shown > before; }));
  const std::string path = root_ + "/text.txt";
  Click(window_->ForTests().cmdSave);
  ASSERT_NO_FATAL_FAILURE(AnswerSaveDialog(path));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(path); }));
  EXPECT_EQ(
      ReadAll(path),
      "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88\r\n");
}

// A response to be saved rather than shown asks where to, proposing the
// server's name without its folders; nothing is written elsewhere, and
// Cancel writes nothing.

TEST_F(ToolsTest, SaveFiltersIgnoreCaseAndAllFilesShowsEveryFile) {
  auto shows = [&](std::size_t filter, const char* name) {
    GFileInfo* info = g_file_info_new();
    g_file_info_set_display_name(info, name);
    g_file_info_set_name(info, name);
    g_file_info_set_content_type(info, "application/octet-stream");
    GObject* item = static_cast<GObject*>(g_list_model_get_item(
        const_cast<GListModel*>(window_->ForTests().SaveDialog1.dialog().get_filters()->gobj()),
        static_cast<guint>(filter)));
    bool matched = gtk_filter_match(GTK_FILTER(item), G_OBJECT(info));
    g_object_unref(item);
    g_object_unref(info);
    return matched;
  };
  struct Case {
    std::size_t filter;
    const char* name;
    bool shown;
  } cases[] = {
      {0, "page.html", true}, {0, "PAGE.HTML", true}, {0, "notes.txt", false},
      {1, "notes.txt", true}, {1, "NOTES.TXT", true}, {1, "page.html", false},
      {2, "README", true},    {2, "saved", true},     {2, "page.html", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shows(c.filter, c.name), c.shown) << c.filter << " " << c.name;
}

TEST_F(ToolsTest, SaveProposesTheTextFileForTheTextView) {
  window_->ForTests().Tab(evText).set_active(true);
  Click(window_->ForTests().cmdSave);
  ASSERT_TRUE(WaitUntil([&] { return window_->ForTests().SaveDialog1.dialog().get_visible(); }));
  EXPECT_EQ(window_->ForTests().SaveDialog1.dialog().get_current_name(), "ExtractedText.txt");
  EXPECT_EQ(window_->ForTests().SaveDialog1.dialog().get_filter()->get_name(),
            "Text Files (*.txt)");
  window_->ForTests().SaveDialog1.dialog().response(Gtk::ResponseType::CANCEL);
}

TEST_F(ToolsTest, AFullDiskIsReported) {
  window_->ForTests().memSource.SetText("a");
  Click(window_->ForTests().cmdSave);
  ASSERT_NO_FATAL_FAILURE(AnswerSaveDialog("/dev/full"));
  // It exists, so the dialog asks first; then the write fails.
  ASSERT_NO_FATAL_FAILURE(ConfirmReplace());
  Gtk::MessageDialog* box = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (Gtk::MessageDialog* candidate : test::VisibleMessageBoxes()) {
      if (candidate->get_title() == "Error") box = candidate;
    }
    return box != nullptr;
  }));
  EXPECT_EQ(box->property_text().get_value(), "Save aborted with error: 28");
  // The error icon and one button, OK.
  EXPECT_NE(test::FindWidget<Gtk::Image>(
                *box, [](Gtk::Image& image) { return image.get_icon_name() == "dialog-error"; }),
            nullptr);
  int buttons = 0;
  test::FindWidget<Gtk::Button>(*box, [&](Gtk::Button& button) {
    ++buttons;
    EXPECT_EQ(std::string(button.get_label()), "_OK");
    return false;
  });
  EXPECT_EQ(buttons, 1);
  box->response(Gtk::ResponseType::OK);
}

TEST_F(ToolsTest, APreviewFileThatCannotBeCreatedIsReported) {
  // A folder where the preview file goes: not even root can write it as a file.
  std::string path = window_->ForTests().TempFolder() + "/ExtractedSource.html";
  fs::create_directories(path);
  window_->ForTests().memSource.SetText("text");
  Click(window_->ForTests().cmdPreview);
  Gtk::MessageDialog* box = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (Gtk::MessageDialog* candidate : test::VisibleMessageBoxes()) box = candidate;
    return box != nullptr;
  }));
  EXPECT_EQ(box->get_title(), "Error");
  EXPECT_EQ(box->property_text().get_value(), "Save aborted with error: 21");  // EISDIR
  box->response(Gtk::ResponseType::OK);
  EXPECT_TRUE(fs::is_directory(path));
  fs::remove(path);
}

TEST_F(ToolsTest, PreviewOpensTheViewsFileWithTheDefaultProgram) {
  std::string record = root_ + "/launched";
  ASSERT_NO_FATAL_FAILURE(RegisterViewer(record));

  // What is at the files' names in the program's folder is replaced, never
  // waited on (a FIFO) or written through (a link to a file of the user's).
  const std::string victim = root_ + "/victim";
  std::ofstream(victim) << "the user's own";
  fs::remove(window_->ForTests().TempFolder() + "/ExtractedSource.html");
  fs::remove(window_->ForTests().TempFolder() + "/ExtractedText.txt");
  ASSERT_EQ(mkfifo((window_->ForTests().TempFolder() + "/ExtractedSource.html").c_str(), 0600), 0);
  fs::create_symlink(victim, window_->ForTests().TempFolder() + "/ExtractedText.txt");

  struct Case {
    int view;
    const char* name;
  } cases[] = {{evSource, "ExtractedSource.html"}, {evText, "ExtractedText.txt"}};
  std::string expected_record;
  for (const Case& c : cases) {
    window_->ForTests().Tab(static_cast<std::size_t>(c.view)).set_active(true);
    window_->ForTests().memSource.SetText(std::string("shown in ") + c.name);
    Click(window_->ForTests().cmdPreview);
    std::string path = window_->ForTests().TempFolder() + "/" + c.name;
    expected_record += path + "\n";
    ASSERT_TRUE(WaitUntil([&] { return ReadAll(record) == expected_record; })) << ReadAll(record);
    EXPECT_EQ(ReadAll(path), std::string("shown in ") + c.name + "\r\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
  }
  EXPECT_EQ(ReadAll(victim), "the user's own");
  EXPECT_TRUE(test::VisibleMessageBoxes().empty());
}

// The working folder swapped for a link while the program runs: the source
// file and the views' files are still made in the folder that was checked,
// nothing reaches the link's target, and Preview opens nothing by a path that
// no longer leads to its file.
TEST_F(ToolsTest, TheWorkingFolderSwappedForALinkIsNotWrittenThrough) {
  std::string record = root_ + "/launched";
  ASSERT_NO_FATAL_FAILURE(RegisterViewer(record));
  server_.Serve("/page", {200, "text/html", "<html><body>the page</body></html>", "", false});
  const fs::path folder = window_->ForTests().TempFolder();
  const fs::path moved = folder.string() + ".moved";
  const fs::path elsewhere = root_ + "/elsewhere";
  fs::create_directories(elsewhere);
  fs::rename(folder, moved);
  fs::create_directory_symlink(elsewhere, folder);

  window_->ForTests().txtAddress.set_text(server_.Url("/page"));
  Click(window_->ForTests().ToolButtonGo);
  ASSERT_TRUE(WaitUntil([&] {
    return window_->ForTests().memSource.Text() == "<html><body>the page</body></html>";
  }));
  EXPECT_TRUE(fs::is_regular_file(moved / "VelliperTempFile.htm"));
  Click(window_->ForTests().cmdPreview);
  ASSERT_TRUE(WaitUntil([&] {
    return ReadAll(moved / "ExtractedSource.html") == "<html><body>the page</body></html>\r\n";
  }));
  EXPECT_TRUE(fs::is_empty(elsewhere));
  // The path leads elsewhere now: nothing is opened by it.
  test::RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(ReadAll(record), "");

  fs::remove(folder);
  fs::rename(moved, folder);
}

}  // namespace
}  // namespace velliper
