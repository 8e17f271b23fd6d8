/*
 * Opens targets on the desktop and decides whether the process has administrator rights. The
 * rights check gathers the process's group names from the system and leaves the verdict to
 * IsAdministratorAccount, which makes no system calls.
 */
#include "app/systemhelpers.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>

#include <wx/filename.h>
#include <wx/string.h>
#include <wx/utils.h>

namespace {

bool IsWebAddress(const wxString& target) {
  return target.StartsWith("https://") || target.StartsWith("http://") ||
         target.StartsWith("mailto:");
}

// An unknown group or failed lookup gives an empty name, which matches no administrator group. The
// entry's strings live in buffer, so the name is copied out before returning.
std::string GroupName(gid_t group) {
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group* found = nullptr;
  if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::string();
  }
  return found->gr_name;
}

}  // namespace

bool OpenWithShell(const wxString& target) {
  if (target.empty()) {
    return false;
  }
  if (IsWebAddress(target)) {
    return wxLaunchDefaultBrowser(target);
  }
  if (!wxFileName::Exists(target)) {
    return false;
  }
  return wxLaunchDefaultApplication(target);
}

bool IsAdministratorAccount(uid_t effectiveUser, const std::vector<std::string>& groupNames) {
  if (effectiveUser == 0) {
    return true;
  }
  static const char* const kAdministratorGroups[] = {"sudo", "wheel", "admin"};
  return std::any_of(groupNames.begin(), groupNames.end(), [](const std::string& name) {
    return std::find(std::begin(kAdministratorGroups), std::end(kAdministratorGroups), name) !=
           std::end(kAdministratorGroups);
  });
}

bool IsUserAdministrator() {
  std::vector<gid_t> groups;
  // A size of 0 asks only for the number of groups.
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    groups.resize(static_cast<std::size_t>(count));
    const int filled = getgroups(count, groups.data());
    groups.resize(filled > 0 ? static_cast<std::size_t>(filled) : 0);
  }
  // POSIX lets getgroups leave out the effective group, so it is added; a duplicate is harmless.
  groups.push_back(getegid());
  std::vector<std::string> names;
  for (gid_t group : groups) {
    names.push_back(GroupName(group));
  }
  return IsAdministratorAccount(geteuid(), names);
}
