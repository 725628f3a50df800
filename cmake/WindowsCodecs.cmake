# Static Windows builds of the libraries Debian's JUCE takes from outside: zlib from MinGW-w64's
# package, libpng and libjpeg from scripts/build-windows.sh. Static only, so the module carries
# them and never mixes a static library with an import library.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(codecs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
# FLAC and Ogg Vorbis are not cross-built; the product reads and writes no audio files.
target_compile_definitions(codecs INTERFACE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
