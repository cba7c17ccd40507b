// The Japanese texts of the Win32 error codes the program can report.
#include "Win32Errors.h"

#include <QHash>

namespace {

struct Row
{
    qint32 code;
    const char16_t *text;
};

const Row kRows[] = {
    {1, u"関数が正しくありません。"},
    {2, u"システムは指定されたファイルを見つけることができません。"},
    {5, u"アクセスは拒否されました。"},
    {6, u"内部ファイル識別子が正しくありません。"},
    {31, u"システムにアタッチしているデバイスが機能していません。"},
    {87, u"パラメータが正しくありません。"},
    {996, u"重複I/Oイベントがシグナル状態ではありません。"},
    {997, u"重複I/O操作が進行中です。"},
    {1117, u"I/Oデバイス エラーのため要求を実行できませんでした。"},
    {1121, u"シリアルI/Oのタイムアウトです。"},
};

const QHash<qint32, QString> &table()
{
    static const QHash<qint32, QString> t = [] {
        QHash<qint32, QString> h;
        for (const Row &row : kRows)
            h.insert(row.code, QString::fromUtf16(row.text));
        return h;
    }();
    return t;
}

} // namespace

QString Win32ErrorText(qint32 code)
{
    return table().value(code);
}

int Win32ErrorTableSize()
{
    return static_cast<int>(table().size());
}
