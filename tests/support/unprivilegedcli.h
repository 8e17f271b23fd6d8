// quenlor-cli run by a user without privileges, for the checks that file
// permissions decide.
//
// Permissions do not stop root, and CI runs as root: there the child gives
// up root (to nobody) first, so the check is the same everywhere. nobody
// may not reach this build's tool at all (a checkout in root's home or in a
// mktemp -d folder is closed to others), so the tool and its module run
// from copies in a temporary folder that everyone may enter.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/childprocess.h"
#include "support/testsupport.h"

namespace testsupport {

class UnprivilegedCli {
 public:
  UnprivilegedCli();

  // Runs the copy with arguments (absolute paths: it runs in "/", since the
  // runner's folder may be closed to others too) in a child without
  // privileges; status is the tool's exit code, text its output. Status -3
  // when nobody cannot run the copy (a TMPDIR closed to others).
  ChildReport Run(const std::vector<std::string>& arguments) const;

 private:
  TempDir copies_;
  std::string tool_;
  // Sanitizer options that name a file, pointed at a copy of it.
  std::vector<std::pair<std::string, std::string>> environment_;
};

}  // namespace testsupport
