// The one place that includes FreeImage.h.
//
// On Linux FreeImage.h defines _WINDOWS_ when it declares its own Windows
// types, and wxWidgets headers included afterwards take that as a sign that
// <windows.h> is present. Undefining it here keeps both usable together.
#pragma once

#include <FreeImage.h>

#ifdef _WINDOWS_
#undef _WINDOWS_
#endif
