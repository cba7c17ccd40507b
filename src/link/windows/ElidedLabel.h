// A one-line label for a text that may be longer than the window is wide (a device's path): it
// shows as much as fits, with "…" in the middle, and the whole text as its tool tip.
#pragma once

#include <QLabel>

class ElidedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // The whole text; what is drawn is cut to the label's width.
    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    int lineHeight() const;

    QString m_fullText;
};
