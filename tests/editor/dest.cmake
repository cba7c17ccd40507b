# The destinations page.
cv7f_add_test(test_editor_destpage GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DestinationsPageTest.cpp
  LIBS cv7f_editor_gui)
