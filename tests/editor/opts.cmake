# Options page, message texts and character kinds, checks before a transfer.
cv7f_add_test(test_editor_opts SOURCES
  OptsFixture.cpp OptsFixture.h
  CharKindsTest.cpp
  OptionsRulesTest.cpp
  RecordNormalizationTest.cpp
  ValidationTest.cpp
  LIBS cv7f_editor)

cv7f_add_test(test_editor_opts_gui GUI SOURCES
  OptionsPageTest.cpp
  TransferCommandTest.cpp
  LIBS cv7f_editor_gui)
