// A manual page (man(7) roff) read as a test reads it: one section's lines, the text of the tags
// of its tagged paragraphs as the reader sees them, and the command-line options a text names.
#pragma once

#include <QString>
#include <QStringList>

namespace manpage {

// The lines between ".SH name" and the next ".SH" (a quoted name as in `.SH "EXIT STATUS"`);
// empty when the page has no such section.
QStringList section(const QString &page, const QString &name);

// A line as it reads on the screen: a font macro's arguments joined as the macro joins them
// (.BR, .BI, ... alternate fonts without a space; .B and .I keep theirs), the escapes for a
// minus, a space and a font change undone. Other lines keep their text, with the same escapes undone.
QString rendered(const QString &line);

// The tag of every tagged paragraph (.TP) among the lines, rendered.
QStringList tags(const QStringList &lines);

// The options (-x, --name) a text names, each once, in the order they first appear: a word that
// begins with one or two hyphens and a letter, not part of a longer word ("cv7f-tool", "by-id").
QStringList optionsNamed(const QString &text);

} // namespace manpage
