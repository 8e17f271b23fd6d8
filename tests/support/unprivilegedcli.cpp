/*
 * Copies the built tool, its module and the suppression files named in sanitizer options into one
 * temporary folder, once per object. Each Run then starts a child that sets the adjusted
 * environment, gives up its privileges and only then runs the copied tool. The child hands its
 * outcome back through the ChildReport.
 */
#include "support/unprivilegedcli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "cli/toolkitondemand.h"
#include "support/runprocess.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// The mode is set explicitly because copy_file carries over the source's permissions, which may
// shut others out.
void CopyOpenToAll(const fs::path& from, const std::string& to, fs::perms mode) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (!error) fs::permissions(to, mode, error);
  if (error) ADD_FAILURE() << "cannot copy " << from << " to " << to << ": " << error.message();
}

// A sanitizer's options with each file they name (suppressions) replaced
// by a copy in folder that everyone may read.
std::string WithFilesCopied(const std::string& options, const TempDir& folder, const std::string& prefix) {
  std::istringstream entries(options);
  std::string entry, result;
  for (int index = 0; std::getline(entries, entry, ':'); ++index) {
    const std::string key = "suppressions=";
    if (entry.rfind(key, 0) == 0) {
      // Prefix and entry position keep the copies apart: with prefix LSAN_OPTIONS, a suppressions
      // entry in second place becomes LSAN_OPTIONS1.supp.
      const std::string copy = folder.File(prefix + std::to_string(index) + ".supp");
      CopyOpenToAll(entry.substr(key.size()), copy, fs::perms(0644));
      entry = key + copy;
    }
    result += (result.empty() ? "" : ":") + entry;
  }
  return result;
}

}  // namespace

// copies_ is declared before tool_, so the folder exists when its path is used here.
UnprivilegedCli::UnprivilegedCli() : tool_(copies_.File("quenlor-cli")) {
  const fs::perms openToAll = fs::perms(0755);
  std::error_code error;
  // mkdtemp creates the folder for its owner alone.
  fs::permissions(copies_.path(), openToAll, error);
  const fs::path built(QUENLOR_CLI_PATH);
  CopyOpenToAll(built, tool_, openToAll);
  CopyOpenToAll(built.parent_path() / kToolkitModuleName, copies_.File(kToolkitModuleName), openToAll);
  for (const char* variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* options = std::getenv(variable)) {
      environment_.emplace_back(variable, WithFilesCopied(options, copies_, variable));
    }
  }
}

ChildReport UnprivilegedCli::Run(const std::vector<std::string>& arguments) const {
  return RunInChild([&](ChildReport& report) {
    for (const auto& [variable, value] : environment_) setenv(variable.c_str(), value.c_str(), 1);
    if (chdir("/") != 0 || !BecomeUnprivileged(report)) return;
    // Checked after the privileges are gone, so the answer holds for the user who will run the
    // tool.
    if (access(tool_.c_str(), X_OK) != 0) {
      std::snprintf(report.text, sizeof report.text,
                    "without privileges %s cannot be run (%s): TMPDIR must be open to others", tool_.c_str(),
                    std::strerror(errno));
      report.status = -3;
      return;
    }
    const ProcessResult run = RunProcess(tool_, arguments);
    report.status = run.exitCode;
    // The "%s" keeps percent signs in the output literal; output longer than the text buffer is
    // cut.
    std::snprintf(report.text, sizeof report.text, "%s", run.output.c_str());
  });
}

}  // namespace testsupport
