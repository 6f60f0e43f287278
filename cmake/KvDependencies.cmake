# Every outside dependency, found once for all targets.

find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network OpenGL Concurrent Xml Test)
# Qt's test module records the build folder in every test source; no test looks data
# up through it, and it would keep two checkouts from sharing compiled objects.
get_target_property(kv_qt_test_defs Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER kv_qt_test_defs EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR")
set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${kv_qt_test_defs}")
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GIF REQUIRED)
find_package(PNG REQUIRED)
find_package(QuaZip-Qt5 REQUIRED)
find_package(SFML 2.5 REQUIRED COMPONENTS audio system)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis vorbisenc vorbisfile ogg)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

if(KV_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
