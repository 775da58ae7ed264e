// Qt WebEngine's sandbox is switched off only for a program running as
// root, and a choice already made in the environment stands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>

#include <optional>

#include "ui/map/map_view_loader.h"

namespace waybook {
namespace {

constexpr const char* kVariable = "QTWEBENGINE_DISABLE_SANDBOX";

// Restores the variable as the test found it.
class SavedVariable {
 public:
  SavedVariable() {
    if (qEnvironmentVariableIsSet(kVariable)) value_ = qgetenv(kVariable);
  }
  ~SavedVariable() {
    if (value_) {
      qputenv(kVariable, *value_);
    } else {
      qunsetenv(kVariable);
    }
  }

 private:
  std::optional<QByteArray> value_;
};

TEST(WebEngineSandbox, OffOnlyForRootUnlessAlreadyChosen) {
  SavedVariable saved;
  qunsetenv(kVariable);
  AllowWebEngineAsRoot();
  if (::geteuid() == 0) {
    EXPECT_EQ(qgetenv(kVariable), "1");
  } else {
    EXPECT_FALSE(qEnvironmentVariableIsSet(kVariable));
  }
  qputenv(kVariable, "0");
  AllowWebEngineAsRoot();
  EXPECT_EQ(qgetenv(kVariable), "0");
}

}  // namespace
}  // namespace waybook
