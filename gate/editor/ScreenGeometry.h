#pragma once

#include <juce_core/juce_core.h>

namespace gate
{
// Where the history screen draws inside its plot area, in plot coordinates: the history between
// two margins (the dB labels on the left, the bead on the right), the dB scale from 0 dB down
// and the columns from the newest back, each with its inverse.
class ScreenGeometry
{
public:
    static constexpr float margin = 44.0f;
    static constexpr float zeroDbY = 36.0f;   // below the lamp strip and the readout
    static constexpr float belowScale = 28.0f;
    static constexpr float dbSpan = 66.0f;    // 0 dB down to -66 dB fill the scale's height

    ScreenGeometry() = default;
    ScreenGeometry (float plotWidth, float plotHeight, int historyColumns) noexcept
        : width (plotWidth), height (plotHeight), columns (historyColumns)
    {
    }

    float getWidth() const noexcept { return width; }
    float getHeight() const noexcept { return height; }
    float left() const noexcept { return margin; }
    float right() const noexcept { return width - margin; }
    // The centre of the threshold line's bead.
    float beadX() const noexcept { return width - 16.0f; }
    // The column step and the dB scale need room; the editor always gives it.
    bool hasRoom() const noexcept { return width > 2.0f * margin && scaleHeight() > 0.0f; }

    float yFor (float db) const noexcept { return zeroDbY - db / dbSpan * scaleHeight(); }
    float dbAt (float y) const noexcept { return (zeroDbY - y) * dbSpan / scaleHeight(); }

    float step() const noexcept { return (width - 2.0f * margin) / (float) (columns - 1); }
    // A column `columnsBack` from the newest, which sits at the right margin; kept between the margins.
    float xFor (double columnsBack) const noexcept
    {
        return (float) juce::jlimit ((double) left(), (double) right(), (double) right() - columnsBack * (double) step());
    }
    // How many columns back from the newest `x` lies, unbounded.
    double columnsAt (float x) const noexcept { return (double) (right() - x) / (double) step(); }

private:
    float scaleHeight() const noexcept { return height - zeroDbY - belowScale; }

    float width = 0.0f, height = 0.0f;
    int columns = 2;
};
} // namespace gate
