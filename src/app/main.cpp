// The desktop program's entry: the toolkit creates the application object.
#include "app/quenlorapp.h"

wxIMPLEMENT_APP(QuenlorApp);
