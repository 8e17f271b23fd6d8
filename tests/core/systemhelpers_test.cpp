// The start-up's system helpers: the administrator check and opening files.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "app/systemhelpers.h"

namespace {

TEST(AdministratorAccount, RootOrAnAdministeringGroup) {
  struct Case {
    uid_t user;
    std::vector<std::string> groups;
    bool administrator;
  };
  const Case cases[] = {
      {0, {}, true},
      {0, {"users"}, true},
      {1000, {"users", "sudo"}, true},
      {1000, {"wheel"}, true},
      {1000, {"admin", "audio"}, true},
      {1000, {"users", "audio", "adm", "sudoers", ""}, false},
      {1000, {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAdministratorAccount(c.user, c.groups), c.administrator)
        << "user " << c.user << ", " << c.groups.size() << " groups";
  }
}

TEST(AdministratorAccount, TheProcessRunningAsRootIsAnAdministrator) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "not running as root";
  }
  EXPECT_TRUE(IsUserAdministrator());
}

TEST(OpenWithShell, RefusesAnEmptyTargetAndAMissingFile) {
  EXPECT_FALSE(OpenWithShell(wxString()));
  EXPECT_FALSE(OpenWithShell("/nonexistent/quenlor/no-such-file.png"));
  EXPECT_FALSE(OpenWithShell("relative-file-that-does-not-exist.jpg"));
}

}  // namespace
