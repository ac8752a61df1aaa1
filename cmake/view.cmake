# The desktop view (platform/qt), the four programs and the view tests.
# Included from the top level after find_package(Qt6 ...) and resources/.

# Keeping a window out of the taskbar needs X11 calls Qt does not offer.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(DK_XCB IMPORTED_TARGET xcb)
endif()

# Our default sound, for a wave file that cannot be played.
set(DK_SOUNDS_QRC "${CMAKE_CURRENT_BINARY_DIR}/dk_sounds.qrc")
file(CONFIGURE OUTPUT "${DK_SOUNDS_QRC}" CONTENT
  "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/sounds\">\n    <file alias=\"default.wav\">${DK_DEFAULT_WAV}</file>\n  </qresource>\n</RCC>\n")
qt_add_resources(DK_VIEW_RESOURCES "${DK_PICTURES_QRC}" "${DK_SOUNDS_QRC}")

add_library(dk_view STATIC
  platform/qt/application.cpp
  platform/qt/fonts.cpp
  platform/qt/keys.cpp
  platform/qt/resources.cpp
  platform/qt/scene.cpp
  platform/qt/sound.cpp
  platform/qt/view.cpp
  platform/qt/wave.cpp
  platform/qt/window_view.cpp
  ${DK_VIEW_RESOURCES})
target_link_libraries(dk_view PUBLIC dk_platform Qt6::Widgets Qt6::Multimedia)
if(DK_XCB_FOUND)
  target_link_libraries(dk_view PRIVATE PkgConfig::DK_XCB)
  target_compile_definitions(dk_view PRIVATE DK_HAVE_XCB=1)
endif()
# The pictures and sounds in the resource files are made at build time.
add_dependencies(dk_view game_resources)

# The game reads its wave files from its own folder.
set(DK_BIN_WAVES)
foreach(wave IN LISTS DK_WAVE_FILES)
  get_filename_component(name "${wave}" NAME)
  list(APPEND DK_BIN_WAVES "${CMAKE_BINARY_DIR}/bin/${name}")
endforeach()
add_custom_command(
  OUTPUT ${DK_BIN_WAVES}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/bin"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${DK_WAVE_FILES} "${CMAKE_BINARY_DIR}/bin"
  DEPENDS ${DK_WAVE_FILES} game_resources
  COMMENT "Placing the wave files beside the programs"
  VERBATIM)
add_custom_target(dk_waves ALL DEPENDS ${DK_BIN_WAVES})

# The four programs: target, edition, file name, desktop entry, and what the
# desktop entry says of it. The install reads the same list.
set(DK_PROGRAMS
  "dk_single|Single|Drevon-Kaltis Single|drevon-kaltis-single|Tank duel against the computer"
  "dk_two1|DrevonKaltis1|Drevon Kaltis|drevon-kaltis-1|Tank duel for two players at one keyboard"
  "dk_two2|DrevonKaltis2|DrevonKaltis|drevon-kaltis-2|Tank duel for two players at one keyboard"
  "dk_two3|DrevonKaltis3|Drevon-Kaltis|drevon-kaltis-3|Tank duel for two players at one keyboard")
foreach(program IN LISTS DK_PROGRAMS)
  string(REPLACE "|" ";" program "${program}")
  list(GET program 0 target)
  list(GET program 1 edition)
  list(GET program 2 file_name)
  add_executable(${target} WIN32 editions/main.cpp)
  target_compile_definitions(${target} PRIVATE DK_EDITION=${edition})
  target_link_libraries(${target} PRIVATE dk_game dk_view)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${file_name}")
  add_dependencies(${target} dk_waves)
  if(WIN32)
    # The version record and icon where Windows looks for them.
    set(DK_PROGRAM "${file_name}")
    configure_file("${CMAKE_SOURCE_DIR}/cmake/version.rc.in"
      "${CMAKE_BINARY_DIR}/version/${target}.rc" @ONLY)
    target_sources(${target} PRIVATE "${CMAKE_BINARY_DIR}/version/${target}.rc")
  endif()
endforeach()

# View tests: Qt without a display.
if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  find_package(GTest REQUIRED)
  add_executable(view_tests tests/view_test.cpp)
  target_link_libraries(view_tests PRIVATE dk_game dk_view Qt6::Test GTest::gtest)
  add_test(NAME view_tests COMMAND view_tests)
  set_tests_properties(view_tests PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${DK_TEST_ENVIRONMENT}"
    LABELS view
    TIMEOUT 240)
  # The sound layer: its feed read without a device, and a PulseAudio server
  # of the test's own where pulseaudio is installed.
  add_executable(sound_tests tests/sound_test.cpp)
  target_link_libraries(sound_tests PRIVATE dk_view GTest::gtest)
  # One process a test: each server test starts and kills a server of its
  # own, and Qt's audio keeps what it learnt of a server for the process's
  # life. They need no display: the sound runs on a core application.
  set(DK_SOUND_TEST_PROPERTIES LABELS view TIMEOUT 240)
  if(DK_TEST_ENVIRONMENT)
    list(APPEND DK_SOUND_TEST_PROPERTIES ENVIRONMENT "${DK_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(sound_tests DISCOVERY_MODE PRE_TEST PROPERTIES ${DK_SOUND_TEST_PROPERTIES})
endif()
