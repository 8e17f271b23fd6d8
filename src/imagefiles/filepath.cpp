/*
 * Converts paths between the toolkit's strings and file-system bytes, and finds a path's extension
 * in lower case.
 */
#include "imagefiles/filepath.h"

std::string FileSystemPath(const wxString& path) {
  const wxCharBuffer bytes = path.fn_str();
  return bytes.data() != nullptr ? std::string(bytes.data()) : std::string();
}

wxString PathFromFileSystem(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }

std::string LowerCaseExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot in a directory's name, or one that begins the file's name, starts no extension: "a.b/c"
  // and ".png" both give an empty string.
  if (dot == std::string::npos || dot <= nameStart) return std::string();
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}
