# Tests of the main window, its file commands and the binding between record and pages.
cv7f_add_test(test_editor_main GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frmCV7FTest.cpp
  LIBS cv7f_editor_gui)
