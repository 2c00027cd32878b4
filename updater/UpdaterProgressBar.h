#pragma once

#include <QImage>
#include <QWidget>

// The updater's reduced progress bar: no persisted properties; a rounded frame, a light blue bar and
// the caption "<whole percent>% Please wait..." (99.9 shows 99). It needs Qt Widgets only, so the
// updater stays free of the browser that the other controls bring.
class UpdaterProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit UpdaterProgressBar(QWidget* parent = nullptr);

    // Percentage; above 100 is stored as 100, not a number as 0.
    double Value() const { return m_Value; }
    void setValue(double value);

    QString Caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_Value = 0;
};
