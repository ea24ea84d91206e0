// The main of tests that open windows: a fresh home for the browsing data and
// the toolkit initialised the way the program initialises it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);

  char home_template[] = "/tmp/velliper-test-XXXXXX";
  if (mkdtemp(home_template) == nullptr) return 2;
  std::string home = home_template;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);

  gtk_init();
  Gtk::init_gtkmm_internals();
  int status = RUN_ALL_TESTS();

  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return status;
}
