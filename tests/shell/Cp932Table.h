// The table of code page 932 the tests carry (cp932-table.txt, built into the test): "E unit
// bytes" for each character the code page writes, "D bytes unit" for each one- or two-byte
// sequence it reads.
#pragma once

#include <QByteArray>
#include <QHash>

struct Cp932Table
{
    QHash<char16_t, QByteArray> encode;
    QHash<QByteArray, char16_t> decode;

    static const Cp932Table &instance();
};
