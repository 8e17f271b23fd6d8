// The start-up's system helpers: the administrator check and opening files.
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "app/systemhelpers.h"
#include "support/childprocess.h"
#include "support/runprocess.h"

namespace {

// What a child reports of its account, as bits of its status.
constexpr int kAdministrator = 1;  // IsUserAdministrator said yes
constexpr int kByTheRule = 2;      // the rule says yes for what `id` shows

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

// The process's own account against what `id` says of it: the answer
// follows the rule for the user and the groups that `id -Gn` names. Asked
// of this process and of a child that gives up root, so that a run as root
// (as on CI) sees both answers: yes for root, no for nobody.
TEST(AdministratorAccount, TheProcessesOwnAccountAsIdSeesIt) {
  for (const bool giveUpRoot : {false, true}) {
    SCOPED_TRACE(giveUpRoot ? "a child that gave up root" : "this process");
    const testsupport::ChildReport report = testsupport::RunInChild([&](testsupport::ChildReport& out) {
      if (giveUpRoot && !testsupport::BecomeUnprivileged(out)) return;
      const testsupport::ProcessResult id = testsupport::RunProcess("id", {"-Gn"});
      if (id.exitCode != 0) {
        out.status = -4;
        std::snprintf(out.text, sizeof out.text, "id -Gn: %s%s", id.failure.c_str(), id.output.c_str());
        return;
      }
      std::istringstream words(id.output);
      const std::vector<std::string> groups{std::istream_iterator<std::string>(words), {}};
      const bool byTheRule = IsAdministratorAccount(geteuid(), groups);
      out.status = (IsUserAdministrator() ? kAdministrator : 0) | (byTheRule ? kByTheRule : 0);
      std::snprintf(out.text, sizeof out.text, "user %u, groups %s", unsigned(geteuid()),
                    id.output.c_str());
    });
    ASSERT_GE(report.status, 0) << report.text;
    const bool administrator = (report.status & kAdministrator) != 0;
    EXPECT_EQ(administrator, (report.status & kByTheRule) != 0) << report.text;
    if (geteuid() == 0) {
      EXPECT_EQ(administrator, !giveUpRoot) << report.text;
    }
  }
}

TEST(OpenWithShell, RefusesAnEmptyTargetAndAMissingFile) {
  EXPECT_FALSE(OpenWithShell(wxString()));
  EXPECT_FALSE(OpenWithShell("/nonexistent/quenlor/no-such-file.png"));
  EXPECT_FALSE(OpenWithShell("relative-file-that-does-not-exist.jpg"));
}

}  // namespace
