// The application object: start-up of the desktop program.
#pragma once

#include <wx/app.h>

class QuenlorApp : public wxApp {
 public:
  bool OnInit() override;
};
