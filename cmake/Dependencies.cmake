# Every library the project uses, as Debian 12 packages them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)

set(wxWidgets_USE_UNICODE ON)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base core adv aui html)

# videoio opens cameras; imgcodecs only lets the tests write the image
# sequences that stand in for a camera.
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc photo videoio imgcodecs)

# The desktop's event sounds (the shutter of the camera dialog) through
# libcanberra; ALSA only to keep its messages about a missing sound card out
# of the user's terminal.
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)

# Which faces the system's fonts have: the main window's light texts keep
# the normal weight where the lightest face is too thin to read.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY freeimage REQUIRED)
add_library(FreeImage::FreeImage UNKNOWN IMPORTED)
set_target_properties(FreeImage::FreeImage PROPERTIES
  IMPORTED_LOCATION ${FREEIMAGE_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FREEIMAGE_INCLUDE_DIR})

# libjpeg-turbo, the JPEG codec that FreeImage itself uses: JPEG files are
# decoded and encoded with it directly, with FreeImage's settings
# (src/imagefiles/jpegcodec.h).
find_package(JPEG REQUIRED)

# libtiff, which FreeImage writes TIFF files with: the command-line tool
# silences its messages.
find_package(TIFF REQUIRED)

find_path(CIMG_INCLUDE_DIR CImg.h REQUIRED)
add_library(CImg::CImg INTERFACE IMPORTED)
set_target_properties(CImg::CImg PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CIMG_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS "cimg_display=0;cimg_use_openmp=0")

find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
# OpenCL headers only: the runtime is opened with dlopen, never linked.
find_path(OPENCL_INCLUDE_DIR CL/cl.h REQUIRED)

find_package(GTest REQUIRED)
# zlib, for tests that write deflate streams larger than they could hold in
# memory.
find_package(ZLIB REQUIRED)
if(QUENLOR_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# wxWidgets split into the part that needs no display (wxImage, threads,
# strings) and the window part.
add_library(wx_headless INTERFACE)
target_include_directories(wx_headless SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx_headless INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(wx_headless INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(wx_headless INTERFACE ${wxWidgets_LIBRARIES})
