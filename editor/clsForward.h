#pragma once

#include <QString>

// The mouse-up handler of one picture or media marker of a read-only card back: it holds the element's
// outer HTML from the binding and plays the marker it stands for, unless the window in front is editing
// its card. A picture names no file, so nothing plays for it.
class clsForward {
public:
    clsForward() = default;

    // Stores the element's outer HTML and arms the object.
    void Set_Destination(const QString& InHTMLEle);
    // The mouse-up on the bound element.
    void My_Default_Method();

    bool armed() const { return Armed; }
    const QString& elementHtml() const { return ElementHtml; }

private:
    QString ElementHtml;
    bool Armed = false;
};
