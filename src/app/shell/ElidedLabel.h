#pragma once
// A label for a name of any length (a dataset named after the text filter and every option it ran with): it
// shows the name on one line, cut with an ellipsis where the label is narrower, and whole in its tip. The
// label asks its layout for the room of a few letters only, so that a long name never widens the column it
// sits in and squeezes the tables beside it.

#include <QLabel>

namespace norvatek {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The name to show; text() is what the label shows of it.
    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    QSize hintFor(int letters) const;

    QString m_fullText;
};

}  // namespace norvatek
