# Options page, the transfer command's checks, and the character kinds the main window offers.
set(opts_fixture ${CMAKE_SOURCE_DIR}/tests/record/OptsFixture.cpp)

cv7f_add_test(test_editor_opts SOURCES
  ${opts_fixture}
  ${CMAKE_CURRENT_LIST_DIR}/EditorStateTest.cpp
  LIBS cv7f_editor)
target_include_directories(test_editor_opts PRIVATE ${CMAKE_SOURCE_DIR}/tests/record)

cv7f_add_test(test_editor_opts_gui GUI SOURCES
  ${opts_fixture}
  ${CMAKE_CURRENT_LIST_DIR}/OptionsPageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransferCommandTest.cpp
  LIBS cv7f_editor_gui)
target_include_directories(test_editor_opts_gui PRIVATE ${CMAKE_SOURCE_DIR}/tests/record)
