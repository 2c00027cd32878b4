#pragma once

#include <QImage>
#include <QWidget>

// The updater's reduced progress bar: no persisted properties; a frame, a light blue bar and the
// caption "<whole percent>% Please wait..." (99.9 shows 99) in the default control font.
class UpdaterProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit UpdaterProgressBar(QWidget* parent = nullptr);

    void Calculaterct(const QString& text);
    // Percentage; above 100 is stored as 100.
    double Value() const { return m_Value; }
    void setValue(double value);

    QString Caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawit();

    double m_Value = 0;
    double m_captionWidth = 0;
    double m_captionHeight = 0;
    QImage m_surface;
};
