// The web addresses the program opens. They are fixed by the build (the
// product's site comes from the build settings), all https, and never
// built from anything the user typed or a file holds.
#pragma once

#include <string_view>

#include "buildconfig.h"

constexpr char kProductWebAddress[] = QUENLOR_WEB_ADDRESS;
constexpr char kHomePageAddress[] = QUENLOR_WEB_ADDRESS;
constexpr char kVideoTutorialAddress[] = QUENLOR_WEB_ADDRESS "/tutorial";
constexpr char kFacebookPageAddress[] = QUENLOR_WEB_ADDRESS "/facebook";
constexpr char kGooglePlusPageAddress[] = QUENLOR_WEB_ADDRESS "/googleplus";
// "Contact us" leads to the product's site.
constexpr char kContactAddress[] = QUENLOR_WEB_ADDRESS;
// The maker's other programs, named in turn in the status bar.
constexpr char kOtherSoftwareAddressB[] = QUENLOR_WEB_ADDRESS "/software/photo-tools";
constexpr char kOtherSoftwareAddressC[] = QUENLOR_WEB_ADDRESS "/software/video-tools";

static_assert(std::string_view(QUENLOR_WEB_ADDRESS).substr(0, 8) == "https://",
              "the product's web address must be an https address");
