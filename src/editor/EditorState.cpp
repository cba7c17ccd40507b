#include "EditorState.h"

bool blnFormReady = false;
qint16 intLastTab = 1;
