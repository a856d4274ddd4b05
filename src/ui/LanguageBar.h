#pragma once

#include "Panel.h"

#include <array>

class TImage;

// The language bar: a borderless silver panel of 180 x 34 pixels holding four
// flags of 32 x 26 pixels, 10 pixels apart, for the languages 0 to 3 (French,
// English, German, Spanish) from left to right. Each flag carries its language
// index as its tag; a click on any of them raises languageClicked. The current
// language is shown framed. UI thread only.
class TLanguageBar : public TPanel
{
    Q_OBJECT
public:
    explicit TLanguageBar(QWidget* parent = nullptr);

    // Frames the flag of `index` (none when outside 0..3).
    void setCurrent(int index);
    int Current() const { return FCurrent; }

    // The flag of language `index` (0..3).
    TImage* Flag(int index) const { return FFlags.at(std::size_t(index)); }

signals:
    void languageClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The flags take the keyboard focus: Space or Enter chooses the focused one.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool showsCaption() const override { return false; }

private:
    std::array<TImage*, 4> FFlags{};
    int FCurrent = -1;
};
