# Helpers shared by the project's CMake files.

# Code that differs between the systems sits behind one seam per concern, in files named for the
# system: NAME_posix.cpp on Linux, NAME_win32.cpp on Windows. A library lists NAME_${CV7F_PLATFORM}.cpp.
if(WIN32)
  set(CV7F_PLATFORM win32)
  set(CV7F_SERIAL_QT)
else()
  set(CV7F_PLATFORM posix)
  set(CV7F_SERIAL_QT SerialPort)
endif()

# cv7f_add_library(NAME [QT Core Widgets SerialPort ...] [LIBS ...] SOURCES ...)
# Builds a static library from the sources listed; its folder is its public include folder, so a
# library sees the headers of the libraries it links and of no others.
function(cv7f_add_library name)
  cmake_parse_arguments(L "" "" "QT;LIBS;SOURCES" ${ARGN})
  if(NOT L_SOURCES)
    message(FATAL_ERROR "cv7f_add_library(${name}): list its SOURCES")
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set(qtlibs)
  foreach(q ${L_QT})
    list(APPEND qtlibs Qt6::${q})
  endforeach()
  target_link_libraries(${name} PUBLIC ${qtlibs} ${L_LIBS})
endfunction()

# cv7f_add_test(NAME [GUI] [TIMEOUT S] [SHARDS N] SOURCES ... LIBS ...)
# A GoogleTest executable registered with ctest. GUI tests get a QApplication on the
# offscreen platform, the others a QCoreApplication. With SHARDS, ctest runs the executable as N
# entries (NAME_1of2, ...), each running its share of the tests (GoogleTest's sharding), so that
# a long executable runs on several cores.
function(cv7f_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} cv7f_testsupport_gui)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} cv7f_testsupport)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=Asia/Tokyo")
  if(NOT T_SHARDS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(entry ${name}_${number}of${T_SHARDS})
    add_test(NAME ${entry} COMMAND ${name})
    set_tests_properties(${entry} PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
