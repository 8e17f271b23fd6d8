# Turns every kernels/*.cl file into a C++ character array named after the
# file (median_smooth_kernel.cl -> median_smooth_kernel_source), so that the
# program carries its OpenCL C texts without reading files at run time.
# Usage: cmake -DKERNEL_DIR=<dir> -DOUTPUT=<file.cpp> -P embedkernels.cmake
file(GLOB kernels ${KERNEL_DIR}/*.cl)
list(SORT kernels)
set(text "// Generated from src/gpu/kernels/*.cl at build time. Do not edit.\n")
string(APPEND text "#include \"gpu/kernelsources.h\"\n\nnamespace embeddedkernels {\n")
foreach(kernel ${kernels})
  get_filename_component(name ${kernel} NAME_WE)
  file(READ ${kernel} body)
  string(FIND "${body}" ")qlrcl\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${kernel} contains the raw-string delimiter )qlrcl\"")
  endif()
  string(APPEND text "\nextern const char ${name}_source[] = R\"qlrcl(${body})qlrcl\";\n")
endforeach()
string(APPEND text "\n}  // namespace embeddedkernels\n")
file(WRITE ${OUTPUT} "${text}")
