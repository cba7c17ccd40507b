/*
 * Holds the state the pages share and fills G_Settings from the character kinds of DEFAULT.CFG,
 * each function under a FormFill guard.
 */
#include "EditorState.h"

#include "CharKinds.h"
#include "DeviceSettings.h"
#include "RecordNormalization.h"
#include "SysLog.h"

bool blnFormReady = false;
qint16 intLastTab = 1;
QStringList G_CharKindNames;

bool LoadCharKinds()
{
    FormFill fill;
    const CharKindTable kinds = CharKindTable::loadDefault();
    G_CharKindNames = kinds.names();
    ApplyCharKind(G_Settings, kinds, kUsedCharKind);
    // Names are indexed by kind, so kind 3 needs at least four of them. The kind has been applied
    // by now either way.
    if (G_CharKindNames.size() > kUsedCharKind)
        return true;
    LogError(0,
             QStringLiteral("DEFAULT.CFG の文字数制限に文字種 %1 がありません").arg(kUsedCharKind),
             QStringLiteral("LoadCharKinds()"), 0);
    return false;
}

void ApplyCharKind(qint16 n)
{
    FormFill fill;
    ApplyCharKind(G_Settings, CharKindTable::loadDefault(), n);
}

void ShowMessageTexts()
{
    FormFill fill;
    NormalizeMessageTexts(G_Settings, CharKindTable::loadDefault());
}
