// The record of one OpenCL device found by a device listing.
#pragma once

#include <string>

class OpenCLDeviceInfo {
 public:
  // Copies both texts and takes the next device id of the current listing.
  OpenCLDeviceInfo(const char* name, const char* version, int computeUnits);

  const std::string& GetName() const { return name; }
  const std::string& GetVersion() const { return version; }
  int GetComputeUnits() const { return computeUnits; }
  int GetId() const { return id; }

  // Starts the ids of a new listing at 0.
  static void ResetIdCounter();

 private:
  int computeUnits;
  std::string name;
  std::string version;
  int id;

  // Ids run 0, 1, 2 ... within one listing. Only the listing, on the GUI
  // thread, creates records.
  static int nextId;
};
