// Writing files so that a failed write never costs the user a file.
//
// Every function here writes into a new temporary file in the target's own
// folder and renames it over the target only after the whole write has
// succeeded and reached the disk (fsync). On any failure the temporary file
// is removed and the previous file, if any, is left exactly as it was. The
// rename is atomic on one file system, so a reader sees either the old file
// or the complete new one, never a mixture.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Creates a temporary file next to target and calls writer with its path.
// The temporary name keeps target's extension, since image writers choose
// the format from the name. writer must return true only when it wrote the
// whole file and saw no error; an exception from it counts as a failure. A
// symbolic link as target is followed: the file it points to is replaced
// and the link stays. The new file gets the permissions of the file it
// replaces, or the usual ones (umask) for a new file. Returns false, with
// the previous file untouched and no temporary left, when the temporary
// file cannot be made, writer fails, or syncing or renaming fails; errno
// then holds the cause where a system call failed (a full disk: ENOSPC).
bool WriteFileAtomically(const std::string& target,
                         const std::function<bool(const std::string& tempPath)>& writer);

// Writes size bytes as the complete new content of target (see above).
bool WriteBytesAtomically(const std::string& target, const void* data, std::size_t size);

// Writes text as the complete new content of target (see above).
bool WriteTextFileAtomically(const std::string& target, const std::string& text);

// Why a write of target (see above) would fail before its first byte,
// found without leaving anything behind: 0 when its temporary file can be
// made and target may be replaced, else an errno value: ENOENT or ENOTDIR
// when the folder is missing or is no folder, EISDIR when target is a
// folder, EEXIST when it is another file that is never replaced (a device,
// a FIFO), EACCES, EROFS and the like when the folder takes no new file. A
// full disk shows only in the write itself.
int AtomicWriteObstacle(const std::string& target);

// For a process that ends right after, on an interruption: removes the
// temporary files of the writes in progress, so that none outlives the
// process, and makes every later write wait for ever before its temporary
// file exists. A previous file stays as it was, unless its replacement had
// already been renamed into place. It takes a lock, so it must run on a
// thread of its own (one that waits for the signals), never in a signal
// handler. Each copy of this file layer, in the program or in a module it
// loads, has writes of its own to abandon.
void AbandonWritesInProgress();
