// Paths between the toolkit's strings and the file system.
//
// Every path that reaches the C library or FreeImage is converted here, by
// the toolkit's file-name conversion: on this platform that gives the UTF-8
// bytes that lie on disk whatever the locale (GTK's file dialog hands over
// names in the same conversion). The locale's own multibyte encoding must
// not be used for paths: under the C locale (terminals, services, minimal
// systems) it cannot hold a letter beyond ASCII, so "łąka.jpg" would not be
// found and "Straße.png" would be written under another name.
#pragma once

#include <string>

#include <wx/string.h>

// The bytes of path as the file system takes them; "" only for a path that
// the conversion cannot represent.
std::string FileSystemPath(const wxString& path);

// The toolkit string of a path given as the file system's bytes.
wxString PathFromFileSystem(const std::string& path);

// The extension of the path's last component (without the dot), with
// ASCII letters lower-cased: "photo.JPG" and "photo.Jpg" give "jpg". Empty
// when the name has no extension; a leading dot marks a hidden file, not an
// extension.
std::string LowerCaseExtension(const std::string& path);
