/*
 * Tries the installed German locale first and, if that fails, compiles one into a temporary
 * folder, points LOCPATH there and tries again. Success is judged by formatting a number, not by
 * setlocale alone. The compiled copy is shared by later objects, while LOCPATH and the locale are
 * reset as each object ends.
 */
#include "comma_locale.h"

#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace waybook::test {
namespace {

bool DecimalPointIsComma() {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  return std::string(text) == "1,5";
}

// A de_DE.UTF-8 locale compiled from the system's locale sources.
class CompiledLocale {
 public:
  CompiledLocale() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "waybook-locale-XXXXXX").string();
    // mkdtemp writes the real name over the X's, so the pattern must be a modifiable string.
    if (!::mkdtemp(pattern.data())) {
      error_ = "cannot create a temporary folder for a compiled locale";
      return;
    }
    dir_ = pattern;
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + dir_ + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      error_ = "no de_DE.UTF-8 locale installed and localedef could not compile one";
    }
  }
  ~CompiledLocale() {
    std::error_code error;
    // The folder name is empty if none was created; the error code keeps remove_all from throwing
    // out of a destructor.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, error);
  }
  CompiledLocale(const CompiledLocale&) = delete;
  CompiledLocale& operator=(const CompiledLocale&) = delete;
  const std::string& Dir() const { return dir_; }
  const std::string& Error() const { return error_; }

 private:
  std::string dir_;
  std::string error_;
};

}  // namespace

CommaLocale::CommaLocale() {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") && DecimalPointIsComma()) {
    active_ = true;
    return;
  }
  // Built on first need only, so a failed compilation is remembered and not tried again.
  static const CompiledLocale compiled;
  if (!compiled.Error().empty()) {
    reason_ = compiled.Error();
    return;
  }
  ::setenv("LOCPATH", compiled.Dir().c_str(), 1);
  active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") && DecimalPointIsComma();
  if (!active_) reason_ = "the compiled de_DE.UTF-8 locale could not be set";
}

CommaLocale::~CommaLocale() {
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");
}

}  // namespace waybook::test
