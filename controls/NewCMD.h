#pragma once

#include "controls/cmd.h"

// The coloured push button for a window's main actions: a cmd whose frame is one of ten skins
// (bitmap faces, normal, hover, pressed and disabled), stretched over the whole control, with its
// icon merged into the face so that a dark glyph on a light ground shows light on the skin.
// It has no grey disabled icon: PictureDisabled is neither made, drawn nor saved.
// Skins: 0 green, 1 red, 2 blue, 6 sky blue, 8 amber on white pages; 3, 4, 5, 7, 9 the same colours
// on the RGB(240,240,240) window colour.
class NewCMD : public cmd {
    Q_OBJECT
public:
    explicit NewCMD(QWidget* parent = nullptr);

    qint32 ButtonType() const { return m_ButtonType; }
    void setButtonType(qint32 value);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // The face bitmap for a skin and state (0 normal, 1 hover, 2 pressed); 0 when there is none.
    static int FaceResourceId(qint32 ButtonType, qint32 ButtonState, bool Enabled);

protected:
    void DrawPicture(const Picture& picture) override;
    void paintFrameForRedraw(qint32 borderColour) override;
    void paintFrameForTick(qint32 borderColour) override;
    Picture disabledIcon() const override { return PictureNormal(); }
    void MakeDisabledPicture() override {}
    void paintDownloadFrame(bool phase) override;

private:
    void DrawButtonFace();

    qint32 m_ButtonType = 0;
};
