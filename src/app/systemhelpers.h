// Two small system helpers of start-up.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

class wxString;

// Opens a file or a web address with the desktop's default application
// (the default browser for an address). The target is handed over as one
// argument, never through a shell. False when the target is empty, names
// no existing file and is no web address, or nothing could be started.
bool OpenWithShell(const wxString& target);

// Whether the process runs with administrator rights: as root, or as a
// member of one of the groups that administer the system ("sudo", "wheel",
// "admin").
bool IsUserAdministrator();

// The rule behind IsUserAdministrator, for an effective user id and the
// names of the groups the process belongs to.
bool IsAdministratorAccount(uid_t effectiveUser, const std::vector<std::string>& groupNames);
